#include "HostFixture.h"
#include "engine/Paths.h"

#include <functional>
#include <utility>

using OstrelSDK::JsonNode;
using OstrelSDK::OstrelSdkLumo;

namespace {

constexpr const char* Progress = R"({"played":true,"coins":750})";

}  // namespace

TEST_F(HostTest, ASecondDeviceRestoresTheCloudCopyBeforeTheGameIsEntered) {
    StartReady();
    provider->state = Progress;
    OstrelSdkLumo::SaveCloudNow("settlement");
    ASSERT_TRUE(PumpUntilEvent("CloudSyncStateChanged"));
    EXPECT_EQ(Last("CloudSyncStateChanged").at("revision"), 1);
    const std::string id = OstrelSdkLumo::GetUserId();

    // Same player, same server, another data directory.
    ColdRestart();
    Lumo::Paths::SetPersistentDataPath(device.path / "second");
    provider = std::make_shared<MemoryProvider>();
    StartReady();
    EXPECT_EQ(OstrelSdkLumo::GetUserId(), id);
    EXPECT_EQ(provider->state, Progress) << "restored before BootstrapReady";
    EXPECT_EQ(provider->applies, 1);
    EXPECT_EQ(OstrelSdkLumo::GetCachedRemoteSnapshot(), Progress);
}

TEST_F(HostTest, LocalProgressIsNeverReplacedAndEmptySnapshotsNeverUploaded) {
    StartReady();
    provider->state = Progress;
    OstrelSdkLumo::MarkCloudDirty("gameplay");
    OstrelSdkLumo::MarkCloudDirty("gameplay");
    ASSERT_TRUE(PumpUntilEvent("CloudSyncStateChanged"));
    auto store = Host()->Store();
    const std::string id = OstrelSdkLumo::GetUserId();

    for (const char* nothing : {"{}", R"({"played":false,"coins":0})", "  ", "not json"}) {
        provider->state = nothing;
        OstrelSdkLumo::SaveCloudNow("settlement");
        Settle();
    }
    ASSERT_EQ(store->Snapshots(id).size(), 1u);
    EXPECT_EQ(store->LatestSnapshot(id)->snapshot, Progress);

    // A device with progress of its own keeps it at the next start.
    const std::string local = R"({"played":true,"coins":1})";
    provider->state = local;
    ColdRestart();
    StartReady();
    EXPECT_EQ(provider->state, local);
    EXPECT_EQ(provider->applies, 0);
}

// Combines by summing the coins of both copies and remembers what it was given; `onBuild` runs
// inside a snapshot build (another device storing meanwhile).
class MergingProvider : public MemoryProvider {
public:
    std::vector<std::string> merged;
    std::function<void()> onBuild;
    std::string BuildSnapshot() override {
        if (onBuild) {
            std::exchange(onBuild, nullptr)();
        }
        return MemoryProvider::BuildSnapshot();
    }
    std::string MergeSnapshot(const std::string& remoteJson) override {
        merged.push_back(remoteJson);
        const auto coins = [](const std::string& text) {
            const OstrelSDK::JsonValue value = JsonNode::ParseStrict(text);
            return static_cast<int>(JsonNode::Number(JsonNode::Member(&value, "coins")));
        };
        state = R"({"played":true,"coins":)" + std::to_string(coins(state) + coins(remoteJson)) + "}";
        return state;
    }
};

TEST_F(HostTest, ACopyStoredByAnotherDeviceIsMergedAtStartAndDuringAnUpload) {
    auto merging = std::make_shared<MergingProvider>();
    provider = merging;
    StartReady();
    merging->state = R"({"played":true,"coins":100})";
    OstrelSdkLumo::SaveCloudNow("settlement");
    ASSERT_TRUE(PumpUntilEvent("CloudSyncStateChanged"));
    Settle();
    const std::string id = OstrelSdkLumo::GetUserId();
    const auto store = Host()->Store();

    // The device's own revision is not merged again at the next start; another device's is,
    // before the game is entered, and the combination goes up.
    ColdRestart();
    StartReady();
    Settle();
    EXPECT_TRUE(merging->merged.empty());
    store->StoreSnapshot(id, R"({"played":true,"coins":20})", 1);
    ColdRestart();
    StartReady();
    ASSERT_EQ(merging->merged, std::vector<std::string>{R"({"played":true,"coins":20})"});
    EXPECT_EQ(merging->applies, 0) << "merged, not restored";
    ASSERT_TRUE(PumpUntil([&] { return store->LatestSnapshot(id)->revision == 3; }));
    EXPECT_EQ(store->LatestSnapshot(id)->snapshot, R"({"played":true,"coins":120})");

    // Another device stores between this one's look at the cloud and its store: the newer copy
    // is merged and the upload goes over it.
    merging->state = R"({"played":true,"coins":121})";
    merging->onBuild = [&] { store->StoreSnapshot(id, R"({"played":true,"coins":5})", 2); };
    OstrelSdkLumo::SaveCloudNow("settlement");
    ASSERT_TRUE(PumpUntil([&] { return store->LatestSnapshot(id)->revision == 5; }));
    EXPECT_EQ(merging->merged.back(), R"({"played":true,"coins":5})");
    EXPECT_EQ(store->LatestSnapshot(id)->snapshot, R"({"played":true,"coins":126})");
    EXPECT_TRUE(log.Contains("came in during the upload"));
}

TEST_F(HostTest, CheckpointKeepsTheCloudCopyOnTheDeviceAndUploads) {
    EXPECT_FALSE(OstrelSdkLumo::CheckpointCloudLocal()) << "no bridge";
    StartReady();
    provider->state = Progress;
    const int builds = provider->builds;
    EXPECT_TRUE(OstrelSdkLumo::CheckpointCloudLocal());
    EXPECT_EQ(provider->builds, builds) << "no snapshot call inside the caller's call";
    EXPECT_TRUE(std::filesystem::exists(Lumo::Paths::PersistentDataPath() /
                                        OstrelHost::LocalHostBridge::CheckpointFileName));
    ASSERT_TRUE(PumpUntilEvent("CloudSyncStateChanged"));
    EXPECT_EQ(OstrelSdkLumo::GetCachedRemoteSnapshot(), Progress);
}

// With frames stopped, a snapshot call times out and the timed-out work is skipped, not run,
// when frames resume. A call still waiting when the host goes on the main thread is answered by
// the teardown itself, which drains the host: the upload completes. The SDK's time-out is
// shortened for the test; each step waits for the other side to have got there, so a slow
// machine only makes it slower.
TEST_F(HostTest, SnapshotCallsTimeOutWhileFramesStopAndTheTeardownAnswersTheWaitingOne) {
    StartReady(R"({"latencyMs":{"min":0,"max":0},"cloudRetryMs":60000})");
    Settle();
    OstrelSDK::SdkTestAccess::SetSdkDispatchTimeoutMs(300);
    const int buildsBefore = provider->builds;
    const auto waitFor = [](const auto& done, const char* what) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done() ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "no " << what;
    };
    OstrelSdkLumo::SaveCloudNow("settlement");
    ASSERT_TRUE(waitFor([] { return OstrelSDK::SdkTestAccess::QueuedWork() > 0; }, "snapshot call queued"));
    ASSERT_TRUE(waitFor([this] { return log.Contains("main-thread dispatch timed out"); }, "time-out"));
    ASSERT_TRUE(waitFor([this] { return log.Contains("trying again later"); }, "report of the failed call"));
    engine->Step(3);
    EXPECT_EQ(provider->builds, buildsBefore) << "timed-out work ran late";

    OstrelSDK::SdkTestAccess::SetSdkDispatchTimeoutMs(30000);
    provider->state = R"({"played":true,"coins":7})";
    OstrelSdkLumo::SaveCloudNow("settlement");
    ASSERT_TRUE(waitFor([] { return OstrelSDK::SdkTestAccess::QueuedWork() > 0; }, "second call queued"));
    const auto store = Host()->Store();
    const std::string account = OstrelSdkLumo::GetUserId();
    OstrelSdkLumo::OnHostDestroy();
    EXPECT_GT(provider->builds, buildsBefore) << "the waiting call was answered";
    ASSERT_TRUE(store->LatestSnapshot(account));
    EXPECT_EQ(store->LatestSnapshot(account)->snapshot, provider->state);
    EXPECT_FALSE(log.Contains("could not finish"));
}

TEST_F(HostTest, ABurstOfDirtyMarksIsOneUpload) {
    StartReady(R"({"latencyMs":{"min":0,"max":0},"cloudUploadDelayMs":300})");
    Settle();
    provider->state = Progress;
    const int builds = provider->builds;
    for (int i = 0; i < 5; ++i) {
        OstrelSdkLumo::MarkCloudDirty("gameplay");
    }
    ASSERT_TRUE(PumpUntilEvent("CloudSyncStateChanged"));
    Settle();
    EXPECT_EQ(provider->builds, builds + 1);
    EXPECT_EQ(Host()->Store()->Snapshots(OstrelSdkLumo::GetUserId()).size(), 1u);
}
