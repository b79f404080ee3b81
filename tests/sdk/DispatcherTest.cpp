/*
 * Exercises the main-thread work queue: work goes in from the test thread or from worker threads
 * and runs when a frame drains it, so the test body plays the part of the engine's main loop. Most
 * cases use a fixture that first makes the test thread the main thread; two smaller groups start
 * without that step or without an engine at all. By running or withholding frames, a test decides
 * whether blocked work runs, times out or is skipped. Outcomes are read from captured locals, the
 * engine log, stderr and the length of the queue.
 */
#include <atomic>
#include <chrono>
#include <future>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "SdkFixture.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "sdk/SdkErrors.h"

using OstrelSDK::LumoMainThreadDispatcher;
using OstrelSDK::SdkTestAccess;

namespace {

class DispatcherTest : public SdkTest {
protected:
    // The test thread takes the main-thread role here, so each body can act as the main thread. A
    // fatal failure in SetUp makes GoogleTest skip the body, so nothing runs against a dispatcher
    // that did not start.
    void SetUp() override { ASSERT_TRUE(LumoMainThreadDispatcher::InitializeOnMainThread()); }

    // Calls TryEnqueueBlocking from a thread of its own.
    std::future<bool> BlockFromWorker(LumoMainThreadDispatcher::WorkItem work, int32_t timeoutMs) {
        // std::launch::async forces a real thread. A deferred call would run inside get() on the
        // test thread, which is the main thread, and would take the inline path instead of the
        // waiting one. The lambda is mutable so that the captured work can be moved out, and an
        // exception from the call is stored in the future and rethrown by get().
        return std::async(std::launch::async, [work = std::move(work), timeoutMs]() mutable {
            return LumoMainThreadDispatcher::TryEnqueueBlocking(std::move(work), timeoutMs);
        });
    }
};

TEST_F(DispatcherTest, RunsWorkInOrderInTheNextDrainIncludingWorkQueuedByWork) {
    std::vector<std::string> ran;
    LumoMainThreadDispatcher::Enqueue([&] {
        ran.push_back("a");
        // Queued while the drain is running, so it lands behind b, which is already waiting: the
        // queue goes from a, b to b, a.child and then to a.child. Running it at once would give a,
        // a.child, b, and leaving it for the next frame would fail the check after the single
        // Frame() below.
        LumoMainThreadDispatcher::Enqueue([&] { ran.push_back("a.child"); });
    });
    LumoMainThreadDispatcher::Enqueue([&] { ran.push_back("b"); });
    EXPECT_TRUE(ran.empty()) << "Enqueue on the main thread must wait for the drain";

    Frame();
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "a.child"}));
    EXPECT_EQ(SdkTestAccess::QueuedWork(), 0u);
}

TEST_F(DispatcherTest, KeepsTheOrderOfEachProducerThread) {
    constexpr int PerThread = 2000;
    std::vector<std::pair<int, int>> ran;  // touched on the main thread only
    std::vector<std::thread> producers;
    for (int t = 0; t < 3; ++t) {
        producers.emplace_back([t, &ran] {
            for (int i = 0; i < PerThread; ++i) {
                LumoMainThreadDispatcher::Enqueue([t, i, &ran] { ran.emplace_back(t, i); });
            }
        });
    }
    // The main thread drains while the producers are still pushing, so queueing and draining
    // overlap. The limit of 60 seconds turns lost work into a failed size check instead of an
    // endless loop.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (ran.size() < 3u * PerThread && std::chrono::steady_clock::now() < deadline) {
        Frame();
        if (ran.size() < 3u * PerThread) {
            std::this_thread::yield();
        }
    }
    // Joining before any assertion matters: an ASSERT returns from the test, and destroying a
    // std::thread that is still joinable ends the program.
    for (auto& producer : producers) {
        producer.join();
    }
    // After the joins nothing more can be queued, so this frame picks up whatever arrived after
    // the last drain of the loop.
    Frame();
    ASSERT_EQ(ran.size(), 3u * PerThread) << "work was lost, or never drained";
    // next[t] is the index expected from thread t. Threads may interleave freely, so (0,0), (2,0),
    // (0,1) passes, but (0,1) ahead of (0,0) fails because next[0] is still 0. The same test
    // catches a repeated item, since its index is then behind the counter.
    std::vector<int> next(3, 0);
    for (const auto& [thread, index] : ran) {
        ASSERT_EQ(index, next[thread]) << "thread " << thread;
        ++next[thread];
    }
}

TEST_F(DispatcherTest, FailingWorkIsLoggedAndTheRestStillRuns) {
    bool after = false;
    // The throwing item is queued ahead of the other one, so `after` turns true only if the drain
    // catches errors item by item and carries on.
    LumoMainThreadDispatcher::Enqueue([] { throw std::runtime_error("jar dropped"); });
    LumoMainThreadDispatcher::Enqueue([&] { after = true; });
    Frame();
    EXPECT_TRUE(after);
    EXPECT_TRUE(log.Contains(Lumo::LogLevel::Error, "[OstrelSDK] dispatch error: jar dropped"));
}

TEST_F(DispatcherTest, BlockingOnTheMainThreadRunsInlineAndPassesErrorsUnchanged) {
    bool ran = false;
    // The time-out of 0 shows that no waiting is involved. No frame runs during the call, so on
    // this thread the work can only have run inline.
    EXPECT_TRUE(LumoMainThreadDispatcher::TryEnqueueBlocking([&] { ran = true; }, 0));
    EXPECT_TRUE(ran);
    EXPECT_EQ(SdkTestAccess::QueuedWork(), 0u);
    // The exception keeps its own type here, unlike the path from another thread, where the waiter
    // receives a DispatchError around it.
    EXPECT_THROW(LumoMainThreadDispatcher::TryEnqueueBlocking([] { throw std::out_of_range("own"); }, 0),
                 std::out_of_range);
    // An empty work item counts as done: the call returns true and throws nothing.
    EXPECT_TRUE(LumoMainThreadDispatcher::TryEnqueueBlocking(nullptr, 0));
}

TEST_F(DispatcherTest, BlockingFromAnotherThreadRunsOnTheMainThread) {
    std::atomic<int32_t> ranOn{0};
    auto result = BlockFromWorker([&] { ranOn = LumoMainThreadDispatcher::CurrentThreadId(); }, 10000);
    // The worker stays blocked until a frame runs its work, so frames have to go on while this
    // thread waits. A plain get() here would hold up the main thread until the worker's 10 s limit
    // had passed, and the answer would be false.
    EXPECT_TRUE(Await(result));
    EXPECT_EQ(ranOn.load(), LumoMainThreadDispatcher::CurrentThreadId());
}

TEST_F(DispatcherTest, ErrorOfBlockingWorkReachesTheWaiterWrapped) {
    auto result = BlockFromWorker([] { throw std::runtime_error("sticky floor"); }, 10000);
    try {
        Await(result);
        // FAIL() returns from the test, so it is reached only when no exception came out. An
        // exception of another type is not caught here and fails the test as well.
        FAIL() << "expected a dispatch error";
    } catch (const OstrelSDK::DispatchError& error) {
        EXPECT_STREQ(error.what(), "Lumo main-thread dispatch failed.");
        EXPECT_EQ(error.InnerMessage(), "sticky floor");
        // Inner() holds the original exception, so its type survives the wrapping and a caller can
        // rethrow it to tell causes apart.
        EXPECT_THROW(std::rethrow_exception(error.Inner()), std::runtime_error);
    }
    EXPECT_FALSE(log.Contains("dispatch error")) << "the waiter gets the error, the drain does not log it";
}

TEST_F(DispatcherTest, TimedOutRequestIsSkippedWhenFramesResume) {
    std::atomic<bool> ran{false};
    auto result = BlockFromWorker([&] { ran = true; }, 30);
    // get() blocks the test thread without running a frame, which is what a paused main loop looks
    // like to the waiter.
    EXPECT_FALSE(result.get()) << "no frames ran, so the wait must time out";
    EXPECT_TRUE(log.Contains(
        Lumo::LogLevel::Warning,
        "[OstrelSDK] main-thread dispatch timed out after 30ms (the engine main loop is probably "
        "paused); the queued work is discarded on resume"));
    // The entry may still be in the queue after the time-out. These frames must remove it without
    // calling it: `ran` shows that it was not called, the empty queue that it was not just left
    // behind. The work refers to locals of a caller that has moved on, so running it late would be
    // harmful in general.
    Frame(3);
    EXPECT_FALSE(ran.load());
    EXPECT_EQ(SdkTestAccess::QueuedWork(), 0u);
}

// The waiter's clock starts when it queues the work, so on a slow machine its time-out can pass
// before the frame that would start the work; such a try proves nothing, and the next one gives
// the waiter longer. Once started, the work holds the main thread until the waiter has given up.
TEST_F(DispatcherTest, WorkAlreadyStartedWhenTheWaiterGivesUpRunsToTheEnd) {
    for (const int32_t timeoutMs : {50, 250, 1000, 5000}) {
        std::atomic<bool> started{false};
        std::atomic<bool> waiterReturned{false};
        std::atomic<bool> finished{false};
        // Starts as true so that the false checked below must come from the call itself.
        std::atomic<bool> result{true};
        std::thread waiter([&] {
            result = LumoMainThreadDispatcher::TryEnqueueBlocking(
                [&] {
                    started = true;
                    // The work holds the main thread until the waiter has returned, so it is
                    // certain to be running when the time-out passes. This cannot lock up, because
                    // the waiter's clock runs out without any help from the main thread.
                    if (WaitFor([&] { return waiterReturned.load(); },
                                "the waiter gives up on started work")) {
                        finished = true;
                    }
                },
                timeoutMs);
            // Set only after the blocking call has returned. When the work sees it, the waiter has
            // given up while the work was still in progress.
            waiterReturned = true;
        });
        // The answer is kept and asserted after the join: an ASSERT at this point would leave the
        // test with `waiter` still joinable, which ends the program.
        const bool queued =
            WaitFor([] { return SdkTestAccess::QueuedWork() > 0; }, "the waiter queues its work");
        Frame();  // runs the work, which outlasts the waiter, or skips it when the waiter gave up first
        waiter.join();
        ASSERT_TRUE(queued);
        // The waiter gave up before the frame reached its work, for example when the 50 ms ran out
        // first. The call must still answer false, and the loop goes on with 250 ms.
        if (!started) {
            EXPECT_FALSE(result.load());
            continue;
        }
        EXPECT_FALSE(result.load()) << "the waiter gave up";
        EXPECT_TRUE(finished.load()) << "the started work ran to its end";
        EXPECT_TRUE(
            log.Contains(Lumo::LogLevel::Warning, "timed out after " + std::to_string(timeoutMs) + "ms"));
        EXPECT_EQ(SdkTestAccess::QueuedWork(), 0u);
        return;
    }
    FAIL() << "the work never started before its waiter gave up, even with 5 s to spare";
}

TEST_F(DispatcherTest, EnqueueBlockingReturnsOnceTheWorkHasRunOnTheMainThread) {
    bool inline_ = false;
    LumoMainThreadDispatcher::EnqueueBlocking([&] { inline_ = true; });
    EXPECT_TRUE(inline_) << "on the main thread the work runs at once";

    std::atomic<int32_t> ranOn{0};
    // The value is read on the worker right after the call returns. It equals the main thread's id
    // only if EnqueueBlocking really waited; an early return could still show 0.
    auto seenOnReturn = std::async(std::launch::async, [&ranOn] {
        LumoMainThreadDispatcher::EnqueueBlocking(
            [&ranOn] { ranOn = LumoMainThreadDispatcher::CurrentThreadId(); });
        return ranOn.load();
    });
    EXPECT_EQ(Await(seenOnReturn), LumoMainThreadDispatcher::CurrentThreadId());
}

TEST_F(DispatcherTest, EnqueueBlockingGivesUpAfterTheSdkTimeOutAndTheWorkNeverRuns) {
    EXPECT_EQ(LumoMainThreadDispatcher::SdkDispatchTimeoutMs(), 10000) << "the SDK's own limit";
    // Lowers the limit from 10000 to 40 ms so that the time-out can be reached without a
    // ten-second wait.
    SdkTestAccess::SetSdkDispatchTimeoutMs(40);
    std::atomic<bool> ran{false};
    auto returned = std::async(std::launch::async,
                               [&ran] { LumoMainThreadDispatcher::EnqueueBlocking([&ran] { ran = true; }); });
    returned.get();  // no frames run meanwhile: only the time-out lets it return
    EXPECT_TRUE(log.Contains(Lumo::LogLevel::Warning, "timed out after 40ms"));
    Frame(2);
    EXPECT_FALSE(ran.load());
    EXPECT_EQ(SdkTestAccess::QueuedWork(), 0u);
}

TEST_F(DispatcherTest, MinusOneWaitsWithoutALimit) {
    std::atomic<bool> ran{false};
    auto result = BlockFromWorker([&ran] { ran = true; }, -1);
    // Waiting for the entry to appear makes sure the 300 ms below measure a waiter that has queued
    // its work, not a thread that has yet to start.
    ASSERT_TRUE(WaitFor([] { return SdkTestAccess::QueuedWork() > 0; }, "the waiter queues its work"));
    // Well past a short limit the waiter has not given up; it only returns once the work ran.
    EXPECT_EQ(result.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    EXPECT_TRUE(Await(result));
    EXPECT_TRUE(ran.load());
    EXPECT_FALSE(log.Contains("timed out"));
}

TEST_F(DispatcherTest, ATimeOutBelowMinusOneIsRefusedAndNothingIsQueued) {
    // -1 is the lowest value with a meaning, so -2 is the first one refused, and the smallest
    // int32_t covers the far end of the range.
    for (const int32_t timeoutMs : {-2, -1000, std::numeric_limits<int32_t>::min()}) {
        std::atomic<bool> ran{false};
        auto result = BlockFromWorker([&ran] { ran = true; }, timeoutMs);
        EXPECT_THROW(result.get(), std::invalid_argument) << timeoutMs;
        // Checked before any frame runs, so a zero means that the call refused the time-out before
        // queueing, not that a drain removed the entry.
        EXPECT_EQ(SdkTestAccess::QueuedWork(), 0u) << timeoutMs;
        Frame();
        EXPECT_FALSE(ran.load()) << timeoutMs;
    }
}

TEST_F(DispatcherTest, WorkDoneBeforeTheWaitStartsIsSeenAtOnce) {
    // A long time-out must not be spent when the work is quick: done stays set.
    auto result = BlockFromWorker([] {}, LumoMainThreadDispatcher::MainThreadDispatchTimeoutMs);
    EXPECT_TRUE(Await(result));
}

TEST_F(DispatcherTest, DriverIsOnePersistentObjectThatSurvivesSceneLoads) {
    Lumo::SceneManager::Register("SdkTestScene", [] { Lumo::Object::Create("SceneThing"); });
    Lumo::Object* driver = Lumo::Object::Find("OstrelSdkDispatcher");
    ASSERT_NE(driver, nullptr);
    EXPECT_TRUE(driver->IsPersistent());
    EXPECT_TRUE(LumoMainThreadDispatcher::InitializeOnMainThread());
    // The driver is looked up by name and compared by address, so a replacement with the same name
    // would fail here.
    EXPECT_EQ(Lumo::Object::Find("OstrelSdkDispatcher"), driver) << "a second call must reuse the driver";

    ASSERT_TRUE(Lumo::SceneManager::LoadSceneNow("SdkTestScene"));
    Frame();
    bool ran = false;
    // Work that still runs after the load shows that the driver is not just present but still
    // drains the queue.
    LumoMainThreadDispatcher::Enqueue([&] { ran = true; });
    Frame();
    EXPECT_TRUE(ran);
    // The registry is shared state that outlives the test, so the scene is taken out again.
    Lumo::SceneManager::ClearRegistry();
}

TEST_F(DispatcherTest, LostDriverDropsWorkUntilTheNextInitialisation) {
    Lumo::Object::Destroy(Lumo::Object::Find("OstrelSdkDispatcher"));
    // Whether the driver is gone is asked only after a frame, so the test does not rely on Destroy
    // taking effect at once.
    Frame();
    EXPECT_FALSE(SdkTestAccess::DriverIsLive());

    bool dropped = false;
    testing::internal::CaptureStderr();
    LumoMainThreadDispatcher::Enqueue([&] { dropped = true; });
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[OstrelSDK] dispatcher is not initialized"),
              std::string::npos);
    bool inline_ = false;
    EXPECT_TRUE(LumoMainThreadDispatcher::TryEnqueueBlocking([&] { inline_ = true; }, 0));
    EXPECT_TRUE(inline_) << "the main thread stays recorded";
    // Without a driver the three entry points differ: Enqueue drops the work with a line on
    // stderr, blocking on the main thread still runs inline, and blocking from another thread
    // throws, because no drain would ever release the waiter.
    auto fromWorker = BlockFromWorker([] {}, 1000);
    EXPECT_THROW(fromWorker.get(), OstrelSDK::InvalidOperationError);

    ASSERT_TRUE(LumoMainThreadDispatcher::InitializeOnMainThread());
    bool ran = false;
    LumoMainThreadDispatcher::Enqueue([&] { ran = true; });
    Frame();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(dropped);
}

TEST_F(DispatcherTest, OtherThreadCannotBecomeTheMainThread) {
    std::thread other([] {
        EXPECT_FALSE(LumoMainThreadDispatcher::InitializeOnMainThread());
        // EnsureExists is tried from the wrong thread too, and neither call may move the
        // main-thread role. The checks after the join confirm that the role and the driver are
        // still as SetUp left them.
        LumoMainThreadDispatcher::EnsureExists();
        EXPECT_FALSE(LumoMainThreadDispatcher::IsMainThread());
    });
    other.join();
    EXPECT_TRUE(log.Contains(Lumo::LogLevel::Error,
                             "[OstrelSDK] dispatcher initialization requires Lumo main thread."));
    EXPECT_TRUE(LumoMainThreadDispatcher::IsMainThread());
    EXPECT_TRUE(SdkTestAccess::DriverIsLive());
}

// Before any initialisation: a fixture without the SetUp above.
class DispatcherBeforeInitTest : public SdkTest {};

TEST_F(DispatcherBeforeInitTest, WorkQueuedBeforeInitialisationIsDroppedForGood) {
    bool ran = false;
    testing::internal::CaptureStderr();
    LumoMainThreadDispatcher::Enqueue([&] { ran = true; });
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(
        err.find("[OstrelSDK] dispatcher is not initialized; initialize OstrelSdkLumo on Lumo main thread "
                 "before callbacks."),
        std::string::npos);
    EXPECT_FALSE(log.Contains("dispatcher is not initialized"))
        << "the line goes to stderr, not the engine log";

    // Initialising afterwards and running frames shows that the early work was not put aside for
    // later.
    ASSERT_TRUE(LumoMainThreadDispatcher::InitializeOnMainThread());
    Frame(2);
    EXPECT_FALSE(ran);
}

TEST_F(DispatcherBeforeInitTest, BlockingFromAnotherThreadFailsBeforeInitialisation) {
    auto result = std::async(std::launch::async,
                             [] { return LumoMainThreadDispatcher::TryEnqueueBlocking([] {}, 1000); });
    try {
        // The error must come as an exception. A false result would mean a time-out, which a
        // caller could not tell from a paused main loop.
        result.get();
        FAIL() << "expected an error";
    } catch (const OstrelSDK::InvalidOperationError& error) {
        EXPECT_STREQ(error.what(), "OstrelSDK dispatcher is not initialized on Lumo main thread.");
    }
}

TEST(DispatcherWithoutEngineTest, RefusesWithoutARunningEngine) {
    // A plain TEST has no fixture to start an engine or clean up. The dispatcher's state outlives
    // a single test, so it is reset before and after.
    SdkTestAccess::ResetDispatcher();
    EXPECT_FALSE(LumoMainThreadDispatcher::InitializeOnMainThread());
    SdkTestAccess::ResetDispatcher();
}

TEST(DispatcherWithoutEngineTest, AProbeWithoutAnEngineLeavesTheMainThreadUnclaimed) {
    SdkTestAccess::ResetDispatcher();
    // If this failed call recorded its thread as the main thread, the later initialisation on the
    // test thread would be refused.
    std::thread prober([] { EXPECT_FALSE(LumoMainThreadDispatcher::InitializeOnMainThread()); });
    prober.join();
    EXPECT_FALSE(LumoMainThreadDispatcher::IsMainThread());

    {
        // The engine lives only inside this block, so it is gone before the dispatcher is reset
        // below.
        Lumo::HeadlessEngine engine;
        EXPECT_TRUE(LumoMainThreadDispatcher::InitializeOnMainThread())
            << "the real main thread must not be refused after a probe";
        EXPECT_TRUE(LumoMainThreadDispatcher::IsMainThread());
    }
    SdkTestAccess::ResetDispatcher();
}

}  // namespace
