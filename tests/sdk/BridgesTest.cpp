/*
 * Checks calls that cross between a device thread and the engine's main thread: snapshot calls
 * made by the device into a game's provider, and store catalog answers coming back to the game.
 * SetUp starts the SDK on a scripted bridge, registers a provider and takes the listener through
 * which the device side reaches it. Calls made with OnWorker return futures that need main-thread
 * frames to complete, so tests collect them with Await; the time-out test uses get() instead, so
 * that no frame runs. Tests of the state before initialization call ResetForColdStart first.
 */
#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include "SdkFixture.h"
#include "sdk/OstrelSdkSnapshotProvider.h"
#include "sdk/SdkErrors.h"

using OstrelSDK::LumoMainThreadDispatcher;
using OstrelSDK::OstrelSdkLumo;
using OstrelSDK::SdkTestAccess;

namespace {

// Local state is one text; records which thread ran each call.
class TextProvider : public OstrelSDK::OstrelSdkSnapshotProvider {
public:
    std::string state = R"({"coins":5})";
    // When not empty, BuildSnapshot throws an error with this text instead of returning the state.
    std::string failWith;
    // Stays 0 until BuildSnapshot runs, which the time-out test relies on. It is atomic because a
    // call on the wrong thread would write it while the test thread reads.
    std::atomic<int32_t> ranOn{0};
    std::atomic<int> applies{0};

    std::string BuildSnapshot() override {
        // Recorded before the possible throw, so a failed build leaves its thread id too.
        ranOn = LumoMainThreadDispatcher::CurrentThreadId();
        if (!failWith.empty()) {
            throw std::runtime_error(failWith);
        }
        return state;
    }
    void ApplySnapshot(const std::string& dataJson) override {
        state = dataJson;
        ++applies;
    }
};

class BridgesTest : public SdkTest {
protected:
    void SetUp() override {
        bridge = Start();
        provider = std::make_shared<TextProvider>();
        // This must follow Start(), because a provider set before initialization is forgotten and
        // the bridge would have no listener to hand out.
        OstrelSdkLumo::SetSnapshotProvider(provider);
        listener = bridge->SnapshotListener();
        // A fatal failure in SetUp makes the framework skip the test body, so the tests can use
        // listener unchecked.
        ASSERT_NE(listener, nullptr);
    }

    std::shared_ptr<OstrelSDK::ScriptedBridge> bridge;
    std::shared_ptr<TextProvider> provider;
    std::shared_ptr<OstrelSDK::LumoSnapshotProvider> listener;
};

TEST_F(BridgesTest, SnapshotCallsFromTheDeviceThreadRunOnTheMainThread) {
    // The lambda copies the shared pointer, so the listener lives as long as the worker's call
    // needs it.
    auto built = bridge->OnWorker([l = listener] { return l->buildSnapshot(); });
    EXPECT_EQ(Await(built), R"({"coins":5})");
    EXPECT_EQ(provider->ranOn.load(), LumoMainThreadDispatcher::CurrentThreadId());

    // TextProvider overrides only the build and apply calls, so the migrate, persistable and merge
    // results here come from the defaults behind the listener. The merge returns the local 5 and
    // drops the incoming 7.
    auto migrated = bridge->OnWorker([l = listener] { return l->migrateSnapshot(R"({"old":1})"); });
    EXPECT_EQ(Await(migrated), R"({"old":1})") << "the default migration keeps the snapshot";
    auto persistable = bridge->OnWorker([l = listener] { return l->hasPersistableData("{}"); });
    EXPECT_FALSE(Await(persistable));
    auto merged = bridge->OnWorker([l = listener] { return l->mergeSnapshot(R"({"coins":7})"); });
    EXPECT_EQ(Await(merged), R"({"coins":5})") << "a provider that cannot combine keeps its own state";
    auto applied = bridge->OnWorker([l = listener] { l->applySnapshot(R"({"coins":9})"); });
    // Waiting for the call to finish also makes it correct to read state on the next line, since
    // it is a plain string.
    Await(applied);
    EXPECT_EQ(provider->state, R"({"coins":9})");
}

// The first argument is the local text the caller believes is current, the second its replacement.
// With 5 stored, expecting 6 is refused and nothing is applied; expecting 5 succeeds and stores 1.
TEST_F(BridgesTest, GuardedApplyNeedsTheExactLocalText) {
    auto mismatch =
        bridge->OnWorker([l = listener] { return l->tryApplySnapshot(R"({"coins":6})", R"({"coins":1})"); });
    EXPECT_FALSE(Await(mismatch));
    EXPECT_EQ(provider->applies.load(), 0);
    auto match =
        bridge->OnWorker([l = listener] { return l->tryApplySnapshot(R"({"coins":5})", R"({"coins":1})"); });
    EXPECT_TRUE(Await(match));
    EXPECT_EQ(provider->state, R"({"coins":1})");
}

TEST_F(BridgesTest, BlankSnapshotsAndProviderErrorsFailTheDeviceCall) {
    // Blank by the same Unicode rule the progress store uses: U+00A0 and U+2003 are white space too.
    for (const char* blankText : {" \n\t", "\xc2\xa0\xe2\x80\x83", ""}) {
        provider->state = blankText;
        auto blank = bridge->OnWorker([l = listener] { return l->buildSnapshot(); });
        try {
            Await(blank);
            // ADD_FAILURE lets the loop go on to the other blank texts, where FAIL would leave the
            // test.
            ADD_FAILURE() << "accepted a blank snapshot";
        } catch (const std::exception& error) {
            EXPECT_STREQ(error.what(), "Snapshot provider returned an empty snapshot.");
        }
    }

    provider->failWith = "disk on fire";
    auto failing = bridge->OnWorker([l = listener] { return l->buildSnapshot(); });
    try {
        Await(failing);
        FAIL() << "expected an error";
    } catch (const OstrelSDK::DispatchError& error) {
        // An error that crosses threads arrives wrapped in DispatchError, with the provider's text
        // as its inner message.
        EXPECT_EQ(error.InnerMessage(), "disk on fire");
    }
    // On the main thread the provider's own error comes through.
    EXPECT_THROW(listener->buildSnapshot(), std::runtime_error);
    // EXPECT_THROW checks only the type, so a second call is needed to compare the message.
    try {
        listener->buildSnapshot();
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "disk on fire");
    }
}

TEST_F(BridgesTest, SnapshotCallWhileFramesAreStoppedTimesOutAndIsNotRunLater) {
    // The SDK's own limit, shortened so that the time-out is certain and quick.
    SdkTestAccess::SetSdkDispatchTimeoutMs(50);
    // The worker queues the build and waits up to 50 ms, while the main thread is blocked in get()
    // and cannot run it.
    auto built = bridge->OnWorker([l = listener] { return l->buildSnapshot(); });
    try {
        built.get();  // no frames run meanwhile
        FAIL() << "expected a time-out";
    } catch (const OstrelSDK::SdkTimeoutError& error) {
        EXPECT_STREQ(error.what(), "Lumo main-thread snapshot build timed out.");
    }
    EXPECT_TRUE(log.Contains(Lumo::LogLevel::Warning, "timed out after 50ms"));
    auto merged = bridge->OnWorker([l = listener] { return l->mergeSnapshot("{}"); });
    try {
        merged.get();
        FAIL() << "expected a time-out";
    } catch (const OstrelSDK::SdkTimeoutError& error) {
        EXPECT_STREQ(error.what(), "Lumo main-thread snapshot merge timed out.");
    }
    // These frames would run anything still queued. A ranOn of 0 shows that the abandoned build
    // was dropped.
    Frame(2);
    EXPECT_EQ(provider->ranOn.load(), 0) << "the provider must not run once its caller gave up";
}

// After the reset, setting a provider raises no error but never reaches the bridge, so the count
// stays at 1. A null provider is refused even in this state.
TEST_F(BridgesTest, SnapshotProviderBeforeInitializeIsForgotten) {
    OstrelSdkLumo::ResetForColdStart();
    OstrelSdkLumo::SetSnapshotProvider(std::make_shared<TextProvider>());
    EXPECT_THROW(OstrelSdkLumo::SetSnapshotProvider(nullptr), std::invalid_argument);
    EXPECT_EQ(bridge->CountOf("setSnapshotProvider"), 1u) << "only the call made in SetUp";
}

TEST_F(BridgesTest, CatalogWithoutBridgeAnswersNotReadyInTheNextDrain) {
    OstrelSdkLumo::ResetForColdStart();
    std::vector<std::string> answers;
    OstrelSdkLumo::RequestStoreCatalog([&](const std::string& text) { answers.push_back(text); });
    // The callback must not run inside the request itself; even an answer known at once waits for
    // the next frame.
    EXPECT_TRUE(answers.empty());
    Frame();
    EXPECT_EQ(
        answers,
        (std::vector<std::string>{
            R"({"httpStatus":0,"code":-1,"message":"sdk not initialized","data":{},"error_code":"SDK_NOT_READY"})"}));
}

TEST_F(BridgesTest, CatalogAnswersFindTheirOwnRequest) {
    std::vector<std::string> first, second;
    OstrelSdkLumo::RequestStoreCatalog([&](const std::string& text) { first.push_back(text); });
    OstrelSdkLumo::RequestStoreCatalog([&](const std::string& text) { second.push_back(text); });
    const auto requests = bridge->CatalogRequests();
    ASSERT_EQ(requests.size(), 2u);
    // A request id is 32 lowercase hexadecimal digits, different for each request.
    EXPECT_EQ(requests[0].requestId.size(), 32u);
    EXPECT_EQ(requests[0].requestId.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(requests[0].requestId, requests[1].requestId);
    EXPECT_EQ(SdkTestAccess::PendingStoreCatalogRequests(), 2u);

    bridge->AnswerStoreCatalog(requests[0], requests[1].requestId, R"({"code":0})");  // wrong id: ignored
    // Answered in reverse order, so the callbacks can be matched only by id. The mismatched answer
    // above must not use up the first request, which still gets its own answer next, with empty
    // text delivered as "{}".
    bridge->AnswerStoreCatalog(requests[1], R"({"code":2})");
    bridge->AnswerStoreCatalog(requests[0], "");
    // The answers come from the device thread. Without this wait, the frame could run before they
    // are queued and deliver nothing.
    ASSERT_TRUE(bridge->WaitIdle()) << "the device thread is stuck";
    Frame();
    EXPECT_EQ(first, (std::vector<std::string>{"{}"}));
    EXPECT_EQ(second, (std::vector<std::string>{R"({"code":2})"}));
    EXPECT_EQ(SdkTestAccess::PendingStoreCatalogRequests(), 0u);
}

TEST_F(BridgesTest, FailedCatalogRequestLeavesNothingPending) {
    bridge->FailOn("requestStoreCatalog", "no network stack");
    std::vector<std::string> answers;
    OstrelSdkLumo::RequestStoreCatalog([&](const std::string& text) { answers.push_back(text); });
    // The failed request is removed from the pending ones at once, yet its callback is still
    // answered only in the next frame.
    EXPECT_EQ(SdkTestAccess::PendingStoreCatalogRequests(), 0u);
    EXPECT_TRUE(
        log.Contains(Lumo::LogLevel::Error, "[OstrelSDK] requestStoreCatalog failed: no network stack"));
    EXPECT_TRUE(answers.empty());
    Frame();
    // ASSERT, because the next line indexes the first answer.
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], OstrelSdkLumo::StoreCatalogNotReadyJson);
}

}  // namespace
