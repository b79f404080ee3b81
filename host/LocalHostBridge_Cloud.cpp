#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/Log.h"
#include "engine/UnicodeText.h"
#include "host/LocalHost_local.h"

namespace OstrelHost {

namespace {

// The game's snapshot is outside input: only a JSON object is kept.
bool IsSnapshotObject(const std::string& text) {
    try {
        return JsonNode::ParseStrict(text, true).is_object();
    } catch (const std::exception&) {
        return false;
    }
}

bool IsEmptySnapshot(const std::string& text) {
    return Lumo::UnicodeText::IsBlank(text) || text == "{}";
}

}  // namespace

bool LocalHostBridge::Core::CallProvider(const char* what,
                                         const std::function<void(OstrelSDK::LumoSnapshotProvider&)>& call) {
    std::shared_ptr<OstrelSDK::LumoSnapshotProvider> target;
    {
        const std::lock_guard guard(lock);
        target = provider;
    }
    if (!target) {
        return false;
    }
    // The call may wait up to 10 s for the main thread; while it does, the host's shutdown lets
    // this thread go instead of joining it.
    if (!cloud->EnterMainThreadWait()) {
        return false;
    }
    bool ok = true;
    try {
        call(*target);
    } catch (const std::exception& e) {
        Lumo::Log::Warning(std::string("[OstrelHost] cloud ") + what + " failed: " + e.what() +
                           "; trying again later");
        ok = false;
    }
    cloud->LeaveMainThreadWait();
    return ok;
}

void LocalHostBridge::Core::ScheduleUpload(int64_t delayMs, const std::string& reason) {
    {
        const std::lock_guard guard(lock);
        if (uploadScheduled || !cloud) {
            return;
        }
        uploadScheduled = true;
    }
    cloud->PostTimer(delayMs, [self = shared_from_this(), reason] {
        {
            const std::lock_guard guard(self->lock);
            self->uploadScheduled = false;
        }
        self->Upload(reason);
    });
}

void LocalHostBridge::Core::Upload(const std::string& reason) {
    try {
        UploadOnce(reason);
    } catch (const std::exception& e) {
        // The copy on the device is whole; the upload is tried again later.
        Lumo::Log::Error(std::string("[OstrelHost] cloud upload failed: ") + e.what());
        worker->Post(0, [self = shared_from_this(), reason] {
            self->Emit(Events::CloudSyncStateChanged, JsonValue::object({{Members::State, OstrelSDK::SdkStates::UploadFailed}, {Members::Reason, reason}}));
        });
        ScheduleUpload(config.cloudRetryMs, reason);
    }
}

void LocalHostBridge::Core::UploadOnce(const std::string& reason) {
    if (Fault(config.cloudUploadNetworkErrorRate)) {
        throw std::runtime_error("fault: the upload was lost on the way");
    }
    const std::optional<ServerStore::Account> current = SignedInAccount();
    if (!current) {
        return;
    }
    std::string snapshot;
    if (!CallProvider("upload", [&](OstrelSDK::LumoSnapshotProvider& p) { snapshot = p.buildSnapshot(); })) {
        ScheduleUpload(config.cloudRetryMs, reason);
        return;
    }
    if (IsEmptySnapshot(snapshot)) {
        // The game's placeholder while its local store is unusable: never a backup.
        return;
    }
    if (!IsSnapshotObject(snapshot)) {
        Lumo::Log::Error("[OstrelHost] cloud upload refused: the game's snapshot is not a JSON object");
        return;
    }
    bool hasProgress = false;
    if (!CallProvider("upload check", [&](OstrelSDK::LumoSnapshotProvider& p) {
            hasProgress = p.hasPersistableData(snapshot);
        })) {
        ScheduleUpload(config.cloudRetryMs, reason);
        return;
    }
    if (!hasProgress) {
        // A snapshot without progress never replaces a cloud copy that has some.
        if (const auto latest = store->LatestSnapshot(current->id)) {
            bool cloudHasProgress = false;
            if (!CallProvider("upload check", [&](OstrelSDK::LumoSnapshotProvider& p) {
                    cloudHasProgress = p.hasPersistableData(latest->snapshot);
                })) {
                // An unreadable cloud copy is kept rather than overwritten on a guess.
                return;
            }
            if (cloudHasProgress) {
                Lumo::Log::Info(
                    "[OstrelHost] cloud upload skipped: the cloud copy has progress, this one has none");
                return;
            }
        }
    }
    const std::optional<int64_t> revision = store->StoreSnapshot(current->id, snapshot, NowMs());
    {
        const std::lock_guard guard(lock);
        cachedRemote = snapshot;
    }
    worker->Post(0, [self = shared_from_this(), revision, reason] {
        JsonValue payload =
            JsonValue::object({{Members::State, revision ? OstrelSDK::SdkStates::Uploaded : OstrelSDK::SdkStates::Unchanged}, {Members::Reason, reason}});
        if (revision) {
            payload[Members::Revision] = *revision;
        }
        self->Emit(Events::CloudSyncStateChanged, std::move(payload));
    });
}

bool LocalHostBridge::Core::RestoreIfEmpty() {
    const std::optional<ServerStore::Account> current = SignedInAccount();
    if (!current) {
        return false;
    }
    const std::optional<ServerStore::CloudSnapshot> latest = store->LatestSnapshot(current->id);
    std::string local;
    if (!CallProvider("restore", [&](OstrelSDK::LumoSnapshotProvider& p) { local = p.buildSnapshot(); })) {
        return false;
    }
    bool localHasProgress = false;
    if (!IsEmptySnapshot(local) && !CallProvider("restore check", [&](OstrelSDK::LumoSnapshotProvider& p) {
            localHasProgress = p.hasPersistableData(local);
        })) {
        return false;
    }
    if (localHasProgress) {
        return true;  // the device's progress stands; it goes up with the next upload
    }
    if (!latest) {
        return true;
    }
    bool cloudHasProgress = false;
    std::string migrated;
    if (!CallProvider("restore check", [&](OstrelSDK::LumoSnapshotProvider& p) {
            cloudHasProgress = p.hasPersistableData(latest->snapshot);
            if (cloudHasProgress) {
                migrated = p.migrateSnapshot(latest->snapshot);
            }
        })) {
        return false;
    }
    if (!cloudHasProgress) {
        return true;
    }
    bool applied = false;
    if (!CallProvider("restore", [&](OstrelSDK::LumoSnapshotProvider& p) {
            applied = p.tryApplySnapshot(local, migrated);
        })) {
        return false;
    }
    if (!applied) {
        Lumo::Log::Info("[OstrelHost] cloud restore skipped: local progress changed meanwhile");
        return false;
    }
    Lumo::Log::Info("[OstrelHost] restored cloud revision " + std::to_string(latest->revision));
    worker->Post(0, [self = shared_from_this(), revision = latest->revision] {
        self->Emit(Events::CloudSyncStateChanged,
                   JsonValue::object({{Members::State, OstrelSDK::SdkStates::Restored}, {Members::Revision, revision}}));
    });
    return true;
}

void LocalHostBridge::Core::WatchForRestore() {
    // While the game waits for a restore its snapshot is {}; look again now and then.
    if (!SignedInAccount()) {
        return;
    }
    std::string local;
    const bool read =
        CallProvider("restore", [&](OstrelSDK::LumoSnapshotProvider& p) { local = p.buildSnapshot(); });
    if (read && !IsEmptySnapshot(local)) {
        return;  // the game has its progress
    }
    if (read) {
        RestoreIfEmpty();
    }
    cloud->PostTimer(config.cloudRetryMs, [self = shared_from_this()] { self->WatchForRestore(); });
}

void LocalHostBridge::markCloudDirty(const std::string& reason) {
    core->ScheduleUpload(core->config.cloudUploadDelayMs, reason);
}

void LocalHostBridge::saveCloudNow(const std::string& reason) {
    if (core->cloud) {
        core->cloud->Post(0, [self = core, reason] { self->Upload(reason); });
    }
}

std::optional<std::string> LocalHostBridge::getCachedRemoteSnapshot() {
    const std::lock_guard guard(core->lock);
    if (!core->signedIn) {
        return std::nullopt;
    }
    return core->cachedRemote;
}

bool LocalHostBridge::checkpointCloudLocal() {
    // Keeps the device's copy of the cloud state on disk and asks for a fresh upload. The game's
    // provider is not called here: snapshot calls come from the host's threads only.
    std::string accountId;
    std::string copy;
    {
        const std::lock_guard guard(core->lock);
        if (!core->signedIn || !core->account) {
            return false;
        }
        accountId = core->account->id;
        copy = core->cachedRemote;
    }
    try {
        WriteFileAtomically(core->deviceDirectory / CheckpointFileName,
                            JsonNode::Write(JsonValue::object(
                                {{Members::UserId, accountId}, {"savedAt", NowMs()}, {"snapshot", copy}})));
    } catch (const std::exception& e) {
        Lumo::Log::Warning(std::string("[OstrelHost] cloud checkpoint failed: ") + e.what());
        return false;
    }
    saveCloudNow("checkpoint");
    return true;
}

}  // namespace OstrelHost
