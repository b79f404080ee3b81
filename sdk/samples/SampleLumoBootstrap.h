#pragma once

#include <memory>
#include <set>
#include <string>

#include "engine/Component.h"
#include "engine/Routine.h"

namespace OstrelSDK::Samples {

// The SDK's smallest complete start-up: put it on an object and it reads the SDK configuration
// from the streaming assets, starts the SDK, signs in, keeps a small sample progress state in the
// engine's settings store (keys "ossdk_sample.*"), mirrors it to the cloud and credits each
// purchase's "gold" at most once. The game itself starts the SDK through its own services; this
// shows the same protocol with nothing else around it.
class SampleLumoBootstrap : public Lumo::Component {
public:
    static constexpr float ConfigLoadTimeoutSeconds = 5.0f;
    // Settings key of the last catalog that was accepted.
    static constexpr const char* StoreCatalogCacheKey = "OstrelSDK.StoreCatalog.Success";
    // Below the streaming assets folder.
    static constexpr const char* ConfigRelativePath = "config/ossdk_direct_config.json";

    SampleLumoBootstrap();
    ~SampleLumoBootstrap() override;

    // Signs out. When the device side cannot restart the app itself, the SDK is started afresh in
    // this process; when the account stays signed in, only a warning is logged.
    void RequestLogout();

    // Registers the enabled consumables of a {"products":[{"productId","productKind","enabled"}]}
    // document with the device side. One invalid entry rejects the whole document: false, a
    // warning, and nothing registered. An empty text registers an empty list.
    static bool RegisterConsumableProductsFromCatalog(const std::string& catalogJson);
    // Registers the remote catalog when it is one, and caches it once it was accepted; otherwise
    // the cached catalog, else the local fallback, else an empty list.
    static bool ApplyStoreCatalogSnapshot(const std::string& remoteJson,
                                          const std::string& localFallbackJson);

    // Full path of the configuration file this component reads.
    const std::string& ConfigPath() const { return _configPath; }

protected:
    void Awake() override;
    void OnApplicationFocus(bool focused) override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

private:
    class SampleSnapshotProvider;

    Lumo::Routine LoadConfigAndInitialize();
    void StartLoading();
    void InitializeSdk(const std::string& configJson);
    void HandleEvent(const std::string& event, const std::string& payloadJson);
    void HandlePurchaseResult(const std::string& event, const std::string& payloadJson);

    static bool IsStoreCatalogJson(const std::string& json);
    static std::string EscapeJson(const std::string& value);

    std::shared_ptr<SampleSnapshotProvider> _snapshotProvider;
    std::string _configPath;
    // Ids of purchase results handled in this run; the provider's stored list covers restarts.
    std::set<std::string> _processedTransactions;
    Lumo::RoutineHandle loading;
};

}  // namespace OstrelSDK::Samples
