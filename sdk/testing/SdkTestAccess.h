#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace OstrelSDK {

// Reaches the SDK's static state so that every test starts from a fresh process state.
// Tests and benchmarks only.
struct SdkTestAccess {
    // Forgets the main thread, the driver and all queued work, and restores the SDK's time-out.
    static void ResetDispatcher();
    // Shortens the SDK's own blocking time-out, so a test of it takes milliseconds.
    static void SetSdkDispatchTimeoutMs(int32_t milliseconds);
    static size_t QueuedWork();
    static bool DriverIsLive();
    // Cold start plus no handlers and no pending catalog requests.
    static void ResetFacade();
    static size_t HandlerCount();
    static size_t PendingStoreCatalogRequests();
    static bool IsInitialized();
};

}  // namespace OstrelSDK
