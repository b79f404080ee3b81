/*
 * Drives the static SDK calls against a local host and checks what comes back as events, screens
 * and return values. A test starts the host, makes a call, then pumps until a named event or
 * screen shows up, since answers arrive later than the call that asked for them. Payloads are then
 * read by event name, and counts cover the events since the last ColdRestart. The server's data
 * outlives that restart, so the tests for accounts, consent and grants start a second time to see
 * what was kept.
 */
#include <set>
#include <thread>

#include "HostFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "host/HostScreens.h"

using OstrelSDK::JsonNode;
using OstrelSDK::OstrelSdkLumo;

namespace {

constexpr const char* Product = "fondant.coins.550";
// A well-formed purchase id of 32 hexadecimal digits; PurchaseRefusals adds one more digit and
// expects a refusal.
const std::string PurchaseId = "0123456789abcdef0123456789abcdef";

}  // namespace

TEST_F(HostTest, FirstStartMakesAnAccountAndSignsIn) {
    StartReady();
    const std::string id = OstrelSdkLumo::GetUserId();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(OstrelSdkLumo::GetDisplayName(), "Tester");
    EXPECT_TRUE(OstrelSdkLumo::IsSignedIn());
    EXPECT_TRUE(OstrelSdkLumo::CanUsePayments());
    const std::vector<std::string> names = Names();
    const auto login = std::find(names.begin(), names.end(), "LoginStateChanged");
    const auto ready = std::find(names.begin(), names.end(), "BootstrapReady");
    ASSERT_NE(login, names.end());
    // Iterators of one vector compare by position, so this says the login was recorded before the
    // host reported ready.
    EXPECT_LT(login, ready);
    for (const Event& e : events) {
        EXPECT_TRUE(JsonNode::ParseStrict(e.payload).at("timestamp").is_number_integer()) << e.name;
    }
    // The next start on this device signs the same account in.
    ColdRestart();
    StartReady();
    EXPECT_EQ(OstrelSdkLumo::GetUserId(), id);
}

TEST_F(HostTest, ConsentScreenAcceptsOrDeclines) {
    // With this variable unset the host stops at the terms and waits for an answer. That is why
    // the test uses Start and not StartReady: readiness can't come before Accept.
    unsetenv(OstrelHost::LocalHostBridge::AcceptTermsVariable);
    Start();
    ASSERT_TRUE(PumpUntilEvent("TermsRequired"));
    OstrelHost::HostScreens* screens = Host()->Screens();
    ASSERT_TRUE(PumpUntil([&] { return screens->Current() == "consent"; }));
    EXPECT_EQ(Count("BootstrapReady"), 0u);

    // Checked before the press, so that finding the text afterwards proves Decline put it there.
    EXPECT_EQ(screens->CurrentBody().find("You declined"), std::string::npos);
    ASSERT_TRUE(screens->Press("Decline"));
    ASSERT_TRUE(PumpUntilEvent("BootstrapBlocked"));
    ASSERT_TRUE(PumpUntil([&] { return screens->Current() == "consent"; }));
    // The screen name is "consent" before and after Decline, so the name can't tell the two apart.
    // The body text can, and it is waited for since it may change later than the event.
    EXPECT_TRUE(PumpUntil([&] { return screens->CurrentBody().find("You declined") != std::string::npos; }))
        << "Decline says what it means";
    EXPECT_EQ(Count("BootstrapReady"), 0u);

    // Accept with the pointer, as a player does.
    Lumo::UI::Button* accept = nullptr;
    for (Lumo::UI::Button* button : screens->Buttons()) {
        accept = button->GetObject()->Name() == "Accept" ? button : accept;
    }
    ASSERT_NE(accept, nullptr);
    const Lumo::Vec2 at = accept->GetObject()->GetComponent<Lumo::UI::RectTransform>()->ScreenRect().Center();
    engine->PointerDown(at);
    // A step between press and release puts them in different frames.
    engine->Step();
    engine->PointerUp(at);
    ASSERT_TRUE(PumpUntilEvent("BootstrapReady"));
    EXPECT_TRUE(PumpUntil([&] { return screens->Current().empty(); }));

    // Accepted once per account and version: the next start asks nothing.
    ColdRestart();
    StartReady();
    EXPECT_EQ(Count("TermsRequired"), 0u);
}

TEST_F(HostTest, EventsComeFromHostThreadsNeverInsideTheCall) {
    // A listener of our own on the bridge shows the thread of every call.
    struct Recorder : OstrelSDK::LumoEventListener {
        // Guards the set, which host threads fill while the test thread reads it at the end.
        std::mutex lock;
        std::set<std::thread::id> threads;
        void onLumoEvent(const std::string&, const std::string&) override {
            const std::lock_guard guard(lock);
            threads.insert(std::this_thread::get_id());
        }
    };
    auto recorder = std::make_shared<Recorder>();
    // This bridge is built directly, beside the SDK's own, and gets a separate device folder
    // below, so the two don't share device files.
    OstrelHost::LocalHostBridge bridge({server.path, "Direct", nullptr});
    // Attached before initialize, so events from the first call onward are recorded too.
    bridge.attachLumo(recorder);
    bridge.initialize({&engine->GetEngine(), device.path / "direct", {}}, ZeroLatency);
    bridge.bootstrap();
    bridge.redeemCode("nothing");
    bridge.requestBootstrapExit("test");
    // Lets the queued work finish; without this wait the set could still be empty when it is read.
    bridge.WaitIdle();
    const std::lock_guard guard(recorder->lock);
    EXPECT_FALSE(recorder->threads.empty());
    // Had a call delivered its event before returning, this thread's own id would be in the set.
    EXPECT_FALSE(recorder->threads.contains(std::this_thread::get_id()));
}

TEST_F(HostTest, CatalogAnswersCarryTheirOwnRequestIds) {
    StartReady();
    std::vector<std::string> answers;
    for (int i = 0; i < 3; ++i) {
        // The callback holds a reference to the local vector, so the answers must arrive before
        // the test ends.
        OstrelSdkLumo::RequestStoreCatalog([&answers](const std::string& text) { answers.push_back(text); });
    }
    // Three requests are out and none is answered yet: a catalog answer is not delivered inside
    // the call that asks for it.
    EXPECT_TRUE(answers.empty());
    ASSERT_TRUE(PumpUntil([&] { return answers.size() == 3; }));
    // With three answers in, no request may be left waiting, so none was answered twice in
    // another's place.
    EXPECT_EQ(OstrelSDK::SdkTestAccess::PendingStoreCatalogRequests(), 0u);
    const auto envelope = JsonNode::ParseStrict(answers[0]);
    EXPECT_EQ(envelope.at("httpStatus"), 200);
    EXPECT_EQ(envelope.at("code"), 0);
    EXPECT_EQ(envelope.at("error_code"), "");
    EXPECT_EQ(envelope.at("data").at("revision"), 1);
    EXPECT_EQ(envelope.at("data").at("iap").size(), 6u);
    EXPECT_EQ(OstrelSdkLumo::GetLocalizedProductPrice(Product), "$4.99");
    EXPECT_EQ(OstrelSdkLumo::GetLocalizedProductPrice("nope"), "");
}

TEST_F(HostTest, BoughtPurchaseIsVerifiedThenFinished) {
    StartReady();
    EXPECT_TRUE(OstrelSdkLumo::StartConsumablePurchase(Product, PurchaseId));
    // The second id is well formed and differs from the first, so the refusal comes from the
    // purchase still open and not from the id.
    EXPECT_FALSE(OstrelSdkLumo::StartConsumablePurchase(Product, "ffffffffffffffffffffffffffffffff"))
        << "one purchase at a time";
    OstrelHost::HostScreens* screens = Host()->Screens();
    ASSERT_TRUE(PumpUntil([&] { return screens->Current() == "payment"; }));
    EXPECT_TRUE(Last("PaymentUiStateChanged").at("visible").get<bool>());
    // The sheet names the pack as the shop does, never by its store id.
    EXPECT_EQ(screens->CurrentBody().rfind("550 coins\n", 0), 0u) << screens->CurrentBody();
    EXPECT_EQ(screens->CurrentBody().find(Product), std::string::npos) << screens->CurrentBody();
    ASSERT_TRUE(screens->Press("Buy"));
    ASSERT_TRUE(PumpUntilEvent("PurchaseVerified"));
    const auto verified = Last("PurchaseVerified");
    EXPECT_EQ(verified.at("clientPurchaseId"), PurchaseId);
    EXPECT_EQ(verified.at("source"), "purchase");
    EXPECT_EQ(verified.at("authorityMode"), "DIRECT_GAMECENTER");
    EXPECT_EQ(verified.at("productId"), Product);
    EXPECT_FALSE(Last("PaymentUiStateChanged").at("visible").get<bool>());
    const std::string key = verified.at("transactionKey");
    // The reward is JSON text inside a JSON string, so it has to be parsed a second time.
    const auto reward = JsonNode::ParseStrict(verified.at("rewardJson").get<std::string>());
    EXPECT_EQ(reward.at("gold"), 550);
    EXPECT_TRUE(reward.at("rewards").empty()) << "the pack's coins are in the game's order record";

    OstrelSdkLumo::FinishPurchase(key, true);
    ASSERT_TRUE(PumpUntilEvent("PurchaseFinished"));
    EXPECT_EQ(Last("PurchaseFinished").at("finalizationState"), "FINALIZED");
    EXPECT_TRUE(Last("PurchaseFinished").at("localHandled").get<bool>());
    ColdRestart();
    StartReady();
    // No extra wait is needed: an unfinished grant is redelivered before BootstrapReady, and
    // StartReady has already waited for that.
    EXPECT_EQ(Count("PurchaseVerified"), 0u) << "a finished grant is not delivered again";
}

TEST_F(HostTest, PurchaseRefusals) {
    EXPECT_FALSE(OstrelSdkLumo::StartConsumablePurchase(Product, PurchaseId)) << "not started";
    StartReady();
    EXPECT_FALSE(OstrelSdkLumo::StartConsumablePurchase("fondant.coins.unknown", PurchaseId));
    EXPECT_FALSE(OstrelSdkLumo::StartConsumablePurchase(Product, "not-a-purchase-id"));
    // 33 characters, one too many, though each is a valid digit.
    EXPECT_FALSE(OstrelSdkLumo::StartConsumablePurchase(Product, PurchaseId + "0"));
    ASSERT_TRUE(OstrelSdkLumo::SignOut());
    EXPECT_FALSE(OstrelSdkLumo::StartConsumablePurchase(Product, PurchaseId)) << "signed out";
    EXPECT_FALSE(OstrelSdkLumo::IsSignedIn());
    EXPECT_EQ(OstrelSdkLumo::GetUserId(), "");
}

struct SheetCase {
    OstrelHost::PaymentChoice choice;
    const char* event;
    // True when the event's payload must carry billingResponseCode, false when it must not.
    bool billingCode;
};

class PaymentSheetTest : public HostTest, public ::testing::WithParamInterface<SheetCase> {};

TEST_P(PaymentSheetTest, EachChoiceEndsThePurchase) {
    StartReady();
    ASSERT_TRUE(OstrelSdkLumo::StartConsumablePurchase(Product, PurchaseId));
    ASSERT_TRUE(PumpUntil([&] { return Host()->Screens()->Current() == "payment"; }));
    // Answers the sheet directly without pressing a button, so the outcome is tested apart from
    // the screen's layout.
    Host()->ChoosePayment(GetParam().choice);
    ASSERT_TRUE(PumpUntilEvent(GetParam().event));
    const auto payload = Last(GetParam().event);
    EXPECT_EQ(payload.at("clientPurchaseId"), PurchaseId);
    EXPECT_EQ(payload.contains("billingResponseCode"), GetParam().billingCode);
    EXPECT_EQ(Count("PurchaseVerified"), 0u);
    EXPECT_TRUE(PumpUntil([&] { return Host()->Screens()->Current().empty(); }));
    // The sheet is free again.
    EXPECT_TRUE(OstrelSdkLumo::StartConsumablePurchase(Product, "ffffffffffffffffffffffffffffffff"));
}

// Buy is left out because it ends in PurchaseVerified, which this test requires to be absent;
// BoughtPurchaseIsVerifiedThenFinished covers it.
INSTANTIATE_TEST_SUITE_P(
    Choices, PaymentSheetTest,
    ::testing::Values(SheetCase{OstrelHost::PaymentChoice::Cancel, "PurchaseCanceled", false},
                      SheetCase{OstrelHost::PaymentChoice::Pending, "PurchasePending", false},
                      SheetCase{OstrelHost::PaymentChoice::Decline, "PurchaseStartFailed", true}));

TEST_F(HostTest, UnfinishedGrantComesBackAfterARestartOfTheHost) {
    // Answers the payment in advance, so the purchase below goes through without a press on the
    // sheet. The final 1 replaces a value that is already set.
    setenv(OstrelHost::LocalHostBridge::PaymentVariable, "buy", 1);
    StartReady();
    ASSERT_TRUE(OstrelSdkLumo::StartConsumablePurchase(Product, PurchaseId));
    ASSERT_TRUE(PumpUntilEvent("PurchaseVerified"));
    const std::string key = Last("PurchaseVerified").at("transactionKey");
    // False says the game has not handled the grant, so it stays due and must come back under the
    // same transaction key.
    OstrelSdkLumo::FinishPurchase(key, false);
    ASSERT_TRUE(PumpUntilEvent("PurchaseFinished"));
    EXPECT_EQ(Last("PurchaseFinished").at("finalizationState"), "FINALIZATION_PENDING");

    ColdRestart();
    StartReady();
    // The restart cleared the count, so this one event is the redelivery and not the first
    // delivery.
    ASSERT_EQ(Count("PurchaseVerified"), 1u);
    EXPECT_EQ(Last("PurchaseVerified").at("transactionKey"), key);
    const std::vector<std::string> names = Names();
    EXPECT_LT(std::find(names.begin(), names.end(), "PurchaseVerified"),
              std::find(names.begin(), names.end(), "BootstrapReady"))
        << "redelivered before the game is entered";

    // And on resume, until finished with true.
    OstrelSdkLumo::OnHostPause();
    OstrelSdkLumo::OnHostResume();
    // Waits for a total of two: one from the restart and one from the resume.
    ASSERT_TRUE(PumpUntilEvent("PurchaseVerified", 2));
    OstrelSdkLumo::FinishPurchase(key, true);
    ASSERT_TRUE(PumpUntilEvent("PurchaseFinished"));
    OstrelSdkLumo::OnHostResume();
    // An event that must not come can't be waited for, so Settle gives a wrong redelivery time to
    // appear before the count.
    Settle();
    EXPECT_EQ(Count("PurchaseVerified"), 2u);
}

TEST_F(HostTest, ABadConfigurationFailsInitializeNamingTheMember) {
    EXPECT_FALSE(OstrelSdkLumo::Initialize(R"({"latencyMs":{"min":"fast"}})"));
    EXPECT_TRUE(log.Contains("latencyMs.min"));
    // Read without pumping: the result event is already recorded when Initialize returns.
    ASSERT_EQ(Count("OnInitResult"), 1u);
    EXPECT_FALSE(Last("OnInitResult").at("ok").get<bool>());
}

TEST_F(HostTest, AServerDatabaseThatCannotBeOpenedIsAStorageErrorNamingIt) {
    // For an event that has not happened Last gives an empty value, so no earlier result can be
    // mistaken for the one below.
    EXPECT_EQ(Last("OnInitResult").size(), 0u);
    const std::filesystem::path file = server.path / OstrelHost::ServerStore::DatabaseFileName;
    std::filesystem::create_directories(file);  // in the way of the database
    EXPECT_FALSE(OstrelSdkLumo::Initialize(ZeroLatency));
    ASSERT_EQ(Count("OnInitResult"), 1u);
    const auto result = Last("OnInitResult");
    EXPECT_EQ(result.at("errorCode"), "STORAGE_ERROR") << "not a bad configuration";
    EXPECT_NE(result.at("message").get<std::string>().find(file.string()), std::string::npos);
}

TEST_F(HostTest, APlayerNameThatIsNotUtf8IsRefusedAtSignInWithoutAnAccount) {
    // Four ways to break UTF-8: a lead byte without its continuation, an overlong form, a
    // surrogate half, and a sequence cut short after two of its three bytes.
    for (const char* name : {"Caf\xe9", "\xc0\xaf", "\xed\xa0\x80", "ab\xe2\x82"}) {
        SCOPED_TRACE(name);
        playerName = name;
        ASSERT_TRUE(OstrelSdkLumo::Initialize(ZeroLatency));
        OstrelSdkLumo::Bootstrap();
        ASSERT_TRUE(PumpUntilEvent("OnInitResult"));
        // Initialize returned true for the bad name; the refusal comes afterwards, as an
        // OnInitResult whose ok is false.
        const auto result = Last("OnInitResult");
        EXPECT_FALSE(result.at("ok").get<bool>());
        EXPECT_NE(result.at("message").get<std::string>().find("not UTF-8"), std::string::npos);
        EXPECT_TRUE(Host()->Store()->Accounts().empty()) << "no account it could never sign in to";
        // Clears the recorded events, or the wait for the next name would be met by this name's
        // result.
        ColdRestart();
    }
    // The same name with its last letter properly encoded in two bytes, to show that non-ASCII
    // names as such are accepted.
    playerName = "Caf\xc3\xa9";
    StartReady();
}

TEST_F(HostTest, WithoutBuiltInScreensTheAppAcceptsTheDocuments) {
    unsetenv(OstrelHost::LocalHostBridge::AcceptTermsVariable);
    ASSERT_TRUE(OstrelSdkLumo::Initialize(ZeroLatency));
    OstrelSdkLumo::Bootstrap();
    ASSERT_TRUE(PumpUntilEvent("TermsRequired"));
    // Gives a consent screen time to appear, so the empty name below means that none was shown.
    Settle();
    EXPECT_EQ(Host()->Screens()->Current(), "");
    OstrelSdkLumo::AcceptLegalDocuments();
    ASSERT_TRUE(PumpUntilEvent("BootstrapReady"));
}

TEST_F(HostTest, SigningOutClosesThePaymentSheet) {
    StartReady();
    ASSERT_TRUE(OstrelSdkLumo::StartConsumablePurchase(Product, PurchaseId));
    ASSERT_TRUE(PumpUntil([&] { return Host()->Screens()->Current() == "payment"; }));
    ASSERT_TRUE(OstrelSdkLumo::SignOut());
    ASSERT_TRUE(PumpUntil([&] { return Host()->Screens()->Current().empty(); }));
    // The first of the two events came when the sheet opened, the second when the sign-out closed
    // it.
    ASSERT_TRUE(PumpUntilEvent("PaymentUiStateChanged", 2));
    EXPECT_FALSE(Last("PaymentUiStateChanged").at("visible").get<bool>());
    // A choice that arrives after the sheet is gone must have no effect.
    Host()->ChoosePayment(OstrelHost::PaymentChoice::Buy);
    Settle();
    EXPECT_EQ(Count("PurchaseVerified"), 0u) << "a sheet closed by the sign-out buys nothing";
}

TEST_F(HostTest, TheRemainingCallsAnswerAsNamed) {
    setenv(OstrelHost::LocalHostBridge::PaymentVariable, "buy", 1);
    StartReady();
    // A purchase without the game's own id gets one from the host.
    OstrelSdkLumo::StartPurchase(Product);
    ASSERT_TRUE(PumpUntilEvent("PurchaseVerified"));
    EXPECT_EQ(Last("PurchaseVerified").at("clientPurchaseId").get<std::string>().size(), 32u);
    // This call reports an unknown product through an event, where StartConsumablePurchase returns
    // false.
    OstrelSdkLumo::StartPurchase("fondant.coins.unknown");
    ASSERT_TRUE(PumpUntilEvent("PurchaseStartFailed"));

    OstrelSdkLumo::RequestBootstrapExit("player left");
    ASSERT_TRUE(PumpUntilEvent("BootstrapExitRequested"));
    EXPECT_EQ(Last("BootstrapExitRequested").at("reason"), "player left");

    // Stopped, the host holds its answers; resumed, they come.
    OstrelSdkLumo::OnHostPause();
    OstrelSdkLumo::OnHostStop();
    OstrelSdkLumo::RedeemCode("anything");
    Settle();
    // Held back, not dropped: the same call's answer is expected after the resume below.
    EXPECT_EQ(Count("RedeemResult"), 0u);
    OstrelSdkLumo::OnHostResume();
    ASSERT_TRUE(PumpUntilEvent("RedeemResult"));
}
