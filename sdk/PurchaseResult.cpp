/*
 * Turns an event payload into a PurchaseResult: the text is parsed once, each member is looked up
 * on the root, and absent ones get a default or stay unset.
 */
#include "sdk/PurchaseResult.h"

#include "sdk/SdkEvents.h"
#include "sdk/json/JsonNode.h"

namespace OstrelSDK {

PurchaseResult PurchaseResult::Parse(std::string_view payloadJson) {
    // A number member reads as written: a long numeric transaction key keeps every digit.
    const JsonDocument payload = JsonDocument::Parse(payloadJson);
    const JsonValue& root = payload.Root();
    const auto text = [&](std::string_view key) { return payload.Text(JsonNode::Member(&root, key)); };

    PurchaseResult result;
    result.transactionKey = text(SdkMembers::TransactionKey).value_or("");
    // Without a readable source the payload counts as a purchase, not a redeemed code.
    result.source = text(SdkMembers::Source).value_or(GrantSources::Purchase);
    result.authorityMode = text(SdkMembers::AuthorityMode).value_or("");
    result.productId = text(SdkMembers::ProductId).value_or("");
    result.rewardJson = text(SdkMembers::RewardJson);
    result.grantId = text(SdkMembers::GrantId);
    // Written back as JSON instead of read as text, so {"projection":{"a":1}} yields {"a":1}.
    if (const JsonValue* projection = JsonNode::Member(&root, SdkMembers::Projection)) {
        result.projectionJson = payload.Write(*projection);
    }
    return result;
}

}  // namespace OstrelSDK
