/*
 * Hands callables from other threads to the engine's main thread through one queue.
 * InitializeOnMainThread claims the thread and finds or makes the driver component, whose Update
 * drains the queue; before that, Enqueue drops its work and TryEnqueueBlocking throws. Enqueue
 * returns at once, while the blocking form waits on a shared request that the queued wrapper
 * completes. Lock guards only the queue and is not held while work runs; the thread id and the
 * driver's liveness are atomics, so other threads can read them.
 */
#include "sdk/LumoMainThreadDispatcher.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "sdk/SdkErrors.h"

namespace OstrelSDK {

// Drains the queue from its per-frame hook. Lives on "OstrelSdkDispatcher", kept across scenes.
class LumoMainThreadDispatcher::DispatcherDriver : public Lumo::Component {
protected:
    void Update() override { LumoMainThreadDispatcher::Drain(); }
    void OnDestroy() override {
        // Only the recorded driver may clear the flag; the end of another one must not shut the
        // queue to new work.
        if (_driver.Get() == this) {
            _driverLive.store(false);
        }
    }
};

std::deque<LumoMainThreadDispatcher::WorkItem> LumoMainThreadDispatcher::Queue;
std::mutex LumoMainThreadDispatcher::Lock;
std::atomic<int32_t> LumoMainThreadDispatcher::_mainThreadId{-1};
Lumo::Weak<LumoMainThreadDispatcher::DispatcherDriver> LumoMainThreadDispatcher::_driver;
std::atomic<bool> LumoMainThreadDispatcher::_driverLive{false};
std::atomic<int32_t> LumoMainThreadDispatcher::_sdkDispatchTimeoutMs{MainThreadDispatchTimeoutMs};

namespace {

// Starts at 1, so an id does not meet the -1 that marks an unclaimed main thread.
std::atomic<int32_t> nextThreadId{1};

// One blocking hand-off, shared by the waiting thread and the queued wrapper.
struct BlockingRequest {
    std::atomic<int32_t> canceled{0};
    std::mutex doneLock;
    std::condition_variable doneSignal;
    bool done = false;
    LumoMainThreadDispatcher::WorkItem action;
    // Written before SetDone and read only after WaitDone has returned true, so doneLock orders
    // the two accesses.
    std::exception_ptr dispatchError;

    void SetDone() {
        {
            // Changed under the lock, so a waiter cannot find done false, miss the change and then
            // sleep through the notification.
            const std::lock_guard guard(doneLock);
            done = true;
        }
        doneSignal.notify_all();
    }

    // True once done; false when the time-out passed first.
    bool WaitDone(int32_t timeoutMilliseconds) {
        std::unique_lock guard(doneLock);
        if (timeoutMilliseconds < 0) {
            doneSignal.wait(guard, [this] { return done; });
            return true;
        }
        return doneSignal.wait_for(guard, std::chrono::milliseconds(timeoutMilliseconds),
                                   [this] { return done; });
    }
};

}  // namespace

int32_t LumoMainThreadDispatcher::CurrentThreadId() {
    thread_local const int32_t id = nextThreadId.fetch_add(1);
    return id;
}

bool LumoMainThreadDispatcher::IsMainThread() {
    const int32_t main = _mainThreadId.load();
    return main != -1 && main == CurrentThreadId();
}

// Asks the engine's own objects, so it belongs on the main thread; other threads go by
// _driverLive.
bool LumoMainThreadDispatcher::DriverIsLive() {
    DispatcherDriver* driver = _driver.Get();
    return driver && !driver->GetObject()->IsDestroyed();
}

bool LumoMainThreadDispatcher::InitializeOnMainThread() {
    const int32_t caller = CurrentThreadId();
    const int32_t main = _mainThreadId.load();
    if (main != -1 && main != caller) {
        return false;
    }
    if (!Lumo::Engine::Instance()) {
        // No engine, no frames: nothing could ever drain the queue. A thread that merely probed
        // must not keep the real main thread out later, so nothing is claimed.
        return false;
    }
    // Two threads may probe at once: only one claims, the other is refused.
    int32_t unclaimed = -1;
    // A failed exchange writes the current owner into unclaimed. When the owner calls again, the
    // exchange fails but unclaimed equals caller, so the call goes on.
    if (!_mainThreadId.compare_exchange_strong(unclaimed, caller) && unclaimed != caller) {
        return false;
    }
    if (DriverIsLive()) {
        return true;
    }
    DispatcherDriver* driver = nullptr;
    // An existing driver is adopted before a new one is made, so repeated initialisation does not
    // pile up driver objects.
    for (DispatcherDriver* found : Lumo::Object::FindObjectsOfType<DispatcherDriver>(true)) {
        driver = found;
        break;
    }
    if (!driver) {
        Lumo::Object* object = Lumo::Object::Create("OstrelSdkDispatcher");
        Lumo::Object::DontDestroyOnLoad(object);
        driver = object->AddComponent<DispatcherDriver>();
    }
    _driver = driver;
    // Raised last, because a thread that reads true takes it that the main thread is claimed and a
    // driver is in place.
    _driverLive.store(true);
    return true;
}

void LumoMainThreadDispatcher::EnsureExists() {
    if (!InitializeOnMainThread()) {
        Lumo::Log::Error("[OstrelSDK] dispatcher initialization requires Lumo main thread.");
    }
}

void LumoMainThreadDispatcher::Enqueue(WorkItem action) {
    if (!action) {
        return;
    }
    if (_driverLive.load() && _mainThreadId.load() != -1) {
        const std::lock_guard guard(Lock);
        Queue.push_back(std::move(action));
        return;
    }
    std::fputs(
        "[OstrelSDK] dispatcher is not initialized; initialize OstrelSdkLumo on Lumo main thread before "
        "callbacks.\n",
        stderr);
}

void LumoMainThreadDispatcher::EnqueueBlocking(WorkItem action) {
    (void)TryEnqueueBlocking(std::move(action), SdkDispatchTimeoutMs());
}

int32_t LumoMainThreadDispatcher::SdkDispatchTimeoutMs() {
    return _sdkDispatchTimeoutMs.load();
}

bool LumoMainThreadDispatcher::TryEnqueueBlocking(WorkItem action, int32_t timeoutMilliseconds) {
    if (!action) {
        return true;
    }
    // Waiting here would block the very thread that drains the queue. Work run in place also
    // throws its own exception to the caller, not a DispatchError.
    if (IsMainThread()) {
        action();
        return true;
    }
    if (!_driverLive.load() || _mainThreadId.load() == -1) {
        throw InvalidOperationError("OstrelSDK dispatcher is not initialized on Lumo main thread.");
    }
    if (timeoutMilliseconds < -1) {
        throw std::invalid_argument("time-out must be -1 (no limit) or at least 0 milliseconds");
    }

    // Shared ownership, because the wrapper can still sit in the queue after a timed-out waiter
    // has returned.
    auto request = std::make_shared<BlockingRequest>();
    request->action = std::move(action);
    {
        const std::lock_guard guard(Lock);
        Queue.push_back([request] {
            int32_t expected = 0;
            // A waiter that gave up has set canceled; its work must not run late.
            if (!request->canceled.compare_exchange_strong(expected, 0)) {
                request->SetDone();
                return;
            }
            try {
                request->action();
            } catch (...) {
                // Kept for the waiting thread. If it escaped, SetDone would be skipped and a
                // waiter without a limit would never wake.
                request->dispatchError = std::current_exception();
            }
            request->SetDone();
        });
    }

    if (!request->WaitDone(timeoutMilliseconds)) {
        request->canceled.exchange(1);
        Lumo::Log::Warning(
            "[OstrelSDK] main-thread dispatch timed out after " + std::to_string(timeoutMilliseconds) +
            "ms (the engine main loop is probably paused); the queued work is discarded on resume");
        return false;
    }
    if (request->dispatchError) {
        throw DispatchError("Lumo main-thread dispatch failed.", request->dispatchError);
    }
    return true;
}

void LumoMainThreadDispatcher::RunPending() {
    if (IsMainThread()) {
        Drain();
    }
}

void LumoMainThreadDispatcher::Drain() {
    for (;;) {
        WorkItem item;
        {
            // The lock is released before the item runs, so the item may itself call Enqueue;
            // std::mutex cannot be locked twice by one thread. What it adds is run in this same
            // drain.
            const std::lock_guard guard(Lock);
            if (Queue.empty()) {
                return;
            }
            item = std::move(Queue.front());
            Queue.pop_front();
        }
        // Caught per item, so one failure does not hold up the work queued behind it.
        try {
            item();
        } catch (...) {
            Lumo::Log::Error("[OstrelSDK] dispatch error: " + ErrorMessage(std::current_exception()));
        }
    }
}

}  // namespace OstrelSDK
