#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace OstrelSDK {

// The payload of a purchase or grant event read into plain texts. Parsing never fails: a
// malformed payload gives the defaults.
class PurchaseResult final {
public:
    static PurchaseResult Parse(std::string_view payloadJson);

    const std::string& TransactionKey() const { return transactionKey; }
    const std::string& Source() const { return source; }
    const std::string& AuthorityMode() const { return authorityMode; }
    const std::string& ProductId() const { return productId; }
    // Expected as a string member holding JSON text; none when missing or not a text.
    const std::optional<std::string>& RewardJson() const { return rewardJson; }
    const std::optional<std::string>& GrantId() const { return grantId; }
    // "projection" of any type written back compactly; none only when the member is missing.
    const std::optional<std::string>& ProjectionJson() const { return projectionJson; }

private:
    PurchaseResult() = default;

    std::string transactionKey;
    std::string source;
    std::string authorityMode;
    std::string productId;
    std::optional<std::string> rewardJson;
    std::optional<std::string> grantId;
    std::optional<std::string> projectionJson;
};

}  // namespace OstrelSDK
