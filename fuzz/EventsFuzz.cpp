// Event payloads from the device side, through the listener, the dispatcher's queue and the
// facade's delivery: every event reaches the handler once, on the main thread, with its name and
// payload text unchanged, and the purchase record read from any payload keeps a string key as is.

#include <fuzzer/FuzzedDataProvider.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "engine/Log.h"
#include "engine/Testing.h"
#include "sdk/LumoMainThreadDispatcher.h"
#include "sdk/OstrelSdkLumo.h"
#include "sdk/PurchaseResult.h"
#include "sdk/SdkEvents.h"
#include "sdk/json/JsonNode.h"
#include "sdk/testing/ScriptedBridge.h"
#include "sdk/testing/SdkTestAccess.h"

using OstrelSDK::LumoMainThreadDispatcher;
using OstrelSDK::OstrelSdkLumo;

namespace {

// One call of the handler. The thread is noted while the handler runs, so the check after the
// frame judges where the call really happened.
struct Delivery {
    std::string event;
    std::string payload;
    int32_t thread;
};

// Shared by all inputs, since Record is a plain function with no state of its own; each input
// clears it before raising its event.
std::vector<Delivery> delivered;

void Record(const std::string& event, const std::string& payload) {
    delivered.push_back({event, payload, LumoMainThreadDispatcher::CurrentThreadId()});
}

// One started SDK for the whole run, as in the game.
struct Started {
    // The bridges member is built before this body runs, so it exists ahead of Initialize, and its
    // last bridge is asked for only after Initialize has succeeded. The thread that builds this
    // object counts as the main thread, and the same thread later calls Step.
    Started() {
        Lumo::Log::SetSink([](Lumo::LogLevel, const std::string&) {});
        OstrelSDK::SdkTestAccess::ResetDispatcher();
        OstrelSDK::SdkTestAccess::ResetFacade();
        host = std::make_unique<Lumo::HeadlessEngine>();
        FuzzCheck::Require(OstrelSdkLumo::Initialize("{}"), "the SDK starts");
        bridge = bridges.Last();
        mainThread = LumoMainThreadDispatcher::CurrentThreadId();
        OstrelSdkLumo::OnEvent += OstrelSDK::SdkEventHandler(&Record);
    }
    OstrelSDK::ScriptedBridgeInstall bridges;
    std::unique_ptr<Lumo::HeadlessEngine> host;
    std::shared_ptr<OstrelSDK::ScriptedBridge> bridge;
    int32_t mainThread = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Started sdk;
    FuzzedDataProvider input(data, size);
    // The range includes its upper end, one past the last known name. With five names, 0 to 4 pick
    // one of them and 5 takes a free name of up to 32 bytes, which may be empty.
    const size_t pick = input.ConsumeIntegralInRange<size_t>(0, std::size(OstrelSDK::SdkEvents::All));
    const std::string event = pick < std::size(OstrelSDK::SdkEvents::All)
                                  ? OstrelSDK::SdkEvents::All[pick]
                                  : input.ConsumeRandomLengthString(32);
    const std::string payload = input.ConsumeRemainingBytesAsString();

    delivered.clear();
    sdk.bridge->RaiseEvent(event, payload);
    // The wait must come before the only Step: an event still on its way would miss that frame and
    // count as zero deliveries.
    sdk.bridge->WaitIdle();
    sdk.host->Step();
    // This check also guards the reads of the first entry below.
    FuzzCheck::Require(delivered.size() == 1, "an event is delivered once, in the next frame");
    FuzzCheck::Require(delivered[0].event == event && delivered[0].payload == payload,
                       "an event arrives with its name and payload unchanged");
    FuzzCheck::Require(delivered[0].thread == sdk.mainThread, "an event is handled on the main thread");
    FuzzCheck::Require(OstrelSDK::SdkTestAccess::QueuedWork() == 0, "the queue is drained");

    const auto purchase = OstrelSDK::PurchaseResult::Parse(payload);
    const OstrelSDK::JsonValue root = OstrelSDK::JsonNode::Parse(payload);
    // The pointer leads into root, which must outlive it. A key that is absent or not a string is
    // left unchecked.
    const OstrelSDK::JsonValue* key = OstrelSDK::JsonNode::Member(&root, "transactionKey");
    if (key && key->is_string()) {
        FuzzCheck::Require(purchase.TransactionKey() == key->get<std::string>(),
                           "a string transaction key is read as it is");
    }
    return 0;
}
