#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sdk/SdkEventHandler.h"

#include "sdk/SdkEvents.h"

namespace OstrelSDK {

class OstrelSdkLumoBridge;
class OstrelSdkSnapshotProvider;

// The one way into the device-side half of the SDK. Static: it creates the bridge in
// Initialize and turns every other call into one bridge call. Without a bridge, queries answer
// false, "" or "{}" and commands do nothing. Everything but the event list is main-thread only.
class OstrelSdkLumo {
public:
    static constexpr const char* BridgeClass = "com.ostrel.sdk.lumo.OstrelSdkLumoBridge";
    static constexpr const char* StoreCatalogNotReadyJson = CatalogEnvelope::NotReadyJson;

    // Adds or removes event handlers; usable at any time and from any thread.
    class EventList {
    public:
        void Add(const SdkEventHandler& handler) const;
        // Removes the first registration equal to `handler`, if any.
        void Remove(const SdkEventHandler& handler) const;
        void operator+=(const SdkEventHandler& handler) const { Add(handler); }
        void operator-=(const SdkEventHandler& handler) const { Remove(handler); }
    };
    static constexpr EventList OnEvent{};

    static bool Initialize(const std::string& configJson);
    static bool InstallBuiltinUi();
    static void Bootstrap();
    static void LoginInteractive();
    static void AcceptLegalDocuments();
    static bool IsSignedIn();
    static std::string GetUserId();
    static std::string GetDisplayName();
    static void StartPurchase(const std::string& productId);
    // Also needs a completed Initialize.
    static bool StartConsumablePurchase(const std::string& productId, const std::string& clientPurchaseId);
    static void RegisterConsumableProducts(const std::string& productsJson);
    static bool CanUsePayments();
    static std::string GetLocalizedProductPrice(const std::string& productId);
    static void FinishPurchase(const std::string& transactionKey, bool localHandled);
    // Hands the device side a new listener for `provider`; forgotten when there is no bridge yet,
    // so register after Initialize. Throws std::invalid_argument for none.
    static void SetSnapshotProvider(std::shared_ptr<OstrelSdkSnapshotProvider> provider);
    static void MarkCloudDirty(const std::string& reason);
    static void SaveCloudNow(const std::string& reason);
    static bool CheckpointCloudLocal();
    static std::string GetCachedRemoteSnapshot();
    static void RedeemCode(const std::string& code);
    static void RedeliverOutstanding();
    static void TrackEvent(const std::string& name, const std::string& propertiesJson);
    static void FlushTelemetry();
    // `completed` gets the response envelope on the main thread, always through the dispatcher
    // queue, never from inside this call.
    static void RequestStoreCatalog(std::function<void(const std::string&)> completed);
    static bool SignOut();
    static bool SignOutAndRestart();
    static bool RestartApplication();
    // Forgets the bridge without calling it; handlers and pending catalog requests stay.
    static void ResetForColdStart();
    static void RequestBootstrapExit(const std::string& reason);
    static void OnHostResume();
    static void OnHostPause();
    static void OnHostStop();
    static void OnHostDestroy();

private:
    friend struct SdkTestAccess;
    class LumoEventProxy;
    class SnapshotProxy;
    class StoreCatalogProxy;

    static void Emit(const std::string& event, const std::string& payloadJson);

    static std::shared_ptr<OstrelSdkLumoBridge> _bridge;
    static bool _initialized;
    static std::vector<SdkEventHandler> Handlers;
    static std::mutex HandlersLock;
    static std::vector<std::shared_ptr<StoreCatalogProxy>> StoreCatalogProxies;
    static std::mutex StoreCatalogProxiesLock;
};

}  // namespace OstrelSDK
