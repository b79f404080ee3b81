/*
 * Checks the static facade that stands between the game and the bridge: which bridge method a call
 * reaches, what it answers when there is no bridge or no value, and how a failed start is
 * reported. The tests take the facade through its states: fresh without a bridge, half-started
 * after a failed initialize, fully started, and fresh again after ResetForColdStart. The scripted
 * bridge records its calls and gives back prepared answers, so most checks compare that record
 * with what the facade returned.
 */
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "SdkFixture.h"
#include "engine/Engine.h"
#include "sdk/SdkEvents.h"
#include "sdk/bridge/BridgeRegistry.h"

using OstrelSDK::OstrelSdkLumo;
using OstrelSDK::ScriptedBridge;
using OstrelSDK::SdkEventHandler;
using OstrelSDK::SdkTestAccess;

namespace {

// Keeps events in order of arrival, so a test can look at them straight after a call, without
// running a frame.
struct Received {
    std::vector<std::pair<std::string, std::string>> events;
    void Handle(const std::string& event, const std::string& payload) { events.emplace_back(event, payload); }
};

using FacadeTest = SdkTest;

TEST_F(FacadeTest, WithoutABridgeQueriesAnswerDefaultsAndCommandsDoNothing) {
    EXPECT_FALSE(OstrelSdkLumo::InstallBuiltinUi());
    EXPECT_FALSE(OstrelSdkLumo::IsSignedIn());
    EXPECT_FALSE(OstrelSdkLumo::CanUsePayments());
    EXPECT_FALSE(OstrelSdkLumo::CheckpointCloudLocal());
    EXPECT_FALSE(OstrelSdkLumo::SignOut());
    EXPECT_FALSE(OstrelSdkLumo::SignOutAndRestart());
    EXPECT_FALSE(OstrelSdkLumo::RestartApplication());
    EXPECT_FALSE(OstrelSdkLumo::StartConsumablePurchase("coins_100", "0123456789abcdef0123456789abcdef"));
    EXPECT_EQ(OstrelSdkLumo::GetUserId(), "");
    EXPECT_EQ(OstrelSdkLumo::GetDisplayName(), "");
    EXPECT_EQ(OstrelSdkLumo::GetLocalizedProductPrice("coins_100"), "");
    // The snapshot defaults to an empty JSON object rather than an empty string, so a caller can
    // parse the answer either way.
    EXPECT_EQ(OstrelSdkLumo::GetCachedRemoteSnapshot(), "{}");

    OstrelSdkLumo::Bootstrap();
    OstrelSdkLumo::LoginInteractive();
    OstrelSdkLumo::AcceptLegalDocuments();
    OstrelSdkLumo::StartPurchase("coins_100");
    OstrelSdkLumo::RegisterConsumableProducts("[]");
    OstrelSdkLumo::FinishPurchase("tk", true);
    OstrelSdkLumo::MarkCloudDirty("gameplay");
    OstrelSdkLumo::SaveCloudNow("settlement");
    OstrelSdkLumo::RedeemCode("SWEET");
    OstrelSdkLumo::TrackEvent("reward_granted", "{}");
    OstrelSdkLumo::FlushTelemetry();
    OstrelSdkLumo::RequestBootstrapExit("user");
    OstrelSdkLumo::OnHostResume();
    OstrelSdkLumo::OnHostPause();
    OstrelSdkLumo::OnHostStop();
    OstrelSdkLumo::OnHostDestroy();
    OstrelSdkLumo::ResetForColdStart();
    // None of the calls above may create a bridge as a side effect or write to the log; without a
    // bridge they stay silent.
    EXPECT_EQ(bridges.CreatedCount(), 0u);
    EXPECT_EQ(log.Entries().size(), 0u);
}

TEST_F(FacadeTest, InitializeAttachesTheListenerBeforeInitialisingAndHandsOverConfigAndActivity) {
    auto bridge = Start(R"({"mode":"offline"})");
    ASSERT_NE(bridge, nullptr);
    // The order matters: events raised while the bridge initialises would find no listener if
    // attachLumo came second.
    EXPECT_EQ(bridge->CallNames(), (std::vector<std::string>{"attachLumo", "initialize"}));
    EXPECT_EQ(bridge->Calls()[1].args, (std::vector<std::string>{R"({"mode":"offline"})"}));
    ASSERT_TRUE(bridge->Activity().has_value());
    EXPECT_EQ(bridge->Activity()->engine, Lumo::Engine::Instance());
    EXPECT_TRUE(OstrelSDK::LumoMainThreadDispatcher::IsMainThread());

    // Once started, Initialize answers true without looking at the new config, as the unchanged
    // call count below shows.
    EXPECT_TRUE(OstrelSdkLumo::Initialize("ignored"));
    EXPECT_EQ(bridge->Calls().size(), 2u) << "a second Initialize must not touch the bridge";
    EXPECT_EQ(bridges.CreatedCount(), 1u);
}

// Each operation with the bridge method it must reach, the arguments and how a result passes.
struct PassThrough {
    // Serves both as the name expected in the bridge's record and as the key under which the
    // prepared answers are stored.
    const char* method;
    std::function<std::string()> call;  // the facade's result as text ("-" for none)
    std::vector<std::string> args;
};

TEST_F(FacadeTest, EveryOperationCallsItsBridgeMethodWithItsArguments) {
    auto bridge = Start();
    // Turns a bool into text so that all kinds of result fit the one std::function type in
    // PassThrough.
    const auto flag = [](bool b) { return std::string(b ? "true" : "false"); };
    // Wraps a call without a result and returns "-", which the loop below takes to mean that there
    // is nothing to compare.
    const auto none = [](auto f) {
        return [f] {
            f();
            return std::string("-");
        };
    };
    const std::vector<PassThrough> cases = {
        {"installBuiltinUi", [&] { return flag(OstrelSdkLumo::InstallBuiltinUi()); }, {}},
        {"bootstrap", none([] { OstrelSdkLumo::Bootstrap(); }), {}},
        {"loginInteractive", none([] { OstrelSdkLumo::LoginInteractive(); }), {}},
        {"acceptLegalDocuments", none([] { OstrelSdkLumo::AcceptLegalDocuments(); }), {}},
        {"isSignedIn", [&] { return flag(OstrelSdkLumo::IsSignedIn()); }, {}},
        {"getUserId", [] { return OstrelSdkLumo::GetUserId(); }, {}},
        {"getDisplayName", [] { return OstrelSdkLumo::GetDisplayName(); }, {}},
        {"startPurchase", none([] { OstrelSdkLumo::StartPurchase("p1"); }), {"p1"}},
        {"startConsumablePurchase",
         [&] { return flag(OstrelSdkLumo::StartConsumablePurchase("p2", "c2")); },
         {"p2", "c2"}},
        {"registerConsumableProducts",
         none([] { OstrelSdkLumo::RegisterConsumableProducts("[1]"); }),
         {"[1]"}},
        {"canUsePayments", [&] { return flag(OstrelSdkLumo::CanUsePayments()); }, {}},
        {"getLocalizedProductPrice", [] { return OstrelSdkLumo::GetLocalizedProductPrice("p3"); }, {"p3"}},
        {"finishPurchase", none([] { OstrelSdkLumo::FinishPurchase("tk", false); }), {"tk", "false"}},
        {"markCloudDirty", none([] { OstrelSdkLumo::MarkCloudDirty("gameplay"); }), {"gameplay"}},
        {"saveCloudNow", none([] { OstrelSdkLumo::SaveCloudNow("settlement"); }), {"settlement"}},
        {"checkpointCloudLocal", [&] { return flag(OstrelSdkLumo::CheckpointCloudLocal()); }, {}},
        {"getCachedRemoteSnapshot", [] { return OstrelSdkLumo::GetCachedRemoteSnapshot(); }, {}},
        {"redeemCode", none([] { OstrelSdkLumo::RedeemCode("SWEET"); }), {"SWEET"}},
        {"trackEvent",
         none([] { OstrelSdkLumo::TrackEvent("reward_granted", R"({"phase":"local_commit"})"); }),
         {"reward_granted", R"({"phase":"local_commit"})"}},
        {"flushTelemetry", none([] { OstrelSdkLumo::FlushTelemetry(); }), {}},
        {"signOut", [&] { return flag(OstrelSdkLumo::SignOut()); }, {}},
        {"signOutAndRestart", [&] { return flag(OstrelSdkLumo::SignOutAndRestart()); }, {}},
        {"restartApplication", [&] { return flag(OstrelSdkLumo::RestartApplication()); }, {}},
        {"requestBootstrapExit", none([] { OstrelSdkLumo::RequestBootstrapExit("user"); }), {"user"}},
        {"onHostResume", none([] { OstrelSdkLumo::OnHostResume(); }), {}},
        {"onHostPause", none([] { OstrelSdkLumo::OnHostPause(); }), {}},
        {"onHostStop", none([] { OstrelSdkLumo::OnHostStop(); }), {}},
        {"onHostDestroy", none([] { OstrelSdkLumo::OnHostDestroy(); }), {}},
    };
    for (const PassThrough& c : cases) {
        SCOPED_TRACE(c.method);
        // Both a bool and a text answer are set under the same name, so the loop need not know
        // which kind the method returns. True is used because false is also the answer without a
        // bridge, and would not show that the value was passed on.
        bridge->SetBool(c.method, true);
        bridge->SetText(c.method, std::string("answer of ") + c.method);
        // Drops the calls made by Start and by the case before, so that exactly one call must
        // remain. A facade method that asked the bridge twice would fail here.
        bridge->ClearCalls();
        const std::string result = c.call();
        const auto calls = bridge->Calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].method, c.method);
        EXPECT_EQ(calls[0].args, c.args);
        // "-" has no result and "true" is the prepared bool, so both are done. Everything else
        // must be the prepared text, and that includes "false": a bool lost on the way does not
        // equal "answer of isSignedIn" and fails.
        if (result != "-" && result != "true") {
            EXPECT_EQ(result, std::string("answer of ") + c.method);
        }
    }
}

TEST_F(FacadeTest, NoneTextAnswersBecomeDefaultsAndFalseIsPassedOn) {
    auto bridge = Start();
    bridge->SetText("getUserId", std::nullopt);
    bridge->SetText("getCachedRemoteSnapshot", std::nullopt);
    EXPECT_EQ(OstrelSdkLumo::GetUserId(), "");
    // No text was prepared for this method or the next, and the answer is the same empty string as
    // for the explicit none above.
    EXPECT_EQ(OstrelSdkLumo::GetDisplayName(), "");
    EXPECT_EQ(OstrelSdkLumo::GetLocalizedProductPrice("p"), "");
    EXPECT_EQ(OstrelSdkLumo::GetCachedRemoteSnapshot(), "{}");
    bridge->SetText("getCachedRemoteSnapshot", "");
    EXPECT_EQ(OstrelSdkLumo::GetCachedRemoteSnapshot(), "") << "only none maps to the default";
    EXPECT_FALSE(OstrelSdkLumo::IsSignedIn());
    // False is also the default without a bridge, so the count is what proves that this answer
    // came from the bridge.
    EXPECT_EQ(bridge->CountOf("isSignedIn"), 1u);
}

TEST_F(FacadeTest, FailedInitializeRaisesTheInitResultSynchronouslyAndRetryReusesTheBridge) {
    Received received;
    OstrelSdkLumo::OnEvent += SdkEventHandler::Bind<&Received::Handle>(&received);
    // The failure has to be planted through a creation hook, because the bridge does not exist
    // until Initialize makes it, and it is used within that same call.
    bridges.OnCreate([](ScriptedBridge& bridge) { bridge.FailOn("initialize", "config rejected"); });

    EXPECT_FALSE(OstrelSdkLumo::Initialize("{}"));
    ASSERT_EQ(received.events.size(), 1u) << "delivered before Initialize returns, not through the queue";
    // The handler runs inside Initialize, on the caller's stack. No frame has run at this point,
    // and the empty queue checked below confirms that no second copy is waiting.
    EXPECT_EQ(received.events[0].first, OstrelSDK::SdkEvents::OnInitResult);
    EXPECT_EQ(received.events[0].second, R"({"ok":false,"errorCode":"CONFIG_INVALID"})");
    EXPECT_TRUE(log.Contains(Lumo::LogLevel::Error, "[OstrelSDK] init failed: config rejected"));
    EXPECT_EQ(SdkTestAccess::QueuedWork(), 0u);

    // Half-started: the bridge answers, but purchases need a finished start.
    auto bridge = bridges.Last();
    bridge->SetBool("isSignedIn", true);
    bridge->SetBool("startConsumablePurchase", true);
    EXPECT_TRUE(OstrelSdkLumo::IsSignedIn());
    EXPECT_FALSE(OstrelSdkLumo::StartConsumablePurchase("p", "c"));
    // The false comes from the facade itself: the bridge would have answered true, but it was
    // never asked.
    EXPECT_EQ(bridge->CountOf("startConsumablePurchase"), 0u);

    bridge->ClearFailure("initialize");
    EXPECT_TRUE(OstrelSdkLumo::Initialize("{}"));
    EXPECT_EQ(bridges.CreatedCount(), 1u);
    // Each attempt attaches the listener again, so the reused bridge now holds two, and initialize
    // has been called twice on it.
    EXPECT_EQ(bridge->ListenerCount(), 2u);
    EXPECT_EQ(bridge->CountOf("initialize"), 2u);
    EXPECT_TRUE(OstrelSdkLumo::StartConsumablePurchase("p", "c"));
}

TEST_F(FacadeTest, MissingBridgeClassFailsCleanly) {
    Received received;
    OstrelSdkLumo::OnEvent += SdkEventHandler::Bind<&Received::Handle>(&received);
    // Here creating the bridge fails, so unlike a failed initialize there is no bridge left to
    // keep and the facade stays in its fresh state. The init result is still raised once.
    bridges.FailCreation("class not found");
    EXPECT_FALSE(OstrelSdkLumo::Initialize("{}"));
    EXPECT_TRUE(log.Contains(Lumo::LogLevel::Error, "[OstrelSDK] init failed: class not found"));
    ASSERT_EQ(received.events.size(), 1u);
    EXPECT_FALSE(OstrelSdkLumo::IsSignedIn()) << "still fresh: no bridge";
    EXPECT_FALSE(SdkTestAccess::IsInitialized());

    // With the class no longer registered, Initialize fails one step earlier, and the log names
    // the class it looked for.
    OstrelSDK::BridgeRegistry::Unregister(OstrelSdkLumo::BridgeClass);
    EXPECT_FALSE(OstrelSdkLumo::Initialize("{}"));
    EXPECT_TRUE(
        log.Contains("[OstrelSDK] init failed: no bridge class com.ostrel.sdk.lumo.OstrelSdkLumoBridge"));
}

TEST_F(FacadeTest, InitializeOffTheMainThreadIsRefusedWithoutAnEvent) {
    // The test thread is recorded as the main thread first, so the call from the other thread has
    // a recorded thread to be compared with.
    ASSERT_TRUE(OstrelSDK::LumoMainThreadDispatcher::InitializeOnMainThread());
    Received received;
    OstrelSdkLumo::OnEvent += SdkEventHandler::Bind<&Received::Handle>(&received);
    // Starts as true so that the false below must come from the call. It can be a plain bool
    // because join() comes before the read.
    bool result = true;
    std::thread other([&] { result = OstrelSdkLumo::Initialize("{}"); });
    other.join();
    EXPECT_FALSE(result);
    EXPECT_TRUE(log.Contains(Lumo::LogLevel::Error,
                             "[OstrelSDK] Initialize must be called from the Lumo main thread."));
    // A refusal is only logged. Unlike a failed start it raises no init result and creates no
    // bridge, so a handler waiting for that event hears nothing.
    EXPECT_TRUE(received.events.empty());
    EXPECT_EQ(bridges.CreatedCount(), 0u);
}

TEST_F(FacadeTest, ColdStartForgetsTheBridgeWithoutCallingIt) {
    auto old = Start();
    old->ClearCalls();
    OstrelSdkLumo::ResetForColdStart();
    EXPECT_EQ(OstrelSdkLumo::GetUserId(), "");
    // The reset only lets go of the bridge; it makes no call to stop it or to detach the listener.
    EXPECT_TRUE(old->Calls().empty());

    auto fresh = Start();
    // `old` is still held, so the new bridge cannot have been given the same address and the
    // comparison is meaningful.
    EXPECT_NE(fresh, old);
    EXPECT_EQ(fresh->CallNames(), (std::vector<std::string>{"attachLumo", "initialize"}));
}

TEST_F(FacadeTest, OnlyTheRestartCallsSwallowBridgeErrors) {
    auto bridge = Start();
    bridge->FailOn("signOutAndRestart", "no activity");
    bridge->FailOn("restartApplication", "no launcher");
    // This failure has no catch in the facade and reaches the caller as the bridge's own
    // runtime_error, while the two restart calls turn theirs into false and a log line.
    bridge->FailOn("isSignedIn", "offline");
    EXPECT_FALSE(OstrelSdkLumo::SignOutAndRestart());
    EXPECT_FALSE(OstrelSdkLumo::RestartApplication());
    EXPECT_TRUE(log.Contains(Lumo::LogLevel::Error, "[OstrelSDK] signOutAndRestart failed: no activity"));
    EXPECT_TRUE(log.Contains(Lumo::LogLevel::Error, "[OstrelSDK] restartApplication failed: no launcher"));
    EXPECT_THROW(OstrelSdkLumo::IsSignedIn(), std::runtime_error);
}

}  // namespace
