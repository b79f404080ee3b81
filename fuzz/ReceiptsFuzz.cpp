// Order records and gift receipts as found in the account directory, read by the services that
// credit coins. Whatever a file holds, coins are credited at most once per transaction key, a
// credit comes with its ledger entry in the same commit, a receipt is removed only once its key
// is in the ledger, and delivering or recovering the same thing again credits nothing more.

#include <string>

#include "ServicesSession.h"
#include "sdk/json/JsonNode.h"

using FuzzServices::StartFresh;
using FuzzServices::WriteFile;
namespace fs = std::filesystem;

namespace {

constexpr const char* PurchaseId = "0123456789abcdef0123456789abcdef";

std::int32_t Coins() {
    return PlayerProgress::GetInt("num_coins");
}

size_t LedgerSize() {
    return PlayerProgress::State()->at("processed").size();
}

// The input as a receipt left by a crash between its write and its credit.
void Recover(GameServices& services, std::string_view text) {
    StartFresh();
    const fs::path receipt = PlayerProgress::DirectoryPath() / "gift-00000000000000000000000000000001.json";
    WriteFile(receipt, text);
    const auto before = *PlayerProgress::State();

    services.RecoverGifts();
    const std::int32_t coins = Coins();
    FuzzCheck::Require(coins >= before.at("values").at("num_coins").get<std::int32_t>(),
                       "recovering a receipt never takes coins");
    const bool credited = *PlayerProgress::State() != before;
    FuzzCheck::Require(!credited || LedgerSize() == 1, "a credit comes with its ledger entry");
    FuzzCheck::Require(fs::exists(receipt) == !credited, "a receipt goes exactly when it is credited");
    FuzzCheck::Require(!PlayerProgress::Dirty(), "a credit is committed at once");

    // Another start, the same receipt once more (as if its removal had not reached the disk).
    const auto after = *PlayerProgress::State();
    WriteFile(receipt, text);
    services.RecoverGifts();
    FuzzCheck::Require(*PlayerProgress::State() == after, "a receipt is credited only once");
}

// The input as the order record of a verified purchase.
void Deliver(GameServices& services, std::string_view text) {
    StartFresh();
    WriteFile(PlayerProgress::DirectoryPath() / ("order-" + std::string(PurchaseId) + ".json"), text);
    const OstrelSDK::JsonValue order = OstrelSDK::JsonNode::Parse(text);
    const OstrelSDK::JsonValue* product = OstrelSDK::JsonNode::Member(&order, "productId");
    GameServices::Document result = {
        {"transactionKey", "tk-fuzz"},
        {"source", "purchase"},
        {"authorityMode", "DIRECT_GAMECENTER"},
        {"clientPurchaseId", PurchaseId},
        {"productId", product && product->is_string() ? product->get<std::string>() : "coins_100"},
    };
    const std::int32_t before = Coins();

    services.DeliverPurchase(result);
    const std::int32_t coins = Coins();
    FuzzCheck::Require(coins >= before, "a delivery never takes coins");
    if (coins > before) {
        FuzzCheck::Require(LedgerSize() == 1, "a credit comes with its ledger entry");
        const OstrelSDK::JsonValue* stated = OstrelSDK::JsonNode::Member(&order, "coins");
        FuzzCheck::Require(stated && stated->is_number_integer() && coins - before == stated->get<int64_t>(),
                           "a purchase credits the coins its order record names");
    }
    const auto after = *PlayerProgress::State();
    services.DeliverPurchase(result);
    FuzzCheck::Require(*PlayerProgress::State() == after, "a purchase is credited only once");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzServices::Session session;
    const std::string_view text = FuzzCheck::Text(data, size);
    session.bridges.Last()->ClearCalls();  // the bridge keeps every call it sees
    Recover(*session.services, text);
    Deliver(*session.services, text);
    return 0;
}
