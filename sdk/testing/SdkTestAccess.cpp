/*
 * Gives tests direct access to the static state of the main-thread dispatcher and the SDK facade,
 * to reset it or read it, touching each shared container only under that container's own lock.
 */
#include "sdk/testing/SdkTestAccess.h"

#include <mutex>

#include "sdk/LumoMainThreadDispatcher.h"
#include "sdk/OstrelSdkLumo.h"
#include "sdk/OstrelSdkLumo_local.h"

namespace OstrelSDK {

void SdkTestAccess::ResetDispatcher() {
    {
        // Drops the queued work without running it. The lock covers the queue alone; the fields
        // below are reset one by one, so another thread could see a half-reset dispatcher.
        const std::lock_guard guard(LumoMainThreadDispatcher::Lock);
        LumoMainThreadDispatcher::Queue.clear();
    }
    LumoMainThreadDispatcher::_driverLive.store(false);
    LumoMainThreadDispatcher::_driver.Reset();
    LumoMainThreadDispatcher::_mainThreadId.store(-1);
    // Undoes SetSdkDispatchTimeoutMs, so a shortened time-out does not carry over into the next
    // test.
    LumoMainThreadDispatcher::_sdkDispatchTimeoutMs.store(
        LumoMainThreadDispatcher::MainThreadDispatchTimeoutMs);
}

void SdkTestAccess::SetSdkDispatchTimeoutMs(int32_t milliseconds) {
    LumoMainThreadDispatcher::_sdkDispatchTimeoutMs.store(milliseconds);
}

size_t SdkTestAccess::QueuedWork() {
    const std::lock_guard guard(LumoMainThreadDispatcher::Lock);
    return LumoMainThreadDispatcher::Queue.size();
}

bool SdkTestAccess::DriverIsLive() {
    return LumoMainThreadDispatcher::_driverLive.load();
}

void SdkTestAccess::ResetFacade() {
    OstrelSdkLumo::ResetForColdStart();
    {
        // The inner scope releases HandlersLock before StoreCatalogProxiesLock is taken, so this
        // function never holds both.
        const std::lock_guard guard(OstrelSdkLumo::HandlersLock);
        OstrelSdkLumo::Handlers.clear();
    }
    const std::lock_guard guard(OstrelSdkLumo::StoreCatalogProxiesLock);
    OstrelSdkLumo::StoreCatalogProxies.clear();
}

size_t SdkTestAccess::HandlerCount() {
    const std::lock_guard guard(OstrelSdkLumo::HandlersLock);
    return OstrelSdkLumo::Handlers.size();
}

size_t SdkTestAccess::PendingStoreCatalogRequests() {
    const std::lock_guard guard(OstrelSdkLumo::StoreCatalogProxiesLock);
    return OstrelSdkLumo::StoreCatalogProxies.size();
}

bool SdkTestAccess::IsInitialized() {
    return OstrelSdkLumo::_initialized;
}

}  // namespace OstrelSDK
