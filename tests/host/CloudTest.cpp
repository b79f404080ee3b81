#include "HostFixture.h"
#include "engine/Paths.h"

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

// One slow case (the SDK's own 10 s time-out): with frames stopped, a snapshot call times out,
// the host can be torn down on the main thread meanwhile without joining the waiting thread,
// and the timed-out work is skipped, not run, when frames resume.
TEST_F(HostTest, SnapshotCallsTimeOutWhileFramesStopAndTheHostGoesWithoutJoiningThem) {
    StartReady(R"({"latencyMs":{"min":0,"max":0},"cloudRetryMs":60000})");
    Settle();
    const int buildsBefore = provider->builds;
    OstrelSdkLumo::SaveCloudNow("settlement");  // the cloud thread now waits for a frame
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    OstrelSdkLumo::OnHostDestroy();
    OstrelSdkLumo::ResetForColdStart();
    EXPECT_FALSE(log.Contains("timed out")) << "the teardown waited for the blocked call";

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!log.Contains("main-thread dispatch timed out") && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(log.Contains("main-thread dispatch timed out"));
    engine->Step(3);
    EXPECT_EQ(provider->builds, buildsBefore) << "timed-out work ran late";
    // Let the let-go thread see its failure and end before the fixture goes.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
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
