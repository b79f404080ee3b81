// Quitting and signing out complete what the host has queued; gifts come again until finished.
#include <gtest/gtest.h>

#include <chrono>

#include "HostFixture.h"
#include "host/Sqlite.h"

using OstrelSDK::OstrelSdkLumo;

namespace {

const std::string Product = "fondant.coins.550";
const std::string PurchaseId = "0123456789abcdef0123456789abcdef";
// The answers come late (as on a slow network) and the game's frames stop at quit: only the
// drain can get the queued work done.
constexpr const char* SlowHost =
    R"({"latencyMs":{"min":400,"max":400},"cloudUploadDelayMs":60000,"cloudRetryMs":60000})";

class DrainTest : public HostTest {
protected:
    // A purchase bought and verified, not yet finished.
    std::string Bought() {
        setenv(OstrelHost::LocalHostBridge::PaymentVariable, "buy", 1);
        EXPECT_TRUE(OstrelSdkLumo::StartConsumablePurchase(Product, PurchaseId));
        EXPECT_TRUE(PumpUntilEvent("PurchaseVerified"));
        return Last("PurchaseVerified").at("transactionKey");
    }
    std::string Account() const { return OstrelSdkLumo::GetUserId(); }
};

}  // namespace

TEST_F(DrainTest, QuitFinishesTheQueuedFinishAndUploadsTheLastCopy) {
    StartReady(SlowHost);
    const std::string key = Bought();
    const auto store = Host()->Store();
    const std::string account = Account();
    // The game credits, acknowledges and asks for an upload, then quits in the same frame:
    // paused first, as the game's quit does, so the host holds its threads.
    provider->state = R"({"played":true,"coins":550,"processed":{")" + key + R"(":"x"}})";
    OstrelSdkLumo::FinishPurchase(key, true);
    OstrelSdkLumo::SaveCloudNow("reward");
    OstrelSdkLumo::OnHostPause();
    OstrelSdkLumo::OnHostDestroy();

    EXPECT_EQ(store->FindGrant(key)->state, "finished");
    ASSERT_TRUE(store->LatestSnapshot(account));
    EXPECT_EQ(store->LatestSnapshot(account)->snapshot, provider->state);
    EXPECT_FALSE(log.Contains("could not finish"));
}

TEST_F(DrainTest, SignOutFinishesTheQueuedWorkOfTheAccountLeaving) {
    StartReady(SlowHost);
    const std::string key = Bought();
    const auto store = Host()->Store();
    const std::string account = Account();
    provider->state = R"({"played":true,"coins":550})";
    OstrelSdkLumo::FinishPurchase(key, true);
    ASSERT_TRUE(OstrelSdkLumo::SignOut());
    EXPECT_EQ(store->FindGrant(key)->state, "finished");
    ASSERT_TRUE(store->LatestSnapshot(account));
    EXPECT_EQ(store->LatestSnapshot(account)->snapshot, provider->state);
    // The host goes on for the next account.
    ASSERT_TRUE(PumpUntilEvent("LoginStateChanged", 2));
    EXPECT_FALSE(OstrelSdkLumo::IsSignedIn());
}

// Another program holds the server's write lock past the drain's bound: quitting still ends in
// about that time and says what was left. The job let go finishes on its own once the lock is
// free (before its busy wait ends); had it not, the grant would come again (the test above).
TEST_F(DrainTest, ADrainThatCannotFinishEndsOnTimeAndSaysWhatWasLeft) {
    StartReady();
    const std::string key = Bought();
    Settle();
    OstrelHost::ServerStore store(server.path);  // its own connection: the host's waits
    OstrelHost::SqliteDatabase blocker(server.path / OstrelHost::ServerStore::DatabaseFileName, false);
    blocker.Execute("BEGIN IMMEDIATE");
    OstrelSdkLumo::FinishPurchase(key, true);
    const auto start = std::chrono::steady_clock::now();
    OstrelSdkLumo::OnHostDestroy();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 4.5) << "bounded by the drain, not by the database's busy wait";
    EXPECT_TRUE(log.Contains("could not finish"));
    EXPECT_EQ(store.FindGrant(key)->state, "verified") << "not finished yet: it would come again";
    blocker.Execute("ROLLBACK");
    // Its answer must not reach the next test's listener.
    ASSERT_TRUE(PumpUntil([&] { return Count("PurchaseFinished") == 1; }));
    EXPECT_EQ(store.FindGrant(key)->state, "finished");
}

TEST_F(DrainTest, AGiftIsDeliveredAgainUntilTheGameFinishesIt) {
    {
        OstrelHost::ServerStore setup(server.path);
        setup.AddCode({"SWEET", 500, 1, std::nullopt, std::nullopt, std::nullopt, false, 0}, 0);
    }
    StartReady();
    // The answer to the claim is lost (the game died, or the event did).
    OstrelSdkLumo::RedeemCode("sweet");
    ASSERT_TRUE(PumpUntilEvent("RedeemResult"));
    const std::string key = Last("RedeemResult").at("transactionKey");
    EXPECT_FALSE(Last("RedeemResult").contains("redelivery"));

    ColdRestart();
    StartReady();
    ASSERT_EQ(Count("RedeemResult"), 1u) << "delivered again at the next start";
    auto again = Last("RedeemResult");
    EXPECT_EQ(again.at("transactionKey"), key);
    EXPECT_TRUE(again.at("ok").get<bool>());
    EXPECT_EQ(again.at("source"), "redeem");
    EXPECT_TRUE(again.at("redelivery").get<bool>());
    EXPECT_FALSE(again.contains("refusedBefore"));
    const std::vector<std::string> names = Names();
    EXPECT_LT(std::find(names.begin(), names.end(), "RedeemResult"),
              std::find(names.begin(), names.end(), "BootstrapReady"));

    // Refused (a full balance): still due, marked as seen; on resume too.
    OstrelSdkLumo::FinishPurchase(key, false);
    ASSERT_TRUE(PumpUntilEvent("PurchaseFinished"));
    OstrelSdkLumo::OnHostPause();
    OstrelSdkLumo::OnHostResume();
    ASSERT_TRUE(PumpUntilEvent("RedeemResult", 2));
    EXPECT_TRUE(Last("RedeemResult").at("refusedBefore").get<bool>());

    OstrelSdkLumo::FinishPurchase(key, true);
    ASSERT_TRUE(PumpUntilEvent("PurchaseFinished", 2));
    EXPECT_EQ(Last("PurchaseFinished").at("finalizationState"), "FINALIZED");
    ColdRestart();
    StartReady();
    EXPECT_EQ(Count("RedeemResult"), 0u) << "finished: never again";
}
