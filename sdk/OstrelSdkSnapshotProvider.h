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

protected:
    OstrelSdkSnapshotProvider() = default;
};

}  // namespace OstrelSDK
