#pragma once

// The listener objects the facade hands to the bridge; private to the SDK.

#include <functional>
#include <memory>
#include <string>

#include "sdk/OstrelSdkLumo.h"
#include "sdk/bridge/LumoEventListener.h"
#include "sdk/bridge/LumoSnapshotProvider.h"
#include "sdk/bridge/LumoStoreCatalogCallback.h"

namespace OstrelSDK {

class OstrelSdkSnapshotProvider;

// Stateless: every event is queued for the main thread and emitted there.
class OstrelSdkLumo::LumoEventProxy final : public LumoEventListener {
public:
    void onLumoEvent(const std::string& event, const std::string& payloadJson) override;
};

// Runs each snapshot question on the main thread and waits for its answer.
class OstrelSdkLumo::SnapshotProxy final : public LumoSnapshotProvider {
public:
    explicit SnapshotProxy(std::shared_ptr<OstrelSdkSnapshotProvider> provider)
        : _provider(std::move(provider)) {}

    std::string buildSnapshot() override;
    std::string migrateSnapshot(const std::string& dataJson) override;
    bool tryApplySnapshot(const std::string& expectedLocalJson, const std::string& dataJson) override;
    void applySnapshot(const std::string& dataJson) override;
    bool hasPersistableData(const std::string& dataJson) override;
    std::string mergeSnapshot(const std::string& remoteJson) override;

private:
    std::shared_ptr<OstrelSdkSnapshotProvider> _provider;
};

// One outstanding store catalog request.
class OstrelSdkLumo::StoreCatalogProxy final : public LumoStoreCatalogCallback {
public:
    StoreCatalogProxy(std::string requestId, std::function<void(const std::string&)> completed)
        : _requestId(std::move(requestId)), _completed(std::move(completed)) {}

    void onStoreCatalogResult(const std::string& requestId, const std::string& resultJson) override;
    const std::string& RequestId() const { return _requestId; }

private:
    const std::string _requestId;
    const std::function<void(const std::string&)> _completed;
};

}  // namespace OstrelSDK
