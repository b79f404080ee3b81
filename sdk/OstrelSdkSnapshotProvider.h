#pragma once

#include <string>

namespace OstrelSDK {

// What the game offers the cloud store. Every call runs on the main thread.
class OstrelSdkSnapshotProvider {
public:
    virtual ~OstrelSdkSnapshotProvider() = default;

    // The complete local state as JSON.
    virtual std::string BuildSnapshot() = 0;
    // Replaces the local state with the snapshot.
    virtual void ApplySnapshot(const std::string& dataJson) = 0;
    // The snapshot in the current form; unchanged unless the game knows older forms.
    virtual std::string MigrateSnapshot(const std::string& dataJson) { return dataJson; }
    // Whether local data worth keeping exist.
    virtual bool HasPersistableData(const std::string& /*dataJson*/) { return false; }
    // Combines a newer cloud copy made on another device with the local state and returns the
    // result, which the cloud stores next. A provider that cannot combine keeps its own state.
    virtual std::string MergeSnapshot(const std::string& /*remoteJson*/) { return BuildSnapshot(); }

protected:
    OstrelSdkSnapshotProvider() = default;
};

}  // namespace OstrelSDK
