#pragma once

// Shared state of the local host's parts (sign-in, payments, cloud). Not for use outside host/.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "host/HostConfig.h"
#include "host/HostScreens.h"
#include "host/HostThread.h"
#include "host/LocalHostBridge.h"
#include "host/ServerStore.h"
#include "sdk/SdkErrors.h"
#include "sdk/SdkEvents.h"
#include "sdk/json/JsonNode.h"

namespace OstrelHost {

using OstrelSDK::JsonNode;
using OstrelSDK::JsonValue;
using Events = OstrelSDK::SdkEvents;
using Members = OstrelSDK::SdkMembers;
using Envelope = OstrelSDK::CatalogEnvelope;

int64_t NowMs();
// Writes `text` to `file` through a temporary file, flushed and renamed over it.
void WriteFileAtomically(const std::filesystem::path& file, const std::string& text);
bool IsHex32(const std::string& text);

struct LocalHostBridge::Core : std::enable_shared_from_this<Core> {
    explicit Core(HostOptions options) : options(std::move(options)) {}

    HostOptions options;

    // Set by initialize, then read-only.
    HostConfig config;
    std::shared_ptr<ServerStore> store;
    std::filesystem::path deviceDirectory;
    std::unique_ptr<HostThread> worker;  // server exchanges and events
    std::unique_ptr<HostThread> cloud;   // snapshot calls, which wait for the main thread
    std::shared_ptr<ScreenQueue> screenQueue;
    Lumo::Weak<HostScreens> screens;  // main thread only

    mutable std::mutex lock;  // guards everything below
    bool initialized = false;
    bool destroyed = false;
    bool builtinUi = false;
    std::shared_ptr<OstrelSDK::LumoEventListener> listener;
    std::shared_ptr<OstrelSDK::LumoSnapshotProvider> provider;
    std::optional<ServerStore::Account> account;
    bool signedIn = false;
    bool consentPending = false;
    std::optional<std::string> openPurchase;
    std::string openProduct;
    // This device's id on the server (in the device record), known from the first sign-in on.
    std::string deviceId;
    bool uploadScheduled = false;
    bool restoreWatch = false;
    std::string cachedRemote = "{}";
    // The cloud revision this device last stored or took (KnownRevision), once read.
    std::optional<std::pair<std::string, int64_t>> knownRevision;
    std::vector<std::string> registeredProducts;
    std::mt19937_64 random;

    // Runs the queued work (acknowledgements, finishes, the last upload of `uploadReason` when
    // not empty) for at most `timeoutMs`, logging what is left. On the game's main thread it
    // runs the dispatcher meanwhile: the snapshot calls of that work wait for it. True when all
    // of it ran.
    bool Drain(const std::string& uploadReason, int64_t timeoutMs);

    // ---- helpers (any thread unless noted) ----
    int64_t Latency();
    bool Fault(double rate);
    // Sends an event with "timestamp"; host threads only.
    void Emit(const std::string& event, JsonValue payload);
    // Runs `job` on the worker after the latency.
    void Later(std::function<void(Core&)> job);
    // Runs a request's `job` on the worker after the latency; whatever it throws, `failure` sends
    // the request's failure event with the reason, so every request gets its one answer.
    // `storage`: what failed was the server's database or a device file (the reason names it).
    using Failure = std::function<void(Core&, const std::string& reason, bool storage)>;
    void Request(const char* what, std::function<void(Core&)> job, Failure failure);
    void OnScreens(std::function<void(HostScreens&)> work);
    std::optional<ServerStore::Account> SignedInAccount() const;

    // ---- flows (worker) ----
    void Bootstrap();
    void ContinueAfterConsent();
    void Redeliver();
    void AcceptDocuments();
    void DeclineDocuments();
    // The consent screen; after a Decline it says what declining means.
    void ShowConsent(bool declined = false);
    void ShowChooser();
    void SignInTo(const ServerStore::Account& account);
    // From the chooser: signs in, or, while another account plays, restarts the app into this one.
    void SwitchTo(const ServerStore::Account& account);
    void SwitchNow(const ServerStore::Account& account);
    ServerStore::Account CreateFurtherAccount();

    // ---- payments (worker) ----
    void OpenPaymentSheet(const std::string& clientPurchaseId, const std::string& productId);
    void DecidePayment(PaymentChoice choice);
    void Settle(PaymentChoice choice, const std::string& clientPurchaseId, const JsonValue& ids);
    void Redeem(const std::string& code);
    void Finish(const std::string& transactionKey, bool localHandled);
    JsonValue VerifiedPayload(const ServerStore::Grant& grant) const;
    // "RedeemResult" of a committed redeem; also what a redelivered gift carries.
    JsonValue GiftPayload(const ServerStore::Grant& grant) const;

    // ---- cloud (cloud thread) ----
    void ScheduleUpload(int64_t delayMs, const std::string& reason);
    // Uploads the game's snapshot; a failure is logged, announced and tried again later.
    void Upload(const std::string& reason);
    void UploadOnce(const std::string& reason);
    // True when the local store held no progress and a cloud copy was applied or none exists, or
    // when it held progress and has taken in any newer cloud copy.
    bool RestoreIfEmpty();
    // Asks the game to combine the cloud copy `latest` with its progress; the combined snapshot,
    // or none when the call failed (logged).
    std::optional<std::string> MergeFromCloud(const std::string& accountId, const ServerStore::CloudSnapshot& latest);
    // The revision this device last stored or took for the account (0: none known), and keeping
    // it; losing the file costs a merge that finds nothing new.
    int64_t KnownRevision(const std::string& accountId);
    void RememberRevision(const std::string& accountId, int64_t revision);
    void WatchForRestore();
    // Refunds the signed-in account's lapsed purchases that this device started and no device
    // credited: the game's own snapshot gives this device's ledger. Nothing is refunded when it
    // cannot be read.
    void RefundLapsed();
    // Calls the game's provider; false (logged) when it fails, times out or the host stops.
    bool CallProvider(const char* what, const std::function<void(OstrelSDK::LumoSnapshotProvider&)>& call);

    // ---- device ----
    struct DeviceRecord {
        std::string accountId;
        bool signedOut = false;
        std::string deviceId;  // empty: none yet (a record of an older host, or no record)
    };
    DeviceRecord ReadDevice() const;
    // Writes the record, with this device's id once it is known.
    void WriteDevice(const std::string& accountId, bool signedOut) const;
    // Learns this device's id from its record, making (and saving) one the first time.
    void KnowDevice(DeviceRecord& record);
};

}  // namespace OstrelHost
