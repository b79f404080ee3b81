#pragma once

#include <cstdint>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "common/AccountServices.h"
#include "engine/Component.h"
#include "engine/Routine.h"
#include "engine/Translation.h"
#include "engine/ui/Listeners.h"
#include "sdk/OstrelSdkSnapshotProvider.h"

class StoreCatalog;

namespace Lumo {
class Object;
}

// The one component that joins the game to the client SDK. It lives in the start-up scene
// "SdkStartup" and survives every later scene load: it starts the SDK, waits for sign-in, binds
// the account's progress, enters "HomeScene", and from then on flushes progress, keeps the coin
// catalog fresh, runs coin purchases and gift codes and answers the SDK's cloud snapshot calls.
// When start-up fails it draws a plain screen with "Retry" and "Quit". Main thread only.
class GameServices : public Lumo::Component, public Fondant::Game::Common::AccountServices {
public:
    using Document = nlohmann::ordered_json;

    static constexpr const char* StartupSceneName = "SdkStartup";
    static constexpr const char* HomeSceneName = "HomeScene";
    static constexpr const char* ConfigPath = "config/ossdk_direct_config.json";
    static constexpr float ConfigTimeoutSeconds = 30;
    static constexpr float GiftDeadlineSeconds = 60;
    // A purchase waits this long for the host's next word about it (the payment sheet, which
    // the player may read a while, much longer); past it the shop is free again and the host
    // is asked to send what is due once more.
    static constexpr float PurchaseDeadlineSeconds = 30;
    static constexpr float PaymentSheetDeadlineSeconds = 300;
    // Start-up waits this long for the host's next word (not while the player reads the consent
    // screen); past it the start-up screen says so and offers Retry.
    static constexpr float StartupDeadlineSeconds = 20;
    static constexpr float CatalogResumeSeconds = 60;

    // Messages kept in English where the services decide on them; the toast and the start-up
    // screen look each up in the player's language as they show it.
    static constexpr const char* RedeemFailed = N_("Redeem failed. Please try again later");
    static constexpr const char* InvalidReward = N_("Redeem failed. Reward is invalid");
    static constexpr const char* AlreadyUsed = N_("You have already used this gift code");
    static constexpr const char* PaymentPending = N_("Payment pending: your coins arrive once it completes");
    static constexpr const char* PurchaseNoAnswer =
        N_("The payment service did not answer. If you paid, your coins arrive by themselves");
    static constexpr const char* GiftLater =
        N_("The claim is taking longer than usual. If the code is good, its coins arrive by themselves");
    // A verified purchase whose credit or order record this device cannot save now: the grant
    // stays with the server and comes again.
    static constexpr const char* SaveFailedCoinsLater =
        N_("Your purchase went through, but the game cannot save right now. Your coins arrive once it can.");
    static constexpr const char* NotStarted = N_("This gift code event has not started yet");
    // A grant that would take the balance past 2,147,483,647: nothing is credited and the grant
    // stays due, so it arrives at a later start once coins have been spent.
    static constexpr const char* BalanceFull =
        N_("Your coin balance is full. These coins arrive after you spend some.");
    // The grant is on the server and not finished: it is delivered again at the next start.
    static constexpr const char* CoinsNotSavedDiskFull =
        N_("Your coins could not be saved: the disk is full. They arrive again at the next start.");
    static constexpr const char* CoinsNotSaved =
        N_("Your coins could not be saved: a file cannot be written. They arrive again at the next start.");
    static constexpr const char* FallbackText = N_("Unable to initialize game services.");
    static constexpr const char* DamagedTitle = N_("Your saved progress is damaged");
    static constexpr const char* UnreadableTitle = N_("Your saved progress cannot be opened");
    static constexpr const char* StorageTitle = N_("The game's account data cannot be opened");
    static constexpr const char* StartOverLabel = N_("Start over");
    // Shown once a cloud copy has replaced the progress on this device.
    static constexpr const char* CloudRestored = N_("Progress restored from your cloud save");
    // Shown once progress from another device of the player has been merged in.
    static constexpr const char* OtherDeviceAdded = N_("Progress from your other device was added");

    GameServices();
    ~GameServices() override;

    // The live component, or none: the attached account services when they are this component
    // (the start-up loop and the component's own tests need more than the kit's view of it).
    static GameServices* Instance() {
        return dynamic_cast<GameServices*>(Fondant::Game::Common::AccountServices::Current());
    }
    // Registers "SdkStartup": one object holding a fresh GameServices. `screen` builds what the
    // scene shows while the account signs in (none: an empty window), so that the window's
    // first frame is the game's own.
    static void RegisterStartupScene(std::function<void()> screen = {});
    // The scene EnterGame loads: "HomeScene" unless the command line asked for a level.
    static void SetEntryScene(std::string name);

    // The coin catalog, made with the component.
    StoreCatalog* Catalog() const override { return catalog.get(); }
    // The game has been entered for the signed-in account.
    bool Ready() const { return ready; }
    // A purchase may start now: game entered, none running, payment sheet hidden, payments on.
    bool CanBuy() const override { return ready && !activePurchase && !paymentVisible && billingAvailable; }
    // A gift code redemption is outstanding (also after its deadline passed).
    bool GiftPending() const override { return giftOwner.has_value(); }
    // An outstanding redemption still within its deadline: the popup stays open.
    bool GiftBlocking() const override { return giftOwner.has_value() && !giftTimedOut; }
    // Start-up failed or waits for a restore; the fallback screen shows.
    bool InitFailed() const { return initFailed; }
    bool WaitingForRestore() const { return waitingForRestore; }
    bool Closing() const { return closing; }
    const std::optional<std::string>& ActivePurchase() const { return activePurchase; }
    const std::string& SessionId() const { return sessionId; }

    // Raised when a gift redemption ends; true when coins were credited.
    Lumo::UI::Listeners<bool>& GiftCompleted() override { return giftCompleted; }

    // ---- lifecycle ----
    // Tears everything down and reloads "SdkStartup" from a cold SDK.
    void Rebuild();
    // Enters the game for the bound account.
    void EnterGame();
    // Signs out; a settings button calls it.
    void Logout() override;
    // While the account's progress file is damaged: keeps it beside a new, empty progress under
    // a dated name and enters the game. Its "Start over" button calls it.
    void StartOver();
    // The start-up screen shown while start-up failed or waits for a restore, or none.
    Lumo::Object* FallbackScreen() const { return fallbackScreen; }
    // The SDK event handler: `json` is the event's JSON object text.
    void HandleEvent(const std::string& name, const std::string& json);
    // Commits changed progress and tells the cloud layer; an immediate flush always asks for a
    // "settlement" cloud save.
    void FlushProgress(bool immediate) override;

    // ---- catalog ----
    // Asks the server for the current catalog unless a fetch runs; `resumed` requests are
    // throttled to one a minute.
    void RequestCatalog(bool resumed) override;

    // ---- purchases ----
    bool TryBeginPurchase(const Fondant::Game::Common::IapItem& item) override;
    // Credits one verified purchase at most once and reports the outcome to the SDK.
    void DeliverPurchase(const Document& result);
    // Credits `amount` coins once per transaction key, in one atomic commit with its ledger
    // entry. True when credited now (granted = amount) or already credited under the same
    // correlation (granted = 0); false when refused. A failed write throws; nothing is credited.
    bool Grant(const std::string& key, const std::string& correlation, std::int64_t amount,
               std::int64_t& granted);

    // ---- gift codes ----
    // Sends a code to the server; all feedback comes back as toasts and GiftCompleted.
    void Redeem(std::string_view input) override;
    // Handles "RedeemResult".
    void CompleteGift(const Document& result);
    // A gift the server committed earlier and delivers again ("RedeemResult" with "redelivery")
    // until the game says it is credited: credits it once and tells the player.
    void DeliverGift(const Document& result);
    // "500 coins from your gift code": coins of an earlier claim have arrived.
    static std::string GiftArrivalText(std::int64_t coins);
    // "1,200 coins from an earlier purchase": a purchase of an earlier run (or another device's
    // sheet) was credited now.
    static std::string PurchaseArrivalText(std::int64_t coins);
    // Applies one gift receipt; returns the player's message.
    std::string ApplyGift(const Document& receipt, const std::filesystem::path& path, std::int64_t& granted);
    // Applies every receipt a crash left in the account directory, silently.
    void RecoverGifts();
    // The player's message for a refused claim: from the refusal's reason code when the server
    // sends one, else from its error class and text.
    static std::string GiftError(const std::optional<std::string>& error,
                                 const std::optional<std::string>& message,
                                 const std::optional<std::string>& reason = std::nullopt);

    // The cloud snapshot provider: the progress document as the account's backup. Each call
    // first checks it still speaks for the live component and the account it started with.
    class Snapshot : public OstrelSDK::OstrelSdkSnapshotProvider {
    public:
        explicit Snapshot(GameServices* session);
        std::string BuildSnapshot() override;
        void ApplySnapshot(const std::string& dataJson) override;
        std::string MigrateSnapshot(const std::string& dataJson) override;
        bool HasPersistableData(const std::string& dataJson) override;
        // Combines the cloud's newer copy into the live progress, commits it when it changed and
        // returns the result as compact JSON.
        std::string MergeSnapshot(const std::string& remoteJson) override;
        // The guard run first by each of the five.
        void Bind();

    private:
        // Only compared with the live component until the session id matched: a torn-down
        // component may be gone, and a new one may sit at the same address.
        GameServices* session;
        std::string sessionId;
        std::optional<std::string> owner;
    };

protected:
    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

private:
    Lumo::Routine StartUp();
    Lumo::Routine Fetch();
    Lumo::Routine GiftDeadline();
    Lumo::Routine PurchaseDeadline(std::string clientPurchaseId);
    Lumo::Routine StartupDeadline();
    void BootstrapReady();
    void FailBinding(const std::exception& error);
    void FlushFailed(const std::string& reason);
    void OnPurchaseSettled(const std::string& name, const std::optional<std::string>& clientPurchaseId,
                           const Document& event);
    void OnPurchaseFinished(const Document& event);
    // Credits a gift's reward once and tells the server the outcome; whether credited or held
    // for a full balance.
    bool CreditGift(const std::string& key, const Document& result, std::int64_t& granted, bool& held);
    // A toast now, or, while the start-up scene still shows (it goes with its toasts), once the
    // game's first scene is in. With coins, they fly into the counter beside the toast.
    void ShowAfterEntry(const std::string& message, std::int64_t coins = 0);
    // A credit that could not be written: logged as a storage error naming the file; the
    // player's message.
    static std::string CoinsNotSavedMessage(const std::string& what, const std::exception& failure, int error);
    // Tells the player that a merge brought progress from another device (coins fly in when the
    // balance rose) and brings the counters and the home screen or map up to date; a level in
    // play is left as it is.
    void AnnounceMerged(std::int64_t coinsGained, bool levelsChanged);
    // Shows the start-up screen that fits the trouble (or updates it), or takes it away.
    void ShowFallback();
    void HideFallback();
    void Pause();
    void Resume();
    void Unregister();

    static inline std::string entryScene = HomeSceneName;

    std::unique_ptr<StoreCatalog> catalog;
    Lumo::UI::Listeners<bool> giftCompleted;
    bool ready = false;
    std::optional<std::string> activePurchase;
    bool paymentVisible = false;
    double purchaseHeardAt = 0;  // realtime of the host's latest word about the active purchase
    bool billingAvailable = false;
    bool fetching = false;
    bool initFailed = false;
    float lastFetch = -std::numeric_limits<float>::infinity();
    std::deque<Document> verifiedDuringLogin;  // purchases and redelivered gifts
    struct Notice {
        std::string message;
        std::int64_t coins = 0;  // arriving coins that fly into the counter, or none
    };
    std::deque<Notice> afterEntry;
    // Notices wait until this frame has passed: a scene reload takes the toasts shown before it.
    std::int64_t noticesAfterFrame = -1;
    // Grants held for a full balance this run: their refusals are expected, not worth a warning.
    std::set<std::string> heldKeys;
    // The frame a cloud copy was applied in; its notice waits for the scene the restore
    // opens (a scene load takes its toasts with it). -1: none waiting.
    std::int64_t restoredInFrame = -1;
    bool waitingForRestore = false;
    std::int64_t sessionStartedAt = 0;
    bool closing = false;
    std::optional<std::string> giftOwner;
    bool giftTimedOut = false;
    Lumo::RoutineHandle deadline;
    std::string sessionId;

    Lumo::RoutineHandle startUp;
    Lumo::RoutineHandle fetch;
    Lumo::Object* fallbackScreen = nullptr;
    std::string fallbackShown;  // what the screen says now
    std::string bindProblem;    // why the progress file could not be opened, in the player's words
    std::string startupProblem;  // why the account services did not start, in the player's words
    std::string startupTitle;
    double startupHeardAt = 0;      // realtime of the host's latest event during start-up
    bool startupWaitsForPlayer = false;  // the consent screen is up: no deadline
    bool startupTimedOut = false;
    std::string startOverProblem;
    double flushRetryAt = 0;
    bool flushFailing = false;
};
