#include <atomic>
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
    void SetUp() override { ASSERT_TRUE(LumoMainThreadDispatcher::InitializeOnMainThread()); }

    // Calls TryEnqueueBlocking from a thread of its own.
    std::future<bool> BlockFromWorker(LumoMainThreadDispatcher::WorkItem work, int32_t timeoutMs) {
        return std::async(std::launch::async, [work = std::move(work), timeoutMs]() mutable {
            return LumoMainThreadDispatcher::TryEnqueueBlocking(std::move(work), timeoutMs);
        });
    }
};

TEST_F(DispatcherTest, RunsWorkInOrderInTheNextDrainIncludingWorkQueuedByWork) {
    std::vector<std::string> ran;
    LumoMainThreadDispatcher::Enqueue([&] {
        ran.push_back("a");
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
    while (ran.size() < 3u * PerThread) {
        Frame();
        if (ran.size() < 3u * PerThread) {
            std::this_thread::yield();
        }
    }
    for (auto& producer : producers) {
        producer.join();
    }
    std::vector<int> next(3, 0);
    for (const auto& [thread, index] : ran) {
        ASSERT_EQ(index, next[thread]) << "thread " << thread;
        ++next[thread];
    }
}

TEST_F(DispatcherTest, FailingWorkIsLoggedAndTheRestStillRuns) {
    bool after = false;
    LumoMainThreadDispatcher::Enqueue([] { throw std::runtime_error("jar dropped"); });
    LumoMainThreadDispatcher::Enqueue([&] { after = true; });
    Frame();
    EXPECT_TRUE(after);
    EXPECT_TRUE(log.Contains(Lumo::LogLevel::Error, "[OstrelSDK] dispatch error: jar dropped"));
}

TEST_F(DispatcherTest, BlockingOnTheMainThreadRunsInlineAndPassesErrorsUnchanged) {
    bool ran = false;
    EXPECT_TRUE(LumoMainThreadDispatcher::TryEnqueueBlocking([&] { ran = true; }, 0));
    EXPECT_TRUE(ran);
    EXPECT_EQ(SdkTestAccess::QueuedWork(), 0u);
    EXPECT_THROW(LumoMainThreadDispatcher::TryEnqueueBlocking([] { throw std::out_of_range("own"); }, 0),
                 std::out_of_range);
    EXPECT_TRUE(LumoMainThreadDispatcher::TryEnqueueBlocking(nullptr, 0));
}

TEST_F(DispatcherTest, BlockingFromAnotherThreadRunsOnTheMainThread) {
    std::atomic<int32_t> ranOn{0};
    auto result = BlockFromWorker([&] { ranOn = LumoMainThreadDispatcher::CurrentThreadId(); }, 10000);
    EXPECT_TRUE(Await(result));
    EXPECT_EQ(ranOn.load(), LumoMainThreadDispatcher::CurrentThreadId());
}

TEST_F(DispatcherTest, ErrorOfBlockingWorkReachesTheWaiterWrapped) {
    auto result = BlockFromWorker([] { throw std::runtime_error("sticky floor"); }, 10000);
    try {
        Await(result);
        FAIL() << "expected a dispatch error";
    } catch (const OstrelSDK::DispatchError& error) {
        EXPECT_STREQ(error.what(), "Lumo main-thread dispatch failed.");
        EXPECT_EQ(error.InnerMessage(), "sticky floor");
        EXPECT_THROW(std::rethrow_exception(error.Inner()), std::runtime_error);
    }
    EXPECT_FALSE(log.Contains("dispatch error")) << "the waiter gets the error, the drain does not log it";
}

TEST_F(DispatcherTest, TimedOutRequestIsSkippedWhenFramesResume) {
    std::atomic<bool> ran{false};
    auto result = BlockFromWorker([&] { ran = true; }, 30);
    EXPECT_FALSE(result.get()) << "no frames ran, so the wait must time out";
    EXPECT_TRUE(log.Contains(
        Lumo::LogLevel::Warning,
        "[OstrelSDK] main-thread dispatch timed out after 30ms (the engine main loop is probably "
        "paused); the queued work is discarded on resume"));
    Frame(3);
    EXPECT_FALSE(ran.load());
    EXPECT_EQ(SdkTestAccess::QueuedWork(), 0u);
}

TEST_F(DispatcherTest, WorkAlreadyStartedWhenTheWaiterGivesUpRunsToTheEnd) {
    std::atomic<bool> started{false};
    std::atomic<bool> waiterReturned{false};
    std::atomic<bool> finished{false};
    std::thread waiter([&] {
        const bool result = LumoMainThreadDispatcher::TryEnqueueBlocking(
            [&] {
                started = true;
                // Hold the main thread until the waiter has given up on this very work.
                while (!waiterReturned) {
                    std::this_thread::yield();
                }
                finished = true;
            },
            250);
        EXPECT_FALSE(result);
        waiterReturned = true;
    });
    while (SdkTestAccess::QueuedWork() == 0) {
        std::this_thread::yield();
    }
    Frame();  // runs the work, which outlasts the waiter
    waiter.join();
    EXPECT_TRUE(started.load());
    EXPECT_TRUE(finished.load());
    EXPECT_TRUE(log.Contains(Lumo::LogLevel::Warning, "timed out after 250ms"));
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
    EXPECT_EQ(Lumo::Object::Find("OstrelSdkDispatcher"), driver) << "a second call must reuse the driver";

    ASSERT_TRUE(Lumo::SceneManager::LoadSceneNow("SdkTestScene"));
    Frame();
    bool ran = false;
    LumoMainThreadDispatcher::Enqueue([&] { ran = true; });
    Frame();
    EXPECT_TRUE(ran);
    Lumo::SceneManager::ClearRegistry();
}

TEST_F(DispatcherTest, LostDriverDropsWorkUntilTheNextInitialisation) {
    Lumo::Object::Destroy(Lumo::Object::Find("OstrelSdkDispatcher"));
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

    ASSERT_TRUE(LumoMainThreadDispatcher::InitializeOnMainThread());
    Frame(2);
    EXPECT_FALSE(ran);
}

TEST_F(DispatcherBeforeInitTest, BlockingFromAnotherThreadFailsBeforeInitialisation) {
    auto result = std::async(std::launch::async,
                             [] { return LumoMainThreadDispatcher::TryEnqueueBlocking([] {}, 1000); });
    try {
        result.get();
        FAIL() << "expected an error";
    } catch (const OstrelSDK::InvalidOperationError& error) {
        EXPECT_STREQ(error.what(), "OstrelSDK dispatcher is not initialized on Lumo main thread.");
    }
}

TEST(DispatcherWithoutEngineTest, RefusesWithoutARunningEngine) {
    SdkTestAccess::ResetDispatcher();
    EXPECT_FALSE(LumoMainThreadDispatcher::InitializeOnMainThread());
    SdkTestAccess::ResetDispatcher();
}

}  // namespace
