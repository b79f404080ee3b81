/*
 * Follows an SDK event from the scripted bridge's own thread through the dispatcher queue to the
 * handlers on OnEvent. A delivery takes three steps: the bridge raises the event, WaitIdle lets
 * its thread finish handing it over, and a frame runs the handlers on the main thread. Handlers
 * write to one shared list, so their order across events can be compared in one go. The cases
 * cover handler identity, repeats, failures, changes during delivery, and events that outlive
 * their bridge or find no dispatcher.
 */
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "SdkFixture.h"
#include "sdk/Json.h"
#include "sdk/PurchaseResult.h"
#include "sdk/SdkEvents.h"

using OstrelSDK::LumoMainThreadDispatcher;
using OstrelSDK::OstrelSdkLumo;
using OstrelSDK::SdkEventHandler;
using OstrelSDK::SdkEvents;

namespace {

// Every delivery in one shared log, "<who>:<event>:<payload>", so the order across handlers shows.
std::vector<std::string>* sharedLog = nullptr;

// Handlers are bound to the address of a Listener, so two of them count as different targets
// whatever their fields hold, and each must stay alive for as long as a delivery can reach it.
struct Listener {
    std::string name;
    int32_t lastThread = 0;
    void Handle(const std::string& event, const std::string& payload) {
        lastThread = LumoMainThreadDispatcher::CurrentThreadId();
        sharedLog->push_back(name + ":" + event + ":" + payload);
    }
    void Other(const std::string& event, const std::string&) {
        sharedLog->push_back(name + ".other:" + event);
    }
    void Fail(const std::string&, const std::string&) { throw std::runtime_error("melted"); }
};

void FreeHandler(const std::string& event, const std::string&) {
    sharedLog->push_back("free:" + event);
}

class EventsTest : public SdkTest {
protected:
    void SetUp() override {
        // The list is reached through a global pointer because FreeHandler has no object that
        // could hold it. It points into the current fixture, and TearDown clears it so that it
        // does not outlast `deliveries`.
        sharedLog = &deliveries;
        bridge = Start();
    }
    void TearDown() override { sharedLog = nullptr; }

    // Takes one event all the way to the handlers. WaitIdle has to come before Frame: otherwise
    // the drain could run before the device thread has queued the event, which would then wait for
    // a later frame. A failed ASSERT in here leaves only this helper, not the test that called it.
    void Deliver(const std::string& event, const std::string& payload = "{}") {
        bridge->RaiseEvent(event, payload);
        ASSERT_TRUE(bridge->WaitIdle()) << "the device thread is stuck";
        Frame();
    }

    std::vector<std::string> deliveries;
    std::shared_ptr<OstrelSDK::ScriptedBridge> bridge;
};

TEST_F(EventsTest, SdkEventsHoldsTheTwentyTwoNames) {
    static_assert(std::size(SdkEvents::All) == 22);
    // The count alone would accept a name listed twice; 22 entries with one repeat would give a
    // set of 21.
    const std::set<std::string> unique(std::begin(SdkEvents::All), std::end(SdkEvents::All));
    EXPECT_EQ(unique.size(), 22u);
    EXPECT_STREQ(SdkEvents::PurchaseVerified, "PurchaseVerified");
}

TEST_F(EventsTest, EventsFromTheDeviceThreadReachEveryHandlerInOrderOnTheMainThread) {
    Listener a{"a"}, b{"b"};
    OstrelSdkLumo::OnEvent += SdkEventHandler::Bind<&Listener::Handle>(&a);
    OstrelSdkLumo::OnEvent += SdkEventHandler::Bind<&Listener::Handle>(&b);

    bridge->RaiseEvent(SdkEvents::BootstrapProgress, R"({"step":1})");
    bridge->RaiseEvent(SdkEvents::BootstrapReady, R"({"timestamp":5})");
    ASSERT_TRUE(bridge->WaitIdle()) << "the device thread is stuck";
    EXPECT_TRUE(deliveries.empty()) << "nothing is delivered off the main thread";
    Frame();
    // Two events for two handlers make four entries, and both handlers see the first event before
    // either sees the second.
    EXPECT_EQ(deliveries, (std::vector<std::string>{
                              R"(a:BootstrapProgress:{"step":1})", R"(b:BootstrapProgress:{"step":1})",
                              R"(a:BootstrapReady:{"timestamp":5})", R"(b:BootstrapReady:{"timestamp":5})"}));
    EXPECT_EQ(a.lastThread, LumoMainThreadDispatcher::CurrentThreadId());
}

TEST_F(EventsTest, PayloadThatIsNotJsonArrivesAsTheSameText) {
    Listener a{"a"};
    OstrelSdkLumo::OnEvent += SdkEventHandler::Bind<&Listener::Handle>(&a);
    // These texts would change or fail if the payload were parsed and written out again: broken
    // JSON, an empty string, a repeated key, raw bytes and extra spaces. The third-from-last brace
    // aside, the binary one is built with an explicit length of 3, because a plain C string would
    // end at its leading zero byte.
    const std::vector<std::string> payloads = {"not json {", "", "{\"a\":1,\"a\":2}",
                                               std::string("\x00\xff{", 3), "  {\"spaced\" : true}  "};
    for (const std::string& payload : payloads) {
        Deliver(SdkEvents::SdkLog, payload);
    }
    ASSERT_EQ(deliveries.size(), payloads.size());
    for (size_t i = 0; i < payloads.size(); ++i) {
        EXPECT_EQ(deliveries[i], "a:SdkLog:" + payloads[i]);
    }
}

TEST_F(EventsTest, HandlerRegisteredTwiceIsCalledTwiceAndOneRemovalLeavesOne) {
    Listener a{"a"};
    OstrelSdkLumo::OnEvent += SdkEventHandler::Bind<&Listener::Handle>(&a);
    OstrelSdkLumo::OnEvent += SdkEventHandler::Bind<&Listener::Handle>(&a);
    Deliver(SdkEvents::LoginStateChanged);
    EXPECT_EQ(deliveries.size(), 2u);

    OstrelSdkLumo::OnEvent -= SdkEventHandler::Bind<&Listener::Handle>(&a);  // a fresh, equal handler
    deliveries.clear();
    Deliver(SdkEvents::LoginStateChanged);
    EXPECT_EQ(deliveries.size(), 1u);
}

TEST_F(EventsTest, RemovalMatchesOnlyTheSameMethodOnTheSameTarget) {
    Listener a{"a"}, b{"b"};
    OstrelSdkLumo::OnEvent += SdkEventHandler::Bind<&Listener::Handle>(&a);
    OstrelSdkLumo::OnEvent += SdkEventHandler(&FreeHandler);
    const auto lambda = SdkEventHandler::FromCallable(
        [](const std::string& event, const std::string&) { sharedLog->push_back("lambda:" + event); });
    OstrelSdkLumo::OnEvent += lambda;

    OstrelSdkLumo::OnEvent -= SdkEventHandler::Bind<&Listener::Handle>(&b);  // other target
    OstrelSdkLumo::OnEvent -= SdkEventHandler::Bind<&Listener::Other>(&a);   // other method
    // Two callables made separately do not match, even with the same signature. To remove such a
    // handler, a caller keeps the object it registered, as this test does with `lambda`.
    OstrelSdkLumo::OnEvent -=
        SdkEventHandler::FromCallable([](const std::string&, const std::string&) {});  // another callable
    // None of the three removals found a match, so Handle on a, FreeHandler and the lambda are all
    // still registered.
    EXPECT_EQ(OstrelSDK::SdkTestAccess::HandlerCount(), 3u);

    OstrelSdkLumo::OnEvent -= SdkEventHandler(&FreeHandler);
    OstrelSdkLumo::OnEvent -= lambda;  // a copy of the registered one
    Deliver(SdkEvents::RedeemStateChanged);
    EXPECT_EQ(deliveries, (std::vector<std::string>{"a:RedeemStateChanged:{}"}));
}

TEST_F(EventsTest, FailingHandlerIsLoggedAndTheNextOneStillRuns) {
    Listener a{"a"}, b{"b"};
    // The failing handler is registered first, so b gets the event only if each handler's error is
    // caught on its own.
    OstrelSdkLumo::OnEvent += SdkEventHandler::Bind<&Listener::Fail>(&a);
    OstrelSdkLumo::OnEvent += SdkEventHandler::Bind<&Listener::Handle>(&b);
    Deliver(SdkEvents::PurchaseCanceled, R"({"clientPurchaseId":"x"})");
    EXPECT_EQ(deliveries, (std::vector<std::string>{R"(b:PurchaseCanceled:{"clientPurchaseId":"x"})"}));
    EXPECT_TRUE(log.Contains(Lumo::LogLevel::Error, "[OstrelSDK] handler error: melted"));
}

TEST_F(EventsTest, HandlersChangedDuringDeliveryCountFromTheNextEvent) {
    Listener late{"late"};
    // This handler changes the list while an event is being delivered. During the first event the
    // list in use holds only the adder, so late receives nothing; it takes part from the second
    // event on.
    const auto adder = SdkEventHandler::FromCallable([&late](const std::string&, const std::string&) {
        OstrelSdkLumo::OnEvent += SdkEventHandler::Bind<&Listener::Handle>(&late);
    });
    OstrelSdkLumo::OnEvent += adder;
    Deliver(SdkEvents::CloudSyncStateChanged);
    EXPECT_TRUE(deliveries.empty());
    OstrelSdkLumo::OnEvent -= adder;
    Deliver(SdkEvents::CloudSyncStateChanged);
    EXPECT_EQ(deliveries, (std::vector<std::string>{"late:CloudSyncStateChanged:{}"}));
}

TEST_F(EventsTest, EventsWithoutHandlersAreConsumedAndEventsWithoutDispatcherAreDropped) {
    Deliver(SdkEvents::TelemetryStateChanged);
    EXPECT_EQ(OstrelSDK::SdkTestAccess::QueuedWork(), 0u);
    EXPECT_EQ(log.Count(Lumo::LogLevel::Error), 0u);

    Listener a{"a"};
    OstrelSdkLumo::OnEvent += SdkEventHandler::Bind<&Listener::Handle>(&a);
    Lumo::Object::Destroy(Lumo::Object::Find("OstrelSdkDispatcher"));
    Frame();
    // The capture spans the whole delivery, because the line is written when the device thread
    // tries to queue the event, not when a frame runs.
    testing::internal::CaptureStderr();
    Deliver(SdkEvents::RecoveryStateChanged);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("dispatcher is not initialized"),
              std::string::npos);
    ASSERT_TRUE(LumoMainThreadDispatcher::InitializeOnMainThread());
    Frame();
    EXPECT_TRUE(deliveries.empty()) << "a dropped event is not delivered later";
}

TEST_F(EventsTest, PurchaseEventRaisedByTheDeviceSideReadsAsAPurchaseResult) {
    bridge->SetBool("startConsumablePurchase", true);
    // The hook runs when the bridge receives the purchase call and raises the event from there, so
    // the payload can reuse the call's own arguments: args[0] is the product id and args[1] the
    // purchase id.
    bridge->SetHook("startConsumablePurchase", [](OstrelSDK::ScriptedBridge& device, const auto& call) {
        device.RaiseEvent(
            SdkEvents::PurchaseVerified,
            OstrelSDK::Json::Object({"transactionKey", "tk-1", "clientPurchaseId", call.args[1], "productId",
                                     call.args[0], "rewardJson", R"({"coins":100})"}));
    });
    std::vector<OstrelSDK::PurchaseResult> verified;
    OstrelSdkLumo::OnEvent +=
        SdkEventHandler::FromCallable([&](const std::string& event, const std::string& payload) {
            if (event == SdkEvents::PurchaseVerified) {
                verified.push_back(OstrelSDK::PurchaseResult::Parse(payload));
            }
        });
    ASSERT_TRUE(OstrelSdkLumo::StartConsumablePurchase("coins_100", "c0ffee"));
    ASSERT_TRUE(bridge->WaitIdle()) << "the device thread is stuck";
    Frame();
    ASSERT_EQ(verified.size(), 1u);
    EXPECT_EQ(verified[0].TransactionKey(), "tk-1");
    EXPECT_EQ(verified[0].ProductId(), "coins_100");
    // The payload has no source entry, so "purchase" is the value that Parse fills in.
    EXPECT_EQ(verified[0].Source(), "purchase");
    // The reward is JSON text stored as a string inside the payload. Its quotes are escaped on the
    // way out and must come back unchanged.
    EXPECT_EQ(verified[0].RewardJson(), R"({"coins":100})");
}

TEST_F(EventsTest, ListenerOfAnEarlierBridgeStillDelivers) {
    Listener a{"a"};
    OstrelSdkLumo::OnEvent += SdkEventHandler::Bind<&Listener::Handle>(&a);
    // This copy keeps the first bridge alive after the facade and the fixture have moved on to the
    // next one.
    auto old = bridge;
    // The handler is registered before the reset and not again afterwards, so the delivery below
    // also shows that a cold start leaves OnEvent alone.
    OstrelSdkLumo::ResetForColdStart();
    bridge = Start();
    old->RaiseEvent(SdkEvents::BootstrapBlocked, "{}");
    ASSERT_TRUE(old->WaitIdle()) << "the device thread is stuck";
    Frame();
    EXPECT_EQ(deliveries, (std::vector<std::string>{"a:BootstrapBlocked:{}"}));
}

}  // namespace
