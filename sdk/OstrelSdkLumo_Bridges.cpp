// The snapshot and store catalog listeners of the facade.

#include <algorithm>
#include <cstdio>
#include <random>

#include "engine/Log.h"
#include "engine/UnicodeText.h"
#include "engine/UniqueId.h"
#include "sdk/LumoMainThreadDispatcher.h"
#include "sdk/OstrelSdkLumo.h"
#include "sdk/OstrelSdkLumo_local.h"
#include "sdk/OstrelSdkSnapshotProvider.h"
#include "sdk/SdkErrors.h"
#include "sdk/bridge/OstrelSdkLumoBridge.h"

namespace OstrelSDK {

namespace {

// Runs `work` on the main thread and waits; a time-out becomes `timeoutMessage`.
void RunOnMainThread(std::function<void()> work, const char* timeoutMessage) {
    // A false return becomes SdkTimeoutError; whatever TryEnqueueBlocking throws itself passes
    // through to the caller unchanged.
    if (!LumoMainThreadDispatcher::TryEnqueueBlocking(std::move(work),
                                                      LumoMainThreadDispatcher::SdkDispatchTimeoutMs())) {
        throw SdkTimeoutError(timeoutMessage);
    }
}


}  // namespace

// ---- snapshot ---------------------------------------------------------------------------
// Results live in shared slots: when the waiter gives up just as the work starts, the work
// still runs to the end and must not write into a finished call's stack.

std::string OstrelSdkLumo::SnapshotProxy::buildSnapshot() {
    // The work owns copies of the provider pointer and the slot and does not capture `this`, so it
    // stays valid even if it finishes after this call has thrown.
    auto result = std::make_shared<std::string>();
    RunOnMainThread([provider = _provider, result] { *result = provider->BuildSnapshot(); },
                    "Lumo main-thread snapshot build timed out.");
    // The slot is read only after the wait succeeded. A blank text becomes an exception, so the
    // caller can't mistake it for a real state.
    if (Lumo::UnicodeText::IsBlank(*result)) {
        throw InvalidOperationError("Snapshot provider returned an empty snapshot.");
    }
    return *result;
}

// `dataJson` is captured by value because the caller's string may be gone when work outlives a
// timed-out wait.
std::string OstrelSdkLumo::SnapshotProxy::migrateSnapshot(const std::string& dataJson) {
    auto result = std::make_shared<std::string>();
    RunOnMainThread(
        [provider = _provider, result, dataJson] { *result = provider->MigrateSnapshot(dataJson); },
        "Lumo main-thread snapshot migration timed out.");
    if (Lumo::UnicodeText::IsBlank(*result)) {
        throw InvalidOperationError("Snapshot migration returned an empty snapshot.");
    }
    return *result;
}

// Compare-and-swap on the whole local state. The comparison is exact text: if `expectedLocalJson`
// is {"a":1} and the provider now builds {"a":2}, or the same data with different spacing, nothing
// is applied and the result is false. A time-out throws instead, and does not prove that the state
// stayed unchanged, since work already started runs on.
bool OstrelSdkLumo::SnapshotProxy::tryApplySnapshot(const std::string& expectedLocalJson,
                                                    const std::string& dataJson) {
    auto applied = std::make_shared<bool>(false);
    RunOnMainThread(
        [provider = _provider, applied, expectedLocalJson, dataJson] {
            // One work item: nothing else runs on the main thread between the check and the apply.
            if (provider->BuildSnapshot() == expectedLocalJson) {
                // The flag is set after ApplySnapshot returns, so a throwing apply never counts as
                // applied.
                provider->ApplySnapshot(dataJson);
                *applied = true;
            }
        },
        "Lumo guarded snapshot apply timed out.");
    return *applied;
}

// Unconditional: unlike tryApplySnapshot, it replaces the local state without comparing it first.
void OstrelSdkLumo::SnapshotProxy::applySnapshot(const std::string& dataJson) {
    RunOnMainThread([provider = _provider, dataJson] { provider->ApplySnapshot(dataJson); },
                    "Lumo main-thread snapshot apply timed out.");
}

bool OstrelSdkLumo::SnapshotProxy::hasPersistableData(const std::string& dataJson) {
    auto result = std::make_shared<bool>(false);
    RunOnMainThread(
        [provider = _provider, result, dataJson] { *result = provider->HasPersistableData(dataJson); },
        "Lumo main-thread snapshot data check timed out.");
    return *result;
}

// Hands back the provider's merged text; this proxy does not apply it.
std::string OstrelSdkLumo::SnapshotProxy::mergeSnapshot(const std::string& remoteJson) {
    auto result = std::make_shared<std::string>();
    RunOnMainThread(
        [provider = _provider, result, remoteJson] { *result = provider->MergeSnapshot(remoteJson); },
        "Lumo main-thread snapshot merge timed out.");
    if (Lumo::UnicodeText::IsBlank(*result)) {
        throw InvalidOperationError("Snapshot merge returned an empty snapshot.");
    }
    return *result;
}

// ---- store catalog ----------------------------------------------------------------------

void OstrelSdkLumo::RequestStoreCatalog(std::function<void(const std::string&)> completed) {
    // The outer lambda borrows `completed` because it runs only during this call; the queued one
    // copies it because it runs later.
    const auto answerNotReady = [&completed] {
        LumoMainThreadDispatcher::Enqueue([completed] {
            if (completed) {
                completed(StoreCatalogNotReadyJson);
            }
        });
    };
    if (!_bridge) {
        answerNotReady();
        return;
    }
    // Listed before the bridge is called, because the answer may arrive while requestStoreCatalog
    // is still running and must find its entry to remove. `completed` is copied, not moved, as
    // answerNotReady may still need it.
    auto proxy = std::make_shared<StoreCatalogProxy>(Lumo::UniqueId::Hex32(), completed);
    {
        const std::lock_guard guard(StoreCatalogProxiesLock);
        StoreCatalogProxies.push_back(proxy);
    }
    try {
        _bridge->requestStoreCatalog(proxy->RequestId(), proxy);
    } catch (...) {
        {
            // Drops this request's entry by pointer comparison, so other outstanding requests stay
            // listed.
            const std::lock_guard guard(StoreCatalogProxiesLock);
            std::erase(StoreCatalogProxies, proxy);
        }
        Lumo::Log::Error("[OstrelSDK] requestStoreCatalog failed: " + ErrorMessage(std::current_exception()));
        answerNotReady();
    }
}

void OstrelSdkLumo::StoreCatalogProxy::onStoreCatalogResult(const std::string& requestId,
                                                            const std::string& resultJson) {
    // An answer carrying another id leaves this request outstanding.
    if (requestId != _requestId) {
        return;
    }
    // The list may hold the last reference to this proxy: keep it until the call ends.
    std::shared_ptr<StoreCatalogProxy> self;
    {
        // The lock covers only the list, so it is free again before the answer is queued.
        const std::lock_guard guard(StoreCatalogProxiesLock);
        const auto found = std::find_if(StoreCatalogProxies.begin(), StoreCatalogProxies.end(),
                                        [this](const auto& proxy) { return proxy.get() == this; });
        if (found != StoreCatalogProxies.end()) {
            self = std::move(*found);
            StoreCatalogProxies.erase(found);
        }
    }
    // An empty answer becomes an empty JSON object; other text is passed on without being checked.
    std::string result = resultJson.empty() ? std::string("{}") : resultJson;
    // The queued work carries its own copies of the callback and the text, since this proxy may be
    // destroyed as soon as `self` goes out of scope.
    LumoMainThreadDispatcher::Enqueue([completed = _completed, result = std::move(result)] {
        if (completed) {
            completed(result);
        }
    });
}

}  // namespace OstrelSDK
