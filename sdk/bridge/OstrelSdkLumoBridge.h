#pragma once

#include <memory>
#include <optional>
#include <string>

#include "sdk/bridge/LumoActivity.h"
#include "sdk/bridge/LumoEventListener.h"
#include "sdk/bridge/LumoSnapshotProvider.h"
#include "sdk/bridge/LumoStoreCatalogCallback.h"

namespace OstrelSDK {

// The device-side half of the SDK as the client sees it. Method names are the device side's
// own. A text answer may be none (the facade maps it to a default); any method may throw an
// error carrying a message. The facade calls these on the main thread; listeners it hands over
// may be called back on any thread.
class OstrelSdkLumoBridge {
public:
    virtual ~OstrelSdkLumoBridge() = default;

    virtual void attachLumo(std::shared_ptr<LumoEventListener> listener) = 0;
    virtual void initialize(const LumoActivity& activity, const std::string& configJson) = 0;

    virtual bool installBuiltinUi() = 0;
    virtual bool isSignedIn() = 0;
    virtual bool canUsePayments() = 0;
    virtual bool checkpointCloudLocal() = 0;
    virtual bool signOut() = 0;
    virtual bool signOutAndRestart() = 0;
    virtual bool restartApplication() = 0;

    virtual std::optional<std::string> getUserId() = 0;
    virtual std::optional<std::string> getDisplayName() = 0;
    virtual std::optional<std::string> getCachedRemoteSnapshot() = 0;

    virtual void bootstrap() = 0;
    virtual void loginInteractive() = 0;
    virtual void acceptLegalDocuments() = 0;
    virtual void flushTelemetry() = 0;
    virtual void onHostResume() = 0;
    virtual void onHostPause() = 0;
    virtual void onHostStop() = 0;
    virtual void onHostDestroy() = 0;

    virtual void startPurchase(const std::string& productId) = 0;
    virtual void registerConsumableProducts(const std::string& productsJson) = 0;
    virtual void markCloudDirty(const std::string& reason) = 0;
    virtual void saveCloudNow(const std::string& reason) = 0;
    virtual void redeemCode(const std::string& code) = 0;
    // Sends again every grant the game has not finished ("PurchaseVerified" or "RedeemResult"
    // with "redelivery"): for a game that stopped waiting for an answer. None by default.
    virtual void redeliverOutstanding() {}
    virtual void requestBootstrapExit(const std::string& reason) = 0;

    virtual std::optional<std::string> getLocalizedProductPrice(const std::string& productId) = 0;
    virtual bool startConsumablePurchase(const std::string& productId,
                                         const std::string& clientPurchaseId) = 0;
    virtual void finishPurchase(const std::string& transactionKey, bool localHandled) = 0;
    virtual void setSnapshotProvider(std::shared_ptr<LumoSnapshotProvider> provider) = 0;
    virtual void trackEvent(const std::string& eventName, const std::string& propertiesJson) = 0;
    virtual void requestStoreCatalog(const std::string& requestId,
                                     std::shared_ptr<LumoStoreCatalogCallback> callback) = 0;
};

}  // namespace OstrelSDK
