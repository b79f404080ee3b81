// Hand-off costs of the main-thread dispatcher, measured from a device-side thread while a game
// thread runs frames on a headless engine.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include "engine/Testing.h"
#include "sdk/LumoMainThreadDispatcher.h"
#include "sdk/testing/SdkTestAccess.h"

using OstrelSDK::LumoMainThreadDispatcher;
using OstrelSDK::SdkTestAccess;

namespace {

// The game thread: owns the engine, is the recorded main thread, and steps frames either as
// fast as it can (framesPerSecond 0) or paced like a real game.
class FrameLoop {
public:
    explicit FrameLoop(int framesPerSecond) {
        SdkTestAccess::ResetDispatcher();
        thread = std::thread([this, framesPerSecond] { Run(framesPerSecond); });
        while (!ready.load()) {
            std::this_thread::yield();
        }
    }
    ~FrameLoop() {
        stop.store(true);
        thread.join();
        SdkTestAccess::ResetDispatcher();
    }

private:
    void Run(int framesPerSecond) {
        Lumo::HeadlessEngine host;
        LumoMainThreadDispatcher::InitializeOnMainThread();
        ready.store(true);
        const auto period = framesPerSecond > 0 ? std::chrono::nanoseconds(1000000000 / framesPerSecond)
                                                : std::chrono::nanoseconds(0);
        auto next = std::chrono::steady_clock::now();
        while (!stop.load()) {
            host.Step();
            if (framesPerSecond > 0) {
                next += period;
                std::this_thread::sleep_until(next);
            }
        }
    }

    std::atomic<bool> ready{false};
    std::atomic<bool> stop{false};
    std::thread thread;
};

using Clock = std::chrono::steady_clock;

// Paced frames: work arrives at any moment of a frame, so wait a random part of a frame first
// (not timed). Back to back, each hand-off would start right after a drain and always wait a
// whole frame.
void RandomPhase(int framesPerSecond, std::mt19937& random) {
    if (framesPerSecond > 0) {
        std::uniform_int_distribution<int> micros(0, 1000000 / framesPerSecond);
        std::this_thread::sleep_for(std::chrono::microseconds(micros(random)));
    }
}

// One item from this thread until it has run in the drain.
void BM_EnqueueToExecution(benchmark::State& state) {
    const int framesPerSecond = static_cast<int>(state.range(0));
    FrameLoop frames(framesPerSecond);
    std::mt19937 random(7);
    std::atomic<bool> ran{false};
    for (auto _ : state) {
        RandomPhase(framesPerSecond, random);
        ran.store(false);
        const auto start = Clock::now();
        LumoMainThreadDispatcher::Enqueue([&ran] { ran.store(true, std::memory_order_release); });
        while (!ran.load(std::memory_order_acquire)) {
            std::this_thread::yield();
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}
BENCHMARK(BM_EnqueueToExecution)
    ->ArgName("fps")
    ->Arg(0)
    ->Arg(60)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// Many items queued back to back, then waited for: the per-item cost of queue and drain.
void BM_EnqueueBurst(benchmark::State& state) {
    FrameLoop frames(0);
    const int64_t burst = state.range(0);
    std::atomic<int64_t> ran{0};
    for (auto _ : state) {
        ran.store(0);
        for (int64_t i = 0; i < burst; ++i) {
            LumoMainThreadDispatcher::Enqueue([&ran] { ran.fetch_add(1, std::memory_order_relaxed); });
        }
        while (ran.load(std::memory_order_relaxed) < burst) {
            std::this_thread::yield();
        }
    }
    state.SetItemsProcessed(state.iterations() * burst);
}
BENCHMARK(BM_EnqueueBurst)->Arg(1000)->UseRealTime()->Unit(benchmark::kMicrosecond);

// A blocking hand-off and its answer, as a snapshot call makes it.
void BM_TryEnqueueBlockingRoundTrip(benchmark::State& state) {
    const int framesPerSecond = static_cast<int>(state.range(0));
    FrameLoop frames(framesPerSecond);
    std::mt19937 random(11);
    int64_t timedOut = 0;
    for (auto _ : state) {
        RandomPhase(framesPerSecond, random);
        const auto start = Clock::now();
        if (!LumoMainThreadDispatcher::TryEnqueueBlocking(
                [] {}, LumoMainThreadDispatcher::MainThreadDispatchTimeoutMs)) {
            ++timedOut;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.counters["timedOut"] = static_cast<double>(timedOut);
}
BENCHMARK(BM_TryEnqueueBlockingRoundTrip)
    ->ArgName("fps")
    ->Arg(0)
    ->Arg(60)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// One idle frame with and without the dispatcher's driver: the price of an empty drain.
void BM_IdleFrame(benchmark::State& state) {
    SdkTestAccess::ResetDispatcher();
    {
        Lumo::HeadlessEngine host;
        if (state.range(0) != 0) {
            LumoMainThreadDispatcher::InitializeOnMainThread();
        }
        for (auto _ : state) {
            host.Step();
        }
    }
    SdkTestAccess::ResetDispatcher();
}
BENCHMARK(BM_IdleFrame)->ArgName("driver")->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
