#include "sdk/PurchaseResult.h"

#include "sdk/json/JsonNode.h"

namespace OstrelSDK {

PurchaseResult PurchaseResult::Parse(std::string_view payloadJson) {
    // A number member reads as written: a long numeric transaction key keeps every digit.
    const JsonDocument payload = JsonDocument::Parse(payloadJson);
    const JsonValue& root = payload.Root();
    const auto text = [&](std::string_view key) { return payload.Text(JsonNode::Member(&root, key)); };

    PurchaseResult result;
    result.transactionKey = text("transactionKey").value_or("");
    result.source = text("source").value_or("purchase");
    result.authorityMode = text("authorityMode").value_or("");
    result.productId = text("productId").value_or("");
    result.rewardJson = text("rewardJson");
    result.grantId = text("grantId");
    if (const JsonValue* projection = JsonNode::Member(&root, "projection")) {
        result.projectionJson = payload.Write(*projection);
    }
    return result;
}

}  // namespace OstrelSDK
