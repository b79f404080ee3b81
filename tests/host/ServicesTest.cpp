/*
 * Plays the game's part against a local host and checks the answers it gets for gift codes, the
 * catalog, purchases, telemetry, product lists, restarts and account switches. Requests go in
 * through OstrelSdkLumo and most answers come back later as named events, so a test pumps until
 * the expected number of events has arrived and then reads the last one. The tests also reach
 * behind the host into its store, to prepare codes, to make a chosen step fail and to see what was
 * really recorded.
 */
#include <atomic>
#include <limits>
#include <tuple>

#include "HostFixture.h"
#include "host/HostScreens.h"

using OstrelSDK::JsonNode;
using OstrelSDK::OstrelSdkLumo;

TEST_F(HostTest, RedeemAnswersWithTheGameSErrorCodes) {
    StartReady();
    auto store = Host()->Store();
    // The values are the code, its coins, the limit per account, the limit in total, the start and
    // the end; nullopt means no limit or no bound. Sweet gives 300 coins once per account, and
    // Past ended one second after time 0.
    store->AddCode({"Sweet", 300, 1, std::nullopt, std::nullopt, std::nullopt, false, 0}, 0);
    store->AddCode({"Past", 10, std::nullopt, std::nullopt, std::nullopt, 1000, false, 0}, 0);

    OstrelSdkLumo::RedeemCode("  sWeEt ");
    ASSERT_TRUE(PumpUntilEvent("RedeemResult"));
    auto result = Last("RedeemResult");
    EXPECT_TRUE(result.at("ok").get<bool>());
    EXPECT_EQ(result.at("source"), "redeem");
    EXPECT_EQ(result.at("authorityMode"), "DIRECT_GAMECENTER");
    EXPECT_FALSE(result.at("transactionKey").get<std::string>().empty());
    // The reward is JSON text inside the event's JSON, so it takes a second parse; the coins stand
    // under the key "1".
    const auto reward = JsonNode::ParseStrict(result.at("rewardJson").get<std::string>());
    EXPECT_EQ(reward.at("rewards").at("1"), 300);

    // A start at the largest 64-bit time is never reached, whatever the clock says.
    store->AddCode({"Soon", 10, std::nullopt, std::nullopt, std::numeric_limits<int64_t>::max(), std::nullopt,
                    false, 0},
                   0);
    store->AddCode({"Shut", 10, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false, 0}, 0);
    // Codes are kept in upper case, so Shut is switched off as SHUT.
    store->DisableCode("SHUT");
    // Each refusal has its own reason; the error class stays what older games read.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"sweet", "SERVER_REJECTED", "already_used"},
        {"past", "SERVER_REJECTED", "expired"},
        {"nothing", "REDEEM_INVALID_CODE", "unknown"},
        {"", "EMPTY_INPUT", "empty"},
        {"soon", "ACTIVITY_UNAVAILABLE", "not_started"},
        {"shut", "ACTIVITY_UNAVAILABLE", "ended"},
    };
    // The successful redeem above already counts as one result. Each round waits for one more, 2
    // to 7, since a smaller count would be met at once and Last would return the previous answer.
    size_t seen = 1;
    for (const auto& [code, error, reason] : cases) {
        OstrelSdkLumo::RedeemCode(code);
        ASSERT_TRUE(PumpUntilEvent("RedeemResult", ++seen));
        result = Last("RedeemResult");
        EXPECT_FALSE(result.at("ok").get<bool>()) << code;
        EXPECT_EQ(result.at("errorCode"), error) << code;
        EXPECT_EQ(result.at("reason"), reason) << code;
        EXPECT_FALSE(result.at("message").get<std::string>().empty());
    }
}

// One host configuration with the answers expected under it: the catalog's error code and HTTP
// status, and the redeem's error code, where an empty text means success.
struct FaultCase {
    const char* config;
    const char* catalogError;  // "" for a good answer
    int status;
    const char* redeemError;
};

class FaultTest : public HostTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultTest, InjectedFaultsShowAsTheServerWouldAnswer) {
    StartReady(GetParam().config);
    // The code is valid and unused, so only an injected fault can make its redeem fail.
    Host()->Store()->AddCode({"ok", 5, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false, 0}, 0);
    std::string answer;
    OstrelSdkLumo::RequestStoreCatalog([&answer](const std::string& text) { answer = text; });
    // The text stays empty until the catalog callback has run, which is what the pump waits for.
    ASSERT_TRUE(PumpUntil([&] { return !answer.empty(); }));
    const auto envelope = JsonNode::ParseStrict(answer);
    EXPECT_EQ(envelope.at("error_code"), GetParam().catalogError);
    EXPECT_EQ(envelope.at("httpStatus"), GetParam().status);
    OstrelSdkLumo::RedeemCode("ok");
    ASSERT_TRUE(PumpUntilEvent("RedeemResult"));
    // A good result may leave errorCode out; the default turns that into the empty text the case
    // expects.
    EXPECT_EQ(Last("RedeemResult").value("errorCode", ""), GetParam().redeemError);
}

// A rate of 1 makes the fault certain. A network error has no HTTP status and reports 0, while a
// server error reports 503. The last row faults the catalog alone, and its redeem has to succeed,
// so one fault does not spill over into the other service.
INSTANTIATE_TEST_SUITE_P(
    Faults, FaultTest,
    ::testing::Values(
        FaultCase{ZeroLatency, "", 200, ""},
        FaultCase{
            R"({"latencyMs":{"max":0,"min":0},"faults":{"catalogNetworkError":1,"redeemNetworkError":1}})",
            "NETWORK_ERROR", 0, "NETWORK_ERROR"},
        FaultCase{R"({"latencyMs":{"max":0,"min":0},"faults":{"catalogServerError":1}})", "SERVER_ERROR", 503,
                  ""}));

// Both duplicate rates are 1, so one purchase and one redeem must announce two events each. The
// store still holds two grants in all and not four: the repeat happens in the delivery, not in the
// bookkeeping.
TEST_F(HostTest, DuplicateDeliveriesAreSentTwiceWithOneKey) {
    setenv(OstrelHost::LocalHostBridge::PaymentVariable, "buy", 1);
    StartReady(
        R"({"latencyMs":{"max":0,"min":0},"faults":{"duplicatePurchaseVerified":1,"duplicateRedeemResult":1}})");
    Host()->Store()->AddCode({"twice", 5, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false, 0},
                             0);
    ASSERT_TRUE(OstrelSdkLumo::StartConsumablePurchase("fondant.coins.100", std::string(32, 'd')));
    OstrelSdkLumo::RedeemCode("twice");
    ASSERT_TRUE(PumpUntilEvent("PurchaseVerified", 2));
    ASSERT_TRUE(PumpUntilEvent("RedeemResult", 2));
    EXPECT_EQ(Host()->Store()->Grants().size(), 2u) << "one grant each, announced twice";
}

TEST_F(HostTest, TelemetryIsStoredWithItsAccountAndMarkedSentOnFlush) {
    StartReady();
    OstrelSdkLumo::TrackEvent("reward_granted", R"({"phase":"local_commit"})");
    // The properties are cut-off JSON, so this event gets no row, and the log names it instead.
    OstrelSdkLumo::TrackEvent("broken", "{not json");
    OstrelSdkLumo::FlushTelemetry();
    // The event follows the flush; before it arrives the row need not be marked as sent yet.
    ASSERT_TRUE(PumpUntilEvent("TelemetryStateChanged"));
    const auto rows = Host()->Store()->Telemetry();
    ASSERT_EQ(rows.size(), 1u) << "bad properties are dropped whole";
    EXPECT_EQ(rows[0].name, "reward_granted");
    EXPECT_EQ(rows[0].accountId, OstrelSdkLumo::GetUserId());
    EXPECT_TRUE(rows[0].sentAt);
    EXPECT_TRUE(log.Contains("broken"));
}

TEST_F(HostTest, RegisteredProductsRefuseUnknownKinds) {
    StartReady();
    OstrelSdkLumo::RegisterConsumableProducts(R"([{"productId":"a","productKind":"consumable"}])");
    EXPECT_EQ(Host()->RegisteredProducts(), std::vector<std::string>{"a"});
    // An unknown kind, a missing productId, an object in place of the list and cut-off JSON. Each
    // is refused by an exception from the call itself, not by a later event.
    for (const char* bad : {R"([{"productId":"b","productKind":"subscription"}])",
                            R"([{"productKind":"consumable"}])", "{}", "[1"}) {
        EXPECT_THROW(OstrelSdkLumo::RegisterConsumableProducts(bad), std::invalid_argument) << bad;
    }
    EXPECT_EQ(Host()->RegisteredProducts(), std::vector<std::string>{"a"})
        << "a refused list changes nothing";
}

TEST_F(HostTest, RestartGoesThroughTheAppSHook) {
    StartReady();
    const std::string id = OstrelSdkLumo::GetUserId();
    EXPECT_FALSE(OstrelSdkLumo::RestartApplication()) << "no hook";
    // The call returns false because no restart took place, yet its sign-out half has been carried
    // out.
    EXPECT_TRUE(OstrelSdkLumo::SignOutAndRestart() == false);
    EXPECT_FALSE(OstrelSdkLumo::IsSignedIn()) << "signed out even though the restart was refused";

    int restarts = 0;
    // Replaces the bridge factory with one whose hook counts restarts and reports success. It also
    // stores the new bridge in the fixture's last, so that the test's host is the one made here.
    OstrelSDK::BridgeRegistry::Register(OstrelSDK::OstrelSdkLumo::BridgeClass, [this, &restarts] {
        auto bridge = std::make_shared<OstrelHost::LocalHostBridge>(
            OstrelHost::HostOptions{server.path, playerName, [&restarts] {
                                        ++restarts;
                                        return true;
                                    }});
        last = bridge;
        return std::static_pointer_cast<OstrelSDK::OstrelSdkLumoBridge>(bridge);
    });
    // The factory is used when a bridge is made, so the hook takes effect only after this restart.
    ColdRestart();
    Start();
    // Signed out: the player picks the account on the chooser.
    ASSERT_TRUE(PumpUntil([&] { return Host()->Screens()->Current() == "chooser"; }));
    EXPECT_EQ(Count("BootstrapReady"), 0u);
    // The chooser labels an account with its name and the first four characters of its id.
    ASSERT_TRUE(Host()->Screens()->Press("Tester (" + id.substr(0, 4) + ")"));
    ASSERT_TRUE(PumpUntilEvent("BootstrapReady"));
    EXPECT_EQ(Last("BootstrapReady").at("userId"), id);
    EXPECT_TRUE(OstrelSdkLumo::RestartApplication());
    EXPECT_EQ(restarts, 1);

    // Another account from the chooser while one plays: the leaving account's last copy goes up,
    // then the app restarts into the new one.
    OstrelSdkLumo::LoginInteractive();
    ASSERT_TRUE(PumpUntil([&] { return Host()->Screens()->Current() == "chooser"; }));
    // Set before the switch, so that the copy uploaded for the leaving account can be recognised
    // by its 77 coins.
    provider->state = R"({"played":true,"coins":77})";
    ASSERT_TRUE(Host()->Screens()->Press("New account"));
    // The count goes from 1 to 2 when the host asks for the restart, which it does after the
    // upload, so the snapshot can be read without more waiting.
    ASSERT_TRUE(PumpUntil([&] { return restarts == 2; }));
    EXPECT_FALSE(OstrelSdkLumo::IsSignedIn());
    ASSERT_TRUE(Host()->Store()->LatestSnapshot(id));
    EXPECT_EQ(Host()->Store()->LatestSnapshot(id)->snapshot, provider->state);
    ColdRestart();
    StartReady();
    EXPECT_NE(OstrelSdkLumo::GetUserId(), id);
    // The name Tester is taken by the first account, so the new one gets a number.
    EXPECT_EQ(OstrelSdkLumo::GetDisplayName(), "Tester 2");
    EXPECT_EQ(Host()->Store()->Accounts().size(), 2u);
}

TEST_F(HostTest, WithoutARestartHookASwitchSignsInAtOnce) {
    StartReady();
    const std::string first = OstrelSdkLumo::GetUserId();
    // An empty id asks for a new account and a known id returns to that account. Each switch ends
    // in one more BootstrapReady in the same process, hence the counts 2 and 3.
    Host()->SwitchAccount("");
    ASSERT_TRUE(PumpUntilEvent("BootstrapReady", 2));
    EXPECT_NE(OstrelSdkLumo::GetUserId(), first);
    Host()->SwitchAccount(first);
    ASSERT_TRUE(PumpUntilEvent("BootstrapReady", 3));
    EXPECT_EQ(OstrelSdkLumo::GetUserId(), first);
}

TEST_F(HostTest, DroppedEventsNeverReachTheListener) {
    // Counts whatever reaches it; the counter is atomic so that it holds whichever thread delivers
    // the events.
    struct Counter : OstrelSDK::LumoEventListener {
        std::atomic<int> events{0};
        void onLumoEvent(const std::string&, const std::string&) override { ++events; }
    };
    auto counter = std::make_shared<Counter>();
    // A bridge of its own, with its own listener and data directory, beside the fixture's host.
    OstrelHost::LocalHostBridge bridge({server.path, "Dropped", nullptr});
    bridge.attachLumo(counter);
    bridge.initialize({&engine->GetEngine(), device.path / "dropped", {}},
                      R"({"latencyMs":{"min":0,"max":0},"faults":{"dropEvent":1}})");
    bridge.bootstrap();
    // Without waiting for the work to end, a count of zero would prove nothing.
    bridge.WaitIdle();
    EXPECT_EQ(counter->events.load(), 0);
    EXPECT_TRUE(log.Contains("dropped event BootstrapReady"));
    EXPECT_TRUE(bridge.isSignedIn()) << "the sign-in itself happened";
}

TEST_F(HostTest, AFailingServerStillAnswersEveryRequest) {
    setenv(OstrelHost::LocalHostBridge::PaymentVariable, "buy", 1);
    StartReady();
    auto store = Host()->Store();
    store->AddCode({"later", 5, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false, 0}, 0);
    // Makes the store throw when it reaches the named step, as a failing disk would. The name is
    // captured by value because the hook outlives this call.
    const auto failAt = [&store](std::string step) {
        store->SetStepHook([step](std::string_view name) {
            if (name == step) {
                throw std::runtime_error("disk I/O error");
            }
        });
    };

    failAt("grant:inserted");
    ASSERT_TRUE(OstrelSdkLumo::StartConsumablePurchase("fondant.coins.100", std::string(32, 'e')));
    ASSERT_TRUE(PumpUntilEvent("PurchaseStartFailed"));
    EXPECT_TRUE(Last("PurchaseStartFailed").contains("billingResponseCode"));
    // The failure strikes after the insert, so an empty list shows that the insert was rolled
    // back.
    EXPECT_TRUE(store->Grants().empty());

    failAt("redeem:grant");
    OstrelSdkLumo::RedeemCode("later");
    ASSERT_TRUE(PumpUntilEvent("RedeemResult"));
    EXPECT_EQ(Last("RedeemResult").at("errorCode"), "STORAGE_ERROR");
    // The use of the code and its grant are one unit: when the grant fails, the player can try the
    // code again.
    EXPECT_EQ(store->Codes().front().uses, 0) << "nothing used up";

    failAt("catalog:read");
    std::string answer;
    OstrelSdkLumo::RequestStoreCatalog([&answer](const std::string& text) { answer = text; });
    ASSERT_TRUE(PumpUntil([&] { return !answer.empty(); }));
    EXPECT_EQ(JsonNode::ParseStrict(answer).at("httpStatus"), 500);

    // The hook is cleared because the next case needs a purchase that verifies before its finish
    // can fail.
    store->SetStepHook(nullptr);
    ASSERT_TRUE(OstrelSdkLumo::StartConsumablePurchase("fondant.coins.100", std::string(32, 'f')));
    ASSERT_TRUE(PumpUntilEvent("PurchaseVerified"));
    const std::string key = Last("PurchaseVerified").at("transactionKey");
    failAt("finish:grant");
    OstrelSdkLumo::FinishPurchase(key, true);
    ASSERT_TRUE(PumpUntilEvent("PurchaseFinished"));
    // A finish that could not be stored is reported as pending, and the grant stays verified, so
    // it will be delivered again.
    EXPECT_EQ(Last("PurchaseFinished").at("finalizationState"), "FINALIZATION_PENDING");
    EXPECT_EQ(store->FindGrant(key)->state, "verified") << "still due";
}

TEST_F(HostTest, ASignInTheServerCannotRecordFailsTheStartUp) {
    ASSERT_TRUE(OstrelSdkLumo::Initialize(ZeroLatency));
    // The hook has to go in between Initialize, which makes the store available, and Bootstrap,
    // which starts the sign-in.
    Host()->Store()->SetStepHook([](std::string_view name) {
        if (name == "signin:start") {
            throw std::runtime_error("database is locked");
        }
    });
    OstrelSdkLumo::Bootstrap();
    ASSERT_TRUE(PumpUntilEvent("OnInitResult"));
    EXPECT_FALSE(Last("OnInitResult").at("ok").get<bool>()) << "the game shows its fallback screen";
    EXPECT_EQ(Count("BootstrapReady"), 0u);
    EXPECT_FALSE(OstrelSdkLumo::IsSignedIn());
}
