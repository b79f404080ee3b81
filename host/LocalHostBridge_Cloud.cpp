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

// Two devices storing at once both get there within a few rounds; more means something keeps
// writing, and the upload is tried again later.
constexpr int MaxUploadAttempts = 5;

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
    // Another device may store a copy between our read and our write: the store is a
    // compare-and-set, and a lost race merges the newer copy and tries again.
    for (int attempt = 1;; ++attempt) {
        const std::optional<ServerStore::CloudSnapshot> latest = store->LatestSnapshot(current->id);
        std::string snapshot;
        if (!CallProvider("upload", [&](OstrelSDK::LumoSnapshotProvider& p) { snapshot = p.buildSnapshot(); })) {
            ScheduleUpload(config.cloudRetryMs, reason);
            return;
        }
        if (IsEmptySnapshot(snapshot)) {
            // The game's placeholder while its local store is unusable: never a backup.
            return;
        }
        // The cloud's copy is this very text (the usual case at a quit): storing it changes
        // nothing, so a long ledger is not read through again to find that out.
        const bool same = latest && latest->snapshot == snapshot;
        if (!same && !IsSnapshotObject(snapshot)) {
            Lumo::Log::Error("[OstrelHost] cloud upload refused: the game's snapshot is not a JSON object");
            return;
        }
        bool hasProgress = false;
        if (!same && !CallProvider("upload check", [&](OstrelSDK::LumoSnapshotProvider& p) {
                hasProgress = p.hasPersistableData(snapshot);
            })) {
            ScheduleUpload(config.cloudRetryMs, reason);
            return;
        }
        if (same) {
            // Stored below as it is: unchanged, or a conflict when a copy came in meanwhile.
        } else if (!hasProgress && latest) {
            // A snapshot without progress never replaces a cloud copy that has some.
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
        } else if (latest && latest->revision != KnownRevision(current->id) && latest->snapshot != snapshot) {
            // Made on another device since this one last looked: combined, never overwritten.
            const std::optional<std::string> merged = MergeFromCloud(current->id, *latest);
            if (!merged) {
                ScheduleUpload(config.cloudRetryMs, reason);
                return;
            }
            snapshot = *merged;
        }
        const ServerStore::SnapshotStore stored =
            store->StoreSnapshotIf(current->id, snapshot, latest ? latest->revision : 0, NowMs());
        if (stored.result == ServerStore::SnapshotStore::Result::Conflict) {
            if (attempt >= MaxUploadAttempts) {
                throw std::runtime_error("the cloud copy changed under " + std::to_string(attempt) +
                                         " uploads in a row");
            }
            Lumo::Log::Info("[OstrelHost] cloud revision " + std::to_string(stored.revision) +
                            " came in during the upload; merging it and trying again");
            continue;
        }
        RememberRevision(current->id, stored.revision);
        {
            const std::lock_guard guard(lock);
            cachedRemote = snapshot;
        }
        const bool uploaded = stored.result == ServerStore::SnapshotStore::Result::Stored;
        worker->Post(0, [self = shared_from_this(), uploaded, revision = stored.revision, reason] {
            JsonValue payload = JsonValue::object(
                {{Members::State, uploaded ? OstrelSDK::SdkStates::Uploaded : OstrelSDK::SdkStates::Unchanged},
                 {Members::Reason, reason}});
            if (uploaded) {
                payload[Members::Revision] = revision;
            }
            self->Emit(Events::CloudSyncStateChanged, std::move(payload));
        });
        return;
    }
}

std::optional<std::string> LocalHostBridge::Core::MergeFromCloud(const std::string& accountId,
                                                                const ServerStore::CloudSnapshot& latest) {
    std::string merged;
    if (!CallProvider("merge", [&](OstrelSDK::LumoSnapshotProvider& p) { merged = p.mergeSnapshot(latest.snapshot); })) {
        return std::nullopt;
    }
    if (!IsSnapshotObject(merged)) {
        Lumo::Log::Error("[OstrelHost] cloud merge refused: the game's snapshot is not a JSON object");
        return std::nullopt;
    }
    Lumo::Log::Info("[OstrelHost] merged cloud revision " + std::to_string(latest.revision));
    RememberRevision(accountId, latest.revision);
    {
        const std::lock_guard guard(lock);
        cachedRemote = latest.snapshot;
    }
    return merged;
}

int64_t LocalHostBridge::Core::KnownRevision(const std::string& accountId) {
    {
        const std::lock_guard guard(lock);
        if (knownRevision && knownRevision->first == accountId) {
            return knownRevision->second;
        }
    }
    int64_t revision = 0;
    std::ifstream in(deviceDirectory / CloudRevisionFileName, std::ios::binary);
    if (in) {
        std::ostringstream text;
        text << in.rdbuf();
        // Unreadable is as good as unknown: the next upload merges first.
        const JsonValue value = JsonNode::Parse(text.str());
        const std::optional<std::string> owner = JsonNode::Text(JsonNode::Member(&value, Members::UserId));
        const JsonValue* stored = JsonNode::Member(&value, Members::Revision);
        if (owner && *owner == accountId && stored && stored->is_number_integer()) {
            revision = stored->get<int64_t>();
        }
    }
    const std::lock_guard guard(lock);
    knownRevision = std::make_pair(accountId, revision);
    return revision;
}

void LocalHostBridge::Core::RememberRevision(const std::string& accountId, int64_t revision) {
    {
        const std::lock_guard guard(lock);
        if (knownRevision && knownRevision->first == accountId && knownRevision->second == revision) {
            return;
        }
        knownRevision = std::make_pair(accountId, revision);
    }
    try {
        WriteFileAtomically(deviceDirectory / CloudRevisionFileName,
                            JsonNode::Write(JsonValue::object({{Members::UserId, accountId}, {Members::Revision, revision}})));
    } catch (const std::exception& e) {
        Lumo::Log::Warning(std::string("[OstrelHost] the cloud revision could not be kept: ") + e.what());
    }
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
        if (!latest || latest->revision == KnownRevision(current->id)) {
            return true;  // nothing new in the cloud
        }
        if (latest->snapshot == local) {
            RememberRevision(current->id, latest->revision);
            return true;
        }
        // Another device stored a copy since this one last looked: both are combined, and the
        // combination goes up next.
        const std::optional<std::string> merged = MergeFromCloud(current->id, *latest);
        if (!merged) {
            return false;
        }
        if (*merged != latest->snapshot) {
            ScheduleUpload(0, "merge");
        }
        return true;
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
    RememberRevision(current->id, latest->revision);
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
