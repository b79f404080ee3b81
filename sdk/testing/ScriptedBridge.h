#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "sdk/bridge/OstrelSdkLumoBridge.h"

namespace OstrelSDK {

// A stand-in for the device-side half: records every call, answers queries as scripted, and
// talks back to the client from a worker thread of its own, as the real one does.
class ScriptedBridge final : public OstrelSdkLumoBridge {
public:
    struct Call {
        std::string method;
        std::vector<std::string> args;  // booleans as "true"/"false"
    };
    struct CatalogRequest {
        std::string requestId;
        std::shared_ptr<LumoStoreCatalogCallback> callback;
    };

    ScriptedBridge();
    ~ScriptedBridge() override;

    // ---- script (any thread) ----
    // Answer of a boolean method (default false).
    void SetBool(const std::string& method, bool answer);
    // Answer of a text method (default none).
    void SetText(const std::string& method, std::optional<std::string> answer);
    // The method throws std::runtime_error(message) from now on (after recording the call).
    void FailOn(const std::string& method, std::string message);
    void ClearFailure(const std::string& method);
    // Runs on the calling thread after each recorded call of `method` (one hook per method),
    // e.g. to raise an event built from the call's arguments.
    void SetHook(const std::string& method, std::function<void(ScriptedBridge&, const Call&)> hook);
    // Whenever `method` is called, the worker raises this event afterwards.
    void RaiseOn(const std::string& method, std::string event, std::string payloadJson);

    // ---- what the client did ----
    std::vector<Call> Calls() const;
    std::vector<std::string> CallNames() const;
    size_t CountOf(std::string_view method) const;
    void ClearCalls();
    std::shared_ptr<LumoEventListener> Listener() const;  // the latest attached
    size_t ListenerCount() const;
    std::shared_ptr<LumoSnapshotProvider> SnapshotListener() const;  // the latest set
    std::vector<CatalogRequest> CatalogRequests() const;
    std::optional<LumoActivity> Activity() const;

    // ---- talking back, from the worker thread ----
    // Sends the event through the latest attached listener.
    void RaiseEvent(std::string event, std::string payloadJson);
    // Answers a catalog request through its own callback, repeating `requestId` (or another id,
    // to play a confused device side).
    void AnswerStoreCatalog(const CatalogRequest& request, std::string resultJson);
    void AnswerStoreCatalog(const CatalogRequest& request, std::string requestId, std::string resultJson);
    // Runs `work` on the worker; the future carries its result or its error.
    template <class F>
    auto OnWorker(F work) -> std::future<decltype(work())> {
        using Result = decltype(work());
        auto task = std::make_shared<std::packaged_task<Result()>>(std::move(work));
        std::future<Result> future = task->get_future();
        Post([task] { (*task)(); });
        return future;
    }
    // Blocks until every job posted so far has run, at most `limit`; false when a job is still
    // stuck then.
    [[nodiscard]] bool WaitIdle(std::chrono::milliseconds limit = std::chrono::seconds(30));
    std::thread::id WorkerId() const { return worker.get_id(); }

    // ---- the bridge contract ----
    void attachLumo(std::shared_ptr<LumoEventListener> listener) override;
    void initialize(const LumoActivity& activity, const std::string& configJson) override;
    bool installBuiltinUi() override;
    bool isSignedIn() override;
    bool canUsePayments() override;
    bool checkpointCloudLocal() override;
    bool signOut() override;
    bool signOutAndRestart() override;
    bool restartApplication() override;
    std::optional<std::string> getUserId() override;
    std::optional<std::string> getDisplayName() override;
    std::optional<std::string> getCachedRemoteSnapshot() override;
    void bootstrap() override;
    void loginInteractive() override;
    void acceptLegalDocuments() override;
    void flushTelemetry() override;
    void onHostResume() override;
    void onHostPause() override;
    void onHostStop() override;
    void onHostDestroy() override;
    void startPurchase(const std::string& productId) override;
    void registerConsumableProducts(const std::string& productsJson) override;
    void markCloudDirty(const std::string& reason) override;
    void saveCloudNow(const std::string& reason) override;
    void redeemCode(const std::string& code) override;
    void redeliverOutstanding() override;
    void requestBootstrapExit(const std::string& reason) override;
    std::optional<std::string> getLocalizedProductPrice(const std::string& productId) override;
    bool startConsumablePurchase(const std::string& productId, const std::string& clientPurchaseId) override;
    void finishPurchase(const std::string& transactionKey, bool localHandled) override;
    void setSnapshotProvider(std::shared_ptr<LumoSnapshotProvider> provider) override;
    void trackEvent(const std::string& eventName, const std::string& propertiesJson) override;
    void requestStoreCatalog(const std::string& requestId,
                             std::shared_ptr<LumoStoreCatalogCallback> callback) override;

private:
    void Post(std::function<void()> job);
    void WorkerLoop();
    // Records the call, throws a scripted failure, queues scripted events.
    void Record(const char* method, std::vector<std::string> args = {});
    bool BoolAnswer(const char* method, std::vector<std::string> args = {});
    std::optional<std::string> TextAnswer(const char* method, std::vector<std::string> args = {});

    mutable std::mutex lock;
    std::vector<Call> calls;
    std::map<std::string, bool, std::less<>> bools;
    std::map<std::string, std::optional<std::string>, std::less<>> texts;
    std::map<std::string, std::string, std::less<>> failures;
    std::multimap<std::string, std::pair<std::string, std::string>, std::less<>> raiseOn;
    std::map<std::string, std::function<void(ScriptedBridge&, const Call&)>, std::less<>> hooks;
    std::vector<std::shared_ptr<LumoEventListener>> listeners;
    std::shared_ptr<LumoSnapshotProvider> snapshotListener;
    std::vector<CatalogRequest> catalogRequests;
    std::optional<LumoActivity> activity;

    std::mutex jobsLock;
    std::condition_variable jobsSignal;
    std::deque<std::function<void()>> jobs;
    size_t running = 0;
    bool stopping = false;
    std::thread worker;
};

// Registers ScriptedBridge under the facade's bridge class for its lifetime and keeps every
// bridge it made, so a test can script and inspect them.
class ScriptedBridgeInstall {
public:
    ScriptedBridgeInstall();
    ~ScriptedBridgeInstall();
    ScriptedBridgeInstall(const ScriptedBridgeInstall&) = delete;
    ScriptedBridgeInstall& operator=(const ScriptedBridgeInstall&) = delete;

    // Applied to each new bridge before the facade sees it.
    void OnCreate(std::function<void(ScriptedBridge&)> script);
    // Creation throws std::runtime_error(message) while set; empty restores creation.
    void FailCreation(std::string message);

    std::shared_ptr<ScriptedBridge> Last() const;
    size_t CreatedCount() const;

private:
    struct State;
    std::shared_ptr<State> state;
};

}  // namespace OstrelSDK
