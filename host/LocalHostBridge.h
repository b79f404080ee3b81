#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sdk/bridge/OstrelSdkLumoBridge.h"

namespace OstrelHost {

class HostScreens;
class ServerStore;

struct HostOptions {
    // The server's directory; empty: ServerStore::DefaultDirectory().
    std::filesystem::path serverDirectory;
    // Name of an account made on this device; empty: the login name.
    std::string playerName;
    // Restarts the app (the desktop game re-executes itself). None: restarts are refused.
    std::function<bool()> restartApplication;
    // Tests: how many copies of an event go out (0: it is lost, 2: it is sent twice). None: one,
    // but for the configured faults. Called on the host's threads.
    std::function<int(const std::string& event)> eventCopies{};
};

enum class PaymentChoice { Buy, Cancel, Pending, Decline };

// The device-side half of the SDK on this machine: local accounts and consent, a payment sheet
// with a local verifier, gift codes, the catalog, a cloud store and telemetry, all kept by the
// local server (ServerStore). Answers come from the host's own threads after the configured
// latency, never from inside the caller's call.
class LocalHostBridge final : public OstrelSDK::OstrelSdkLumoBridge {
public:
    // Accepts the legal documents of this version in advance (runs with no one at the screen).
    static constexpr const char* AcceptTermsVariable = "OSTREL_HOST_ACCEPT_TERMS";
    // "buy", "cancel", "pending" or "decline": answers the payment sheet by itself.
    static constexpr const char* PaymentVariable = "OSTREL_HOST_PAYMENT";
    static constexpr const char* DeviceFileName = "ostrel-device.json";
    static constexpr const char* CheckpointFileName = "ostrel-cloud-checkpoint.json";
    // The cloud revision this device last stored or took, per account.
    static constexpr const char* CloudRevisionFileName = "ostrel-cloud-revision.json";
    // How long quitting or signing out waits for the host's queued work.
    static constexpr int64_t DrainTimeoutMs = 3000;

    // Registers the host as the facade's bridge class.
    static void Register(HostOptions options);
    // The consent screen's text for the legal documents of `version`; after a Decline it says
    // what declining means.
    static std::string ConsentBody(const std::string& version, bool declined);

    explicit LocalHostBridge(HostOptions options);
    ~LocalHostBridge() override;

    // ---- what a person does on the built-in screens (also for tests) ----
    void ChoosePayment(PaymentChoice choice);
    void DeclineLegalDocuments();
    // Signs this device in to another local account; empty: a new account.
    void SwitchAccount(const std::string& accountId);
    HostScreens* Screens() const;  // main thread; none before initialize
    bool PaymentSheetOpen() const;

    // ---- tests ----
    // The host threads have nothing due now and run nothing (tests pump frames until then: a
    // snapshot call needs the main thread).
    bool IsIdle() const;
    // Blocks until the host threads have nothing due within `horizonMs`; never while a snapshot
    // call waits for the calling thread.
    void WaitIdle(int64_t horizonMs = 0) const;
    std::shared_ptr<ServerStore> Store() const;
    std::vector<std::string> RegisteredProducts() const;

    // ---- the bridge contract ----
    void attachLumo(std::shared_ptr<OstrelSDK::LumoEventListener> listener) override;
    void initialize(const OstrelSDK::LumoActivity& activity, const std::string& configJson) override;
    bool installBuiltinUi() override;
    bool isSignedIn() override;
    bool canUsePayments() override;
    bool checkpointCloudLocal() override;
    bool signOut() override;
    bool signOutAndRestart() override;
    bool restartApplication() override;
    std::optional<std::string> getUserId() override;
    std::optional<std::string> getDisplayName() override;
    std::optional<std::string> getCachedRemoteSnapshot() override;
    void bootstrap() override;
    void loginInteractive() override;
    void acceptLegalDocuments() override;
    void flushTelemetry() override;
    void onHostResume() override;
    void onHostPause() override;
    void onHostStop() override;
    void onHostDestroy() override;
    void startPurchase(const std::string& productId) override;
    void registerConsumableProducts(const std::string& productsJson) override;
    void markCloudDirty(const std::string& reason) override;
    void saveCloudNow(const std::string& reason) override;
    void redeemCode(const std::string& code) override;
    void redeliverOutstanding() override;
    void requestBootstrapExit(const std::string& reason) override;
    std::optional<std::string> getLocalizedProductPrice(const std::string& productId) override;
    bool startConsumablePurchase(const std::string& productId, const std::string& clientPurchaseId) override;
    void finishPurchase(const std::string& transactionKey, bool localHandled) override;
    void setSnapshotProvider(std::shared_ptr<OstrelSDK::LumoSnapshotProvider> provider) override;
    void trackEvent(const std::string& eventName, const std::string& propertiesJson) override;
    void requestStoreCatalog(const std::string& requestId,
                             std::shared_ptr<OstrelSDK::LumoStoreCatalogCallback> callback) override;

    struct Core;

private:
    std::shared_ptr<Core> core;
};

}  // namespace OstrelHost
