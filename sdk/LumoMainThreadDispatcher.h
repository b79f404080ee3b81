#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

#include "engine/Object.h"

namespace OstrelSDK {

// Carries work from the device side's threads to the engine's main thread. The first thread
// that initialises it becomes the main thread for the life of the process; a driver object
// drains the queue once per frame.
class LumoMainThreadDispatcher {
public:
    using WorkItem = std::function<void()>;

    static constexpr int32_t MainThreadDispatchTimeoutMs = 10000;

    // True when the caller is (now) the main thread and a driver exists; needs a running engine,
    // and without one claims nothing.
    static bool InitializeOnMainThread();
    // InitializeOnMainThread, logging when it is refused.
    static void EnsureExists();

    // Runs `action` in the next drain, also when called on the main thread. Dropped (with a line
    // on stderr) while there is no main thread or no live driver.
    static void Enqueue(WorkItem action);
    // TryEnqueueBlocking with the SDK's own time-out; the result is dropped.
    static void EnqueueBlocking(WorkItem action);
    // The SDK's own time-out for blocking work (EnqueueBlocking, the snapshot calls):
    // MainThreadDispatchTimeoutMs, which only tests shorten (SdkTestAccess).
    static int32_t SdkDispatchTimeoutMs();
    // On the main thread: runs `action` at once. Elsewhere: queues it and waits for it at most
    // `timeoutMilliseconds` (-1: no limit). False on time-out; the work is then skipped when it
    // comes up. Throws InvalidOperationError without a dispatcher, DispatchError when the work
    // threw on the main thread.
    static bool TryEnqueueBlocking(WorkItem action, int32_t timeoutMilliseconds);

    // On the main thread: runs the queued work now, as a frame would (for a caller that holds
    // the main thread while other threads wait for it, as the host does while it drains at
    // quit). Elsewhere: nothing.
    static void RunPending();

    // A small id per thread, given out on first use (1, 2, ...).
    static int32_t CurrentThreadId();
    static bool IsMainThread();

private:
    friend struct SdkTestAccess;
    class DispatcherDriver;

    static void Drain();
    static bool DriverIsLive();

    static std::deque<WorkItem> Queue;
    static std::mutex Lock;
    // Written on the main thread only, read by every thread: atomic so that the read is defined.
    static std::atomic<int32_t> _mainThreadId;
    static Lumo::Weak<DispatcherDriver> _driver;
    // Whether _driver is live, readable from any thread (the engine's liveness flag is not).
    static std::atomic<bool> _driverLive;
    static std::atomic<int32_t> _sdkDispatchTimeoutMs;
};

}  // namespace OstrelSDK
