#pragma once

#include <string>

namespace OstrelSDK {

// The cloud snapshot questions the device side asks the game. May be called on any thread;
// each call blocks its caller until the game answered or the time-out passed, and any call may
// throw (a time-out, a blank snapshot, the game's own error).
class LumoSnapshotProvider {
public:
    virtual ~LumoSnapshotProvider() = default;
    virtual std::string buildSnapshot() = 0;
    virtual std::string migrateSnapshot(const std::string& dataJson) = 0;
    virtual bool tryApplySnapshot(const std::string& expectedLocalJson, const std::string& dataJson) = 0;
    virtual void applySnapshot(const std::string& dataJson) = 0;
    virtual bool hasPersistableData(const std::string& dataJson) = 0;
    // The local state combined with `remoteJson`, as the game now holds it.
    virtual std::string mergeSnapshot(const std::string& remoteJson) = 0;
};

}  // namespace OstrelSDK
