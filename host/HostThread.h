#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace OstrelHost {

// One thread of the host with a timed queue: jobs run when their delay is over, in due order
// (equal times keep posting order). Held, it runs nothing until released. Draining, it runs
// what is queued at once, delays ignored, and drops its timers. Stopped, it drops what is
// queued and ends after the job it is running.
class HostThread {
public:
    using Job = std::function<void()>;

    explicit HostThread(std::string name);
    ~HostThread();  // Stop and Finish
    HostThread(const HostThread&) = delete;
    HostThread& operator=(const HostThread&) = delete;

    // Never before the latest job posted without a delay: answers keep their order.
    void Post(int64_t delayMs, Job job);
    // Runs at its own time, not ordered behind later posts (timers).
    void PostTimer(int64_t delayMs, Job job);
    void Hold(bool held);
    // Before the host goes: releases a hold, drops the timers (and refuses new ones) and runs
    // every posted job, also those posted meanwhile, without waiting for their delays.
    void BeginDrain();
    // Back to timed running (a sign-out drains, then the host goes on).
    void EndDrain();
    void Stop();
    // After Stop: joins the thread, unless it is inside a MainThreadWait (it may be waiting for
    // the caller's own thread), in which case it is let go and ends on its own.
    void Finish();
    // After Stop: lets the thread end on its own without waiting for the job it runs.
    void LetGo();
    bool IsHostThread() const { return std::this_thread::get_id() == threadId; }

    // Marks a call that blocks on the main thread. False when the thread is stopping: the call
    // must not start.
    bool EnterMainThreadWait();
    void LeaveMainThreadWait();

    // Nothing due now and no job running.
    bool Idle() const;
    // Nothing queued at all and no job running.
    bool Empty() const;
    size_t Queued() const;
    // Jobs accepted so far: unchanged across two looks, nothing was posted in between.
    uint64_t Posted() const;
    // Blocks until nothing is queued before `horizonMs` from now and no job runs (tests).
    void WaitIdle(int64_t horizonMs = 0);

private:
    struct State {
        std::mutex lock;
        std::condition_variable signal;
        struct Entry {
            Job job;
            bool timer = false;
        };
        std::multimap<std::chrono::steady_clock::time_point, Entry> jobs;
        uint64_t posted = 0;
        bool draining = false;
        std::chrono::steady_clock::time_point lastOrdered{};
        bool stopping = false;
        bool held = false;
        bool running = false;
        bool inMainThreadWait = false;
    };
    static void Loop(std::shared_ptr<State> state);

    std::string name;
    std::shared_ptr<State> state;
    std::thread thread;
    std::thread::id threadId;
};

}  // namespace OstrelHost
