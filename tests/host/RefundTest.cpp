// The refund window at sign-in: a purchase left unfinished past it is refunded only when no device
// credited it, and the device signed in speaks for itself through its own snapshot.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "HostFixture.h"

using OstrelSDK::OstrelSdkLumo;

namespace {

const std::string Product = "fondant.coins.550";
const std::string PurchaseId = "0123456789abcdef0123456789abcdef";
// Any unfinished purchase has lapsed by the next start; nothing uploads by itself.
constexpr const char* LapsingHost =
    R"({"latencyMs":{"min":0,"max":0},"refundWindowMs":1,"cloudUploadDelayMs":60000,"cloudRetryMs":60000})";

struct RefundCase {
    const char* name;
    // The device's snapshot at the next start; KEY stands for the purchase's transaction key.
    const char* snapshot;
    const char* state;  // the grant's state once the game is in
    bool delivered;     // sent to the game again
};

class RefundAtSignInTest : public HostTest, public ::testing::WithParamInterface<RefundCase> {};

}  // namespace

TEST_P(RefundAtSignInTest, OnlyAGrantNoDeviceCreditedIsRefunded) {
    const RefundCase& c = GetParam();
    StartReady(LapsingHost);
    setenv(OstrelHost::LocalHostBridge::PaymentVariable, "buy", 1);
    ASSERT_TRUE(OstrelSdkLumo::StartConsumablePurchase(Product, PurchaseId));
    ASSERT_TRUE(PumpUntilEvent("PurchaseVerified"));
    const std::string key = Last("PurchaseVerified").at("transactionKey");
    const std::string account = OstrelSdkLumo::GetUserId();

    // The game ends before its finish or any upload reaches the server: its placeholder snapshot
    // keeps the quit's last upload away, as a kill would.
    provider->state = "{}";
    ColdRestart();
    std::string snapshot = c.snapshot;
    if (const size_t at = snapshot.find("KEY"); at != std::string::npos) {
        snapshot.replace(at, 3, key);
    }
    provider->state = snapshot;
    {
        OstrelHost::ServerStore store(server.path);
        ASSERT_EQ(store.FindGrant(key)->state, "verified");
        ASSERT_FALSE(store.LatestSnapshot(account)) << "the cloud must not know of the credit";
    }

    StartReady(LapsingHost);
    const auto store = Host()->Store();
    EXPECT_EQ(store->FindGrant(key)->state, c.state);
    EXPECT_EQ(Count("PurchaseVerified"), c.delivered ? 1u : 0u);
    for (const auto& purchase : store->Purchases()) {
        EXPECT_EQ(purchase.state, c.state);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefundAtSignInTest,
    ::testing::Values(
        RefundCase{"CreditedOnThisDevice", R"({"played":true,"processed":{"KEY":"x"}})", "finished", false},
        RefundCase{"CreditedNowhere", R"({"played":true,"processed":{}})", "refunded", false},
        // A device whose progress is unusable cannot say: nothing is refunded, the grant stays due.
        RefundCase{"DeviceCannotSay", "{}", "verified", true},
        RefundCase{"NoLedger", R"({"played":true})", "verified", true}),
    [](const ::testing::TestParamInfo<RefundCase>& info) { return std::string(info.param.name); });

// Which device bought a purchase decides whose start may refund it, so the id the host gives its
// device must outlive restarts and sign-outs; a record of an older host keeps its account.
TEST_F(HostTest, PurchasesCarryTheDevicesOneLastingId) {
    const std::filesystem::path record = device.path / "device" / OstrelHost::LocalHostBridge::DeviceFileName;
    const auto recorded = [&record] {
        std::ifstream in(record);
        std::ostringstream text;
        text << in.rdbuf();
        const OstrelSDK::JsonValue value = OstrelSDK::JsonNode::ParseStrict(text.str());
        return OstrelSDK::JsonNode::Text(OstrelSDK::JsonNode::Member(&value, "deviceId")).value_or("");
    };
    const auto buy = [this](const std::string& id) {
        setenv(OstrelHost::LocalHostBridge::PaymentVariable, "buy", 1);
        const size_t before = Count("PurchaseVerified");
        EXPECT_TRUE(OstrelSdkLumo::StartConsumablePurchase(Product, id));
        EXPECT_TRUE(PumpUntilEvent("PurchaseVerified", before + 1));
        for (const auto& purchase : Host()->Store()->Purchases()) {
            if (purchase.clientPurchaseId == id) {
                return purchase.deviceId.value_or("");
            }
        }
        return std::string();
    };
    StartReady();
    const std::string account = OstrelSdkLumo::GetUserId();
    const std::string first = buy(PurchaseId);
    EXPECT_EQ(first.size(), 32u);
    EXPECT_EQ(recorded(), first);

    ColdRestart();
    StartReady();
    EXPECT_EQ(buy(std::string(32, 'b')), first) << "a restart keeps the id";

    // As an older host left it: no id. The account stays; an id is made and kept from then on.
    std::ofstream(record, std::ios::trunc) << R"({"accountId":")" + account + R"(","signedOut":false})";
    ColdRestart();
    StartReady();
    EXPECT_EQ(OstrelSdkLumo::GetUserId(), account);
    const std::string made = buy(std::string(32, 'c'));
    EXPECT_EQ(made.size(), 32u);
    EXPECT_EQ(recorded(), made);
    Settle();
    ASSERT_TRUE(OstrelSdkLumo::SignOut());
    EXPECT_EQ(recorded(), made) << "a sign-out keeps the id";
}
