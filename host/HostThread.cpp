/*
 * Runs jobs on one background thread from a queue sorted by due time. Callers change the queue and
 * its flags under one lock and notify; Loop waits on the same condition variable, takes the
 * earliest due job and runs it with the lock released. The state is held by shared pointer in both
 * the object and the thread, so a detached thread can end after the object is gone. Shutdown is
 * Stop first, then Finish or LetGo.
 */
#include "host/HostThread.h"

#include <algorithm>
#include <vector>

#include "engine/Log.h"

namespace OstrelHost {

using Clock = std::chrono::steady_clock;

HostThread::HostThread(std::string threadName)
    : name(std::move(threadName)), state(std::make_shared<State>()) {
    thread = std::thread(&HostThread::Loop, state);
    // Kept as a copy because the std::thread has no id after a detach, and IsHostThread must still
    // answer.
    threadId = thread.get_id();
}

HostThread::~HostThread() {
    Stop();
    Finish();
}

void HostThread::Post(int64_t delayMs, Job job) {
    {
        const std::lock_guard guard(state->lock);
        if (state->stopping) {
            return;
        }
        // The due time is never earlier than that of the last Post, whatever its delay: after a
        // 200 ms job posted at 0, one posted at 50 with no delay is also due at 200 and runs
        // second.
        const Clock::time_point due =
            std::max(Clock::now() + std::chrono::milliseconds(delayMs), state->lastOrdered);
        state->lastOrdered = due;
        // upper_bound keeps equal times in posting order.
        state->jobs.emplace_hint(state->jobs.upper_bound(due), due, State::Entry{std::move(job), false});
        ++state->posted;
    }
    state->signal.notify_all();
}

void HostThread::PostTimer(int64_t delayMs, Job job) {
    {
        const std::lock_guard guard(state->lock);
        if (state->stopping || state->draining) {
            return;
        }
        // Neither reads nor moves lastOrdered, so a timer far ahead does not hold back later
        // posts.
        const Clock::time_point due = Clock::now() + std::chrono::milliseconds(delayMs);
        state->jobs.emplace_hint(state->jobs.upper_bound(due), due, State::Entry{std::move(job), true});
        ++state->posted;
    }
    state->signal.notify_all();
}

void HostThread::Hold(bool held) {
    {
        const std::lock_guard guard(state->lock);
        state->held = held;
    }
    state->signal.notify_all();
}

void HostThread::BeginDrain() {
    // Outlives the locked block, so the timers' captures are destroyed with the lock free; one
    // that called back into this object would otherwise deadlock.
    std::vector<Job> dropped;
    {
        const std::lock_guard guard(state->lock);
        state->draining = true;
        state->held = false;
        for (auto it = state->jobs.begin(); it != state->jobs.end();) {
            if (it->second.timer) {
                dropped.push_back(std::move(it->second.job));
                it = state->jobs.erase(it);
            } else {
                ++it;
            }
        }
    }
    state->signal.notify_all();
}

void HostThread::EndDrain() {
    {
        const std::lock_guard guard(state->lock);
        state->draining = false;
    }
    state->signal.notify_all();
}

void HostThread::Stop() {
    std::multimap<Clock::time_point, State::Entry> dropped;
    {
        const std::lock_guard guard(state->lock);
        state->stopping = true;
        dropped.swap(state->jobs);
    }
    state->signal.notify_all();
    // `dropped` goes here, outside the lock: a job's captures may be heavy.
}

// A second call, such as the destructor's after an explicit one, finds nothing joinable and
// returns.
void HostThread::Finish() {
    if (!thread.joinable()) {
        return;
    }
    bool waitingForMain = false;
    {
        const std::lock_guard guard(state->lock);
        waitingForMain = state->inMainThreadWait;
    }
    if (IsHostThread() || waitingForMain) {
        thread.detach();
    } else {
        thread.join();
    }
}

void HostThread::LetGo() {
    if (thread.joinable()) {
        thread.detach();
    }
}

// Takes the same lock as Stop, so either the stop is seen here and the call refused, or the flag
// is set in time for Finish to read after Stop.
bool HostThread::EnterMainThreadWait() {
    const std::lock_guard guard(state->lock);
    if (state->stopping) {
        return false;
    }
    state->inMainThreadWait = true;
    return true;
}

void HostThread::LeaveMainThreadWait() {
    const std::lock_guard guard(state->lock);
    state->inMainThreadWait = false;
}

// A held queue counts as idle even with due jobs in it, since nothing will run them until the
// release.
bool HostThread::Idle() const {
    const std::lock_guard guard(state->lock);
    const bool due = !state->jobs.empty() && state->jobs.begin()->first <= Clock::now();
    return !state->running && (!due || state->held || state->stopping);
}

bool HostThread::Empty() const {
    const std::lock_guard guard(state->lock);
    return !state->running && state->jobs.empty();
}

size_t HostThread::Queued() const {
    const std::lock_guard guard(state->lock);
    return state->jobs.size() + (state->running ? 1 : 0);
}

uint64_t HostThread::Posted() const {
    const std::lock_guard guard(state->lock);
    return state->posted;
}

void HostThread::WaitIdle(int64_t horizonMs) {
    std::unique_lock guard(state->lock);
    state->signal.wait(guard, [&] {
        if (state->stopping) {
            return !state->running;
        }
        const Clock::time_point horizon = Clock::now() + std::chrono::milliseconds(horizonMs);
        const bool dueSoon = !state->jobs.empty() && state->jobs.begin()->first <= horizon;
        return !state->running && (!dueSoon || state->held);
    });
}

void HostThread::Loop(std::shared_ptr<State> state) {
    std::unique_lock guard(state->lock);
    for (;;) {
        if (state->stopping) {
            state->signal.notify_all();
            return;
        }
        if (state->held || state->jobs.empty()) {
            state->signal.wait(guard);
            continue;
        }
        const auto first = state->jobs.begin();
        if (!state->draining && first->first > Clock::now()) {
            // A copy: a stop may clear the queue during the wait. Wakes early on a post, a hold or
            // a stop; WaitIdle callers are told by the notify.
            const Clock::time_point due = first->first;
            state->signal.notify_all();
            state->signal.wait_until(guard, due);
            continue;
        }
        // Taken out before unlocking, because a Stop during the job empties the queue and the
        // iterator would no longer be usable.
        Job job = std::move(first->second.job);
        state->jobs.erase(first);
        state->running = true;
        guard.unlock();
        try {
            job();
        } catch (const std::exception& e) {
            Lumo::Log::Error(std::string("[OstrelHost] host job failed: ") + e.what());
        } catch (...) {
            Lumo::Log::Error("[OstrelHost] host job failed");
        }
        // Destroys the captures before running is cleared and without the lock, so whoever sees
        // the thread idle knows they are gone.
        job = nullptr;
        guard.lock();
        state->running = false;
        state->signal.notify_all();
    }
}

}  // namespace OstrelHost
