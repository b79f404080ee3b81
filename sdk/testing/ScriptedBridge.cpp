/*
 * Plays the device side of the SDK inside the process: bridge calls are recorded and answered from
 * a script, and events go back to the listener from a separate worker thread. Calls pass through
 * Record, which notes them and then either throws a scripted failure or runs the hook and queues
 * the scripted events. Script and records are guarded by lock, the job queue by jobsLock.
 * ScriptedBridgeInstall registers a factory that makes such bridges and remembers them; its
 * OnCreate script has to be set before the bridge is created.
 */
#include "sdk/testing/ScriptedBridge.h"

#include <stdexcept>

#include "sdk/OstrelSdkLumo.h"
#include "sdk/bridge/BridgeRegistry.h"

namespace OstrelSDK {

// The thread starts inside this initialiser, so the members WorkerLoop reads must be declared
// above worker in the class and be ready by then.
ScriptedBridge::ScriptedBridge() : worker([this] { WorkerLoop(); }) {}

// Jobs already posted still run before the join returns. The last owner must not let go on the
// worker thread, since a thread cannot join itself.
ScriptedBridge::~ScriptedBridge() {
    {
        const std::lock_guard guard(jobsLock);
        stopping = true;
    }
    jobsSignal.notify_all();
    worker.join();
}

// ---- worker -----------------------------------------------------------------------------

void ScriptedBridge::Post(std::function<void()> job) {
    {
        const std::lock_guard guard(jobsLock);
        jobs.push_back(std::move(job));
    }
    // WaitIdle waits on the same signal, so waking just one thread could wake that one and leave
    // the worker asleep.
    jobsSignal.notify_all();
}

void ScriptedBridge::WorkerLoop() {
    std::unique_lock guard(jobsLock);
    for (;;) {
        jobsSignal.wait(guard, [this] { return stopping || !jobs.empty(); });
        if (jobs.empty()) {
            return;  // stopping, and everything posted has run
        }
        std::function<void()> job = std::move(jobs.front());
        jobs.pop_front();
        // Counts the job that has left the queue, so WaitIdle does not take an empty queue for
        // idle while it still runs.
        ++running;
        // Released so that the job can itself post or raise events. A job must not throw, as an
        // exception leaving the thread function ends the process.
        guard.unlock();
        job();
        guard.lock();
        --running;
        jobsSignal.notify_all();
    }
}

// False means the limit passed first. Called from a job, it would wait for that job's own end and
// give false after the full limit.
bool ScriptedBridge::WaitIdle(std::chrono::milliseconds limit) {
    std::unique_lock guard(jobsLock);
    return jobsSignal.wait_for(guard, limit, [this] { return jobs.empty() && running == 0; });
}

void ScriptedBridge::RaiseEvent(std::string event, std::string payloadJson) {
    // The receiver is fixed now, not at delivery: a listener attached later does not get this
    // event, and the copy keeps this one alive until then.
    const std::shared_ptr<LumoEventListener> listener = Listener();
    Post([listener, event = std::move(event), payloadJson = std::move(payloadJson)] {
        if (listener) {
            listener->onLumoEvent(event, payloadJson);
        }
    });
}

void ScriptedBridge::AnswerStoreCatalog(const CatalogRequest& request, std::string resultJson) {
    AnswerStoreCatalog(request, request.requestId, std::move(resultJson));
}

// Takes the id separately so that a result can carry another id than the request's. The request
// stays in catalogRequests and can be answered again.
void ScriptedBridge::AnswerStoreCatalog(const CatalogRequest& request, std::string requestId,
                                        std::string resultJson) {
    Post([callback = request.callback, requestId = std::move(requestId), resultJson = std::move(resultJson)] {
        callback->onStoreCatalogResult(requestId, resultJson);
    });
}

// ---- script and records -----------------------------------------------------------------

void ScriptedBridge::SetBool(const std::string& method, bool answer) {
    const std::lock_guard guard(lock);
    bools[method] = answer;
}

void ScriptedBridge::SetText(const std::string& method, std::optional<std::string> answer) {
    const std::lock_guard guard(lock);
    texts[method] = std::move(answer);
}

void ScriptedBridge::FailOn(const std::string& method, std::string message) {
    const std::lock_guard guard(lock);
    failures[method] = std::move(message);
}

void ScriptedBridge::ClearFailure(const std::string& method) {
    const std::lock_guard guard(lock);
    failures.erase(method);
}

// One hook per method: a second one replaces the first. It runs on the thread that made the bridge
// call, before the answer is looked up.
void ScriptedBridge::SetHook(const std::string& method,
                             std::function<void(ScriptedBridge&, const Call&)> hook) {
    const std::lock_guard guard(lock);
    hooks[method] = std::move(hook);
}

// Nothing removes the entry, so the event is queued on each later call that gets past the failure
// and the hook.
void ScriptedBridge::RaiseOn(const std::string& method, std::string event, std::string payloadJson) {
    const std::lock_guard guard(lock);
    raiseOn.emplace(method, std::make_pair(std::move(event), std::move(payloadJson)));
}

std::vector<ScriptedBridge::Call> ScriptedBridge::Calls() const {
    const std::lock_guard guard(lock);
    return calls;
}

std::vector<std::string> ScriptedBridge::CallNames() const {
    const std::lock_guard guard(lock);
    std::vector<std::string> names;
    for (const Call& call : calls) {
        names.push_back(call.method);
    }
    return names;
}

size_t ScriptedBridge::CountOf(std::string_view method) const {
    const std::lock_guard guard(lock);
    size_t count = 0;
    for (const Call& call : calls) {
        count += call.method == method ? 1 : 0;
    }
    return count;
}

void ScriptedBridge::ClearCalls() {
    const std::lock_guard guard(lock);
    calls.clear();
}

// The newest listener gets the events; earlier ones are kept and still counted by ListenerCount.
std::shared_ptr<LumoEventListener> ScriptedBridge::Listener() const {
    const std::lock_guard guard(lock);
    return listeners.empty() ? nullptr : listeners.back();
}

size_t ScriptedBridge::ListenerCount() const {
    const std::lock_guard guard(lock);
    return listeners.size();
}

std::shared_ptr<LumoSnapshotProvider> ScriptedBridge::SnapshotListener() const {
    const std::lock_guard guard(lock);
    return snapshotListener;
}

std::vector<ScriptedBridge::CatalogRequest> ScriptedBridge::CatalogRequests() const {
    const std::lock_guard guard(lock);
    return catalogRequests;
}

std::optional<LumoActivity> ScriptedBridge::Activity() const {
    const std::lock_guard guard(lock);
    return activity;
}

void ScriptedBridge::Record(const char* method, std::vector<std::string> args) {
    std::vector<std::pair<std::string, std::string>> events;
    std::function<void(ScriptedBridge&, const Call&)> hook;
    Call call{method, std::move(args)};
    {
        const std::lock_guard guard(lock);
        // Recorded before the failure is thrown, so a failed call also shows up in Calls, though
        // its hook and events are skipped.
        calls.push_back(call);
        const auto failure = failures.find(std::string_view(method));
        if (failure != failures.end()) {
            throw std::runtime_error(failure->second);
        }
        const auto [first, last] = raiseOn.equal_range(std::string_view(method));
        for (auto it = first; it != last; ++it) {
            events.push_back(it->second);
        }
        const auto found = hooks.find(std::string_view(method));
        if (found != hooks.end()) {
            hook = found->second;
        }
    }
    // Run with lock released, since a hook may call SetBool or Calls and RaiseEvent calls
    // Listener, each of which takes lock. The events follow the hook, and a hook that throws stops
    // them.
    if (hook) {
        hook(*this, call);
    }
    for (auto& [event, payload] : events) {
        RaiseEvent(std::move(event), std::move(payload));
    }
}

// Looks up the answer after Record, so a hook can still set it for the same call: a hook on
// "signOut" that calls SetBool("signOut", true) makes that very call return true. Without an entry
// the answer is false.
bool ScriptedBridge::BoolAnswer(const char* method, std::vector<std::string> args) {
    Record(method, std::move(args));
    const std::lock_guard guard(lock);
    const auto found = bools.find(std::string_view(method));
    return found != bools.end() && found->second;
}

std::optional<std::string> ScriptedBridge::TextAnswer(const char* method, std::vector<std::string> args) {
    Record(method, std::move(args));
    const std::lock_guard guard(lock);
    const auto found = texts.find(std::string_view(method));
    return found == texts.end() ? std::nullopt : found->second;
}

// ---- the bridge contract ----------------------------------------------------------------

void ScriptedBridge::attachLumo(std::shared_ptr<LumoEventListener> listener) {
    {
        // Added before Record, so an event scripted on attachLumo already goes to this listener.
        // It stays added when the call is scripted to fail.
        const std::lock_guard guard(lock);
        listeners.push_back(std::move(listener));
    }
    Record("attachLumo");
}

void ScriptedBridge::initialize(const LumoActivity& given, const std::string& configJson) {
    {
        const std::lock_guard guard(lock);
        activity = given;
    }
    Record("initialize", {configJson});
}

// In this and the methods below, the text passed on is the key for SetBool, SetText, FailOn,
// SetHook and RaiseOn, so a script has to spell it in exactly the same way.
bool ScriptedBridge::installBuiltinUi() {
    return BoolAnswer("installBuiltinUi");
}
bool ScriptedBridge::isSignedIn() {
    return BoolAnswer("isSignedIn");
}
bool ScriptedBridge::canUsePayments() {
    return BoolAnswer("canUsePayments");
}
bool ScriptedBridge::checkpointCloudLocal() {
    return BoolAnswer("checkpointCloudLocal");
}
bool ScriptedBridge::signOut() {
    return BoolAnswer("signOut");
}
bool ScriptedBridge::signOutAndRestart() {
    return BoolAnswer("signOutAndRestart");
}
bool ScriptedBridge::restartApplication() {
    return BoolAnswer("restartApplication");
}
std::optional<std::string> ScriptedBridge::getUserId() {
    return TextAnswer("getUserId");
}
std::optional<std::string> ScriptedBridge::getDisplayName() {
    return TextAnswer("getDisplayName");
}
std::optional<std::string> ScriptedBridge::getCachedRemoteSnapshot() {
    return TextAnswer("getCachedRemoteSnapshot");
}
void ScriptedBridge::bootstrap() {
    Record("bootstrap");
}
void ScriptedBridge::loginInteractive() {
    Record("loginInteractive");
}
void ScriptedBridge::acceptLegalDocuments() {
    Record("acceptLegalDocuments");
}
void ScriptedBridge::flushTelemetry() {
    Record("flushTelemetry");
}
void ScriptedBridge::onHostResume() {
    Record("onHostResume");
}
void ScriptedBridge::onHostPause() {
    Record("onHostPause");
}
void ScriptedBridge::onHostStop() {
    Record("onHostStop");
}
void ScriptedBridge::onHostDestroy() {
    Record("onHostDestroy");
}
void ScriptedBridge::startPurchase(const std::string& productId) {
    Record("startPurchase", {productId});
}
void ScriptedBridge::registerConsumableProducts(const std::string& productsJson) {
    Record("registerConsumableProducts", {productsJson});
}
void ScriptedBridge::markCloudDirty(const std::string& reason) {
    Record("markCloudDirty", {reason});
}
void ScriptedBridge::saveCloudNow(const std::string& reason) {
    Record("saveCloudNow", {reason});
}
void ScriptedBridge::redeemCode(const std::string& code) {
    Record("redeemCode", {code});
}
void ScriptedBridge::redeliverOutstanding() {
    Record("redeliverOutstanding", {});
}
void ScriptedBridge::requestBootstrapExit(const std::string& reason) {
    Record("requestBootstrapExit", {reason});
}
std::optional<std::string> ScriptedBridge::getLocalizedProductPrice(const std::string& productId) {
    return TextAnswer("getLocalizedProductPrice", {productId});
}
bool ScriptedBridge::startConsumablePurchase(const std::string& productId,
                                             const std::string& clientPurchaseId) {
    return BoolAnswer("startConsumablePurchase", {productId, clientPurchaseId});
}
void ScriptedBridge::finishPurchase(const std::string& transactionKey, bool localHandled) {
    Record("finishPurchase", {transactionKey, localHandled ? "true" : "false"});
}
void ScriptedBridge::setSnapshotProvider(std::shared_ptr<LumoSnapshotProvider> provider) {
    {
        const std::lock_guard guard(lock);
        snapshotListener = std::move(provider);
    }
    Record("setSnapshotProvider");
}
void ScriptedBridge::trackEvent(const std::string& eventName, const std::string& propertiesJson) {
    Record("trackEvent", {eventName, propertiesJson});
}
void ScriptedBridge::requestStoreCatalog(const std::string& requestId,
                                         std::shared_ptr<LumoStoreCatalogCallback> callback) {
    // Here Record comes first, unlike in attachLumo: a scripted failure leaves no request behind,
    // and a hook does not find this one in CatalogRequests yet.
    Record("requestStoreCatalog", {requestId});
    const std::lock_guard guard(lock);
    catalogRequests.push_back(CatalogRequest{requestId, std::move(callback)});
}

// ---- install ----------------------------------------------------------------------------

struct ScriptedBridgeInstall::State {
    mutable std::mutex lock;
    std::vector<std::shared_ptr<ScriptedBridge>> created;
    std::function<void(ScriptedBridge&)> script;
    std::string failure;
};

ScriptedBridgeInstall::ScriptedBridgeInstall() : state(std::make_shared<State>()) {
    // The factory captures state and not this, so a copy of it that outlives the install object
    // still has valid data.
    BridgeRegistry::Register(OstrelSdkLumo::BridgeClass,
                             [state = state]() -> std::shared_ptr<OstrelSdkLumoBridge> {
                                 std::function<void(ScriptedBridge&)> script;
                                 {
                                     const std::lock_guard guard(state->lock);
                                     if (!state->failure.empty()) {
                                         throw std::runtime_error(state->failure);
                                     }
                                     script = state->script;
                                 }
                                 auto bridge = std::make_shared<ScriptedBridge>();
                                 if (script) {
                                     // Runs without the lock, so the script may call Last or
                                     // OnCreate. The new bridge is listed afterwards: Last still
                                     // gives the one before, and a script that throws leaves no
                                     // entry.
                                     script(*bridge);
                                 }
                                 const std::lock_guard guard(state->lock);
                                 state->created.push_back(bridge);
                                 return bridge;
                             });
}

ScriptedBridgeInstall::~ScriptedBridgeInstall() {
    BridgeRegistry::Unregister(OstrelSdkLumo::BridgeClass);
}

// Applies to bridges created from now on; those already made keep what the earlier script set.
void ScriptedBridgeInstall::OnCreate(std::function<void(ScriptedBridge&)> script) {
    const std::lock_guard guard(state->lock);
    state->script = std::move(script);
}

void ScriptedBridgeInstall::FailCreation(std::string message) {
    const std::lock_guard guard(state->lock);
    state->failure = std::move(message);
}

std::shared_ptr<ScriptedBridge> ScriptedBridgeInstall::Last() const {
    const std::lock_guard guard(state->lock);
    return state->created.empty() ? nullptr : state->created.back();
}

size_t ScriptedBridgeInstall::CreatedCount() const {
    const std::lock_guard guard(state->lock);
    return state->created.size();
}

}  // namespace OstrelSDK
