/*
 * Forms the game's static front to a bridge object. Initialize claims the main thread, creates the
 * bridge through BridgeRegistry, attaches an event proxy and starts it; most other calls just go
 * on to the bridge, and do nothing or give a neutral value while there is none. Events come back
 * through the proxy, which queues them for the main thread, where Emit runs the handlers. The
 * handler list is kept apart from the bridge, so handlers can be added before Initialize and
 * outlast ResetForColdStart.
 */
#include "sdk/OstrelSdkLumo.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "sdk/Json.h"
#include "sdk/LumoMainThreadDispatcher.h"
#include "sdk/OstrelSdkLumo_local.h"
#include "sdk/OstrelSdkSnapshotProvider.h"
#include "sdk/SdkErrors.h"
#include "sdk/SdkEvents.h"
#include "sdk/bridge/BridgeRegistry.h"
#include "sdk/bridge/OstrelSdkLumoBridge.h"

namespace OstrelSDK {

std::shared_ptr<OstrelSdkLumoBridge> OstrelSdkLumo::_bridge;
bool OstrelSdkLumo::_initialized = false;
std::vector<SdkEventHandler> OstrelSdkLumo::Handlers;
std::mutex OstrelSdkLumo::HandlersLock;
std::vector<std::shared_ptr<OstrelSdkLumo::StoreCatalogProxy>> OstrelSdkLumo::StoreCatalogProxies;
std::mutex OstrelSdkLumo::StoreCatalogProxiesLock;

namespace {

// Throws when no engine runs, which Initialize reports as a failed start.
LumoActivity CurrentActivity() {
    Lumo::Engine* engine = Lumo::Engine::Instance();
    if (!engine) {
        throw InvalidOperationError("no running Lumo engine");
    }
    return LumoActivity{engine, Lumo::Paths::PersistentDataPath(), Lumo::Paths::StreamingAssetsPath()};
}

}  // namespace

// ---- events -----------------------------------------------------------------------------

void OstrelSdkLumo::EventList::Add(const SdkEventHandler& handler) const {
    // Duplicates are not looked for, so a handler added twice is called twice per event.
    const std::lock_guard guard(HandlersLock);
    Handlers.push_back(handler);
}

void OstrelSdkLumo::EventList::Remove(const SdkEventHandler& handler) const {
    const std::lock_guard guard(HandlersLock);
    // Takes out the first match only, so two Adds need two Removes; an unknown handler is ignored.
    const auto found = std::find(Handlers.begin(), Handlers.end(), handler);
    if (found != Handlers.end()) {
        Handlers.erase(found);
    }
}

void OstrelSdkLumo::Emit(const std::string& event, const std::string& payloadJson) {
    // Handlers run from a copy with the lock released, so one of them may call Add or Remove
    // without blocking on HandlersLock. Such a change counts from the next event: a handler
    // removed halfway through still gets this one.
    std::vector<SdkEventHandler> copy;
    {
        const std::lock_guard guard(HandlersLock);
        copy = Handlers;
    }
    for (const SdkEventHandler& handler : copy) {
        // Caught per handler, so one that throws does not keep the event from those after it.
        try {
            handler(event, payloadJson);
        } catch (...) {
            Lumo::Log::Error("[OstrelSDK] handler error: " + ErrorMessage(std::current_exception()));
        }
    }
}

void OstrelSdkLumo::LumoEventProxy::onLumoEvent(const std::string& event, const std::string& payloadJson) {
    // Both texts are captured by value, because the lambda runs in a later drain, when the
    // caller's strings may be gone.
    LumoMainThreadDispatcher::Enqueue([event, payloadJson] { Emit(event, payloadJson); });
}

// ---- start-up ---------------------------------------------------------------------------

bool OstrelSdkLumo::Initialize(const std::string& configJson) {
    // After a successful start a further call changes nothing, and its configJson is ignored.
    if (_initialized) {
        return true;
    }
    if (!LumoMainThreadDispatcher::InitializeOnMainThread()) {
        Lumo::Log::Error("[OstrelSDK] Initialize must be called from the Lumo main thread.");
        return false;
    }
    try {
        const LumoActivity activity = CurrentActivity();
        // A bridge left by a failed attempt is used again, so a retry attaches a new proxy to the
        // same object and initialises it once more.
        if (!_bridge) {
            _bridge = BridgeRegistry::Create(BridgeClass);
        }
        // Attached before initialize, so that events raised during start-up already have a way
        // out.
        _bridge->attachLumo(std::make_shared<LumoEventProxy>());
        _bridge->initialize(activity, configJson);
    } catch (const StorageError& e) {
        // Storage failures are caught ahead of the rest so that their event carries its own code
        // and the message. Whatever else is thrown, a missing engine included, is reported as
        // ConfigInvalid without a message.
        Lumo::Log::Error(std::string("[OstrelSDK] init failed: ") + e.what());
        // Emitted directly, not through the queue: this is the main thread already, so the
        // handlers have run by the time false is returned.
        Emit(SdkEvents::OnInitResult,
             Json::Object({SdkMembers::Ok, false, SdkMembers::ErrorCode, InitErrorCodes::Storage, SdkMembers::Message, e.what()}));
        return false;
    } catch (...) {
        Lumo::Log::Error("[OstrelSDK] init failed: " + ErrorMessage(std::current_exception()));
        Emit(SdkEvents::OnInitResult, Json::Object({SdkMembers::Ok, false, SdkMembers::ErrorCode, InitErrorCodes::ConfigInvalid}));
        return false;
    }
    // Set only once initialize has returned, so a failed start can be tried again.
    _initialized = true;
    return true;
}

void OstrelSdkLumo::ResetForColdStart() {
    // The handlers and the main-thread claim stay; the next Initialize creates a new bridge.
    _initialized = false;
    _bridge.reset();
}

// ---- pass-through -----------------------------------------------------------------------

bool OstrelSdkLumo::InstallBuiltinUi() {
    return _bridge ? _bridge->installBuiltinUi() : false;
}

void OstrelSdkLumo::Bootstrap() {
    if (_bridge) {
        _bridge->bootstrap();
    }
}

void OstrelSdkLumo::LoginInteractive() {
    if (_bridge) {
        _bridge->loginInteractive();
    }
}

void OstrelSdkLumo::AcceptLegalDocuments() {
    if (_bridge) {
        _bridge->acceptLegalDocuments();
    }
}

bool OstrelSdkLumo::IsSignedIn() {
    return _bridge ? _bridge->isSignedIn() : false;
}

std::string OstrelSdkLumo::GetUserId() {
    // A missing bridge and a bridge without a user id both give "", so the caller cannot tell them
    // apart.
    return _bridge ? _bridge->getUserId().value_or("") : "";
}

std::string OstrelSdkLumo::GetDisplayName() {
    return _bridge ? _bridge->getDisplayName().value_or("") : "";
}

void OstrelSdkLumo::StartPurchase(const std::string& productId) {
    if (_bridge) {
        _bridge->startPurchase(productId);
    }
}

bool OstrelSdkLumo::StartConsumablePurchase(const std::string& productId,
                                            const std::string& clientPurchaseId) {
    // Stricter than StartPurchase: a bridge whose start failed exists, but is not enough here.
    if (!_bridge || !_initialized) {
        return false;
    }
    return _bridge->startConsumablePurchase(productId, clientPurchaseId);
}

void OstrelSdkLumo::RegisterConsumableProducts(const std::string& productsJson) {
    if (_bridge) {
        _bridge->registerConsumableProducts(productsJson);
    }
}

bool OstrelSdkLumo::CanUsePayments() {
    return _bridge ? _bridge->canUsePayments() : false;
}

std::string OstrelSdkLumo::GetLocalizedProductPrice(const std::string& productId) {
    return _bridge ? _bridge->getLocalizedProductPrice(productId).value_or("") : "";
}

void OstrelSdkLumo::FinishPurchase(const std::string& transactionKey, bool localHandled) {
    if (_bridge) {
        _bridge->finishPurchase(transactionKey, localHandled);
    }
}

void OstrelSdkLumo::SetSnapshotProvider(std::shared_ptr<OstrelSdkSnapshotProvider> provider) {
    // Checked ahead of the bridge, so an empty provider throws even when there is no bridge to
    // take it.
    if (!provider) {
        throw std::invalid_argument("the snapshot provider must not be none");
    }
    if (_bridge) {
        // Without a bridge the provider is not kept for later, so this call has to come after
        // Initialize has created one.
        _bridge->setSnapshotProvider(std::make_shared<SnapshotProxy>(std::move(provider)));
    }
}

void OstrelSdkLumo::MarkCloudDirty(const std::string& reason) {
    if (_bridge) {
        _bridge->markCloudDirty(reason);
    }
}

void OstrelSdkLumo::SaveCloudNow(const std::string& reason) {
    if (_bridge) {
        _bridge->saveCloudNow(reason);
    }
}

bool OstrelSdkLumo::CheckpointCloudLocal() {
    return _bridge ? _bridge->checkpointCloudLocal() : false;
}

std::string OstrelSdkLumo::GetCachedRemoteSnapshot() {
    // The fallback is an empty object and not an empty text, so it still parses as JSON.
    return _bridge ? _bridge->getCachedRemoteSnapshot().value_or("{}") : "{}";
}

void OstrelSdkLumo::RedeemCode(const std::string& code) {
    if (_bridge) {
        _bridge->redeemCode(code);
    }
}

void OstrelSdkLumo::RedeliverOutstanding() {
    if (_bridge) {
        _bridge->redeliverOutstanding();
    }
}

void OstrelSdkLumo::TrackEvent(const std::string& name, const std::string& propertiesJson) {
    // Nothing is buffered on this side: an event tracked before the bridge exists is lost.
    if (_bridge) {
        _bridge->trackEvent(name, propertiesJson);
    }
}

void OstrelSdkLumo::FlushTelemetry() {
    if (_bridge) {
        _bridge->flushTelemetry();
    }
}

bool OstrelSdkLumo::SignOut() {
    return _bridge ? _bridge->signOut() : false;
}

bool OstrelSdkLumo::SignOutAndRestart() {
    if (!_bridge) {
        return false;
    }
    // An exception ends here as a logged false, unlike in SignOut, where it goes on to the caller.
    try {
        return _bridge->signOutAndRestart();
    } catch (...) {
        Lumo::Log::Error("[OstrelSDK] signOutAndRestart failed: " + ErrorMessage(std::current_exception()));
        return false;
    }
}

bool OstrelSdkLumo::RestartApplication() {
    if (!_bridge) {
        return false;
    }
    try {
        return _bridge->restartApplication();
    } catch (...) {
        Lumo::Log::Error("[OstrelSDK] restartApplication failed: " + ErrorMessage(std::current_exception()));
        return false;
    }
}

void OstrelSdkLumo::RequestBootstrapExit(const std::string& reason) {
    if (_bridge) {
        _bridge->requestBootstrapExit(reason);
    }
}

void OstrelSdkLumo::OnHostResume() {
    // Only the bridge's existence is asked for, not _initialized, so a bridge whose start failed
    // still hears of the host's resume, pause, stop and destroy.
    if (_bridge) {
        _bridge->onHostResume();
    }
}

void OstrelSdkLumo::OnHostPause() {
    if (_bridge) {
        _bridge->onHostPause();
    }
}

void OstrelSdkLumo::OnHostStop() {
    if (_bridge) {
        _bridge->onHostStop();
    }
}

void OstrelSdkLumo::OnHostDestroy() {
    // The bridge is told but not released; later calls still reach it until ResetForColdStart
    // drops it.
    if (_bridge) {
        _bridge->onHostDestroy();
    }
}

}  // namespace OstrelSDK
