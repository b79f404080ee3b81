/*
 * Runs start-up, the account session and the saving of progress around the SDK. StartUp loads the
 * configuration and starts the SDK, whose events come in through HandleEvent; BootstrapReady binds
 * the player's progress, and EnterGame sets `ready` and loads the entry scene. LateUpdate then
 * handles what has to wait for a frame: notices, a pending restore, the fallback screen and
 * unsaved changes. Three flags steer the methods: `ready` opens saving and the catalog,
 * `initFailed` brings up the fallback screen, and `closing` shuts out events and pauses while the
 * session is taken down.
 */
#include "GameServices.h"

#include <exception>

#include "PlayerProgress.h"
#include "Services_local.h"
#include "StoreCatalog.h"
#include "common/CoinsSystem.h"
#include "common/LivesSystem.h"
#include "common/PuzzleMatchManager.h"
#include "core/Errors.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Translation.h"
#include "engine/UniqueId.h"
#include "engine/Tween.h"
#include "engine/ui/EventSystem.h"
#include "sdk/LumoMainThreadDispatcher.h"
#include "sdk/OstrelSdkLumo.h"
#include "sdk/SdkEvents.h"
#include "sdk/json/JsonNode.h"
#include "scenes/KitNavigation.h"
#include "services/GameToast.h"
#include "ui/CoinsArrival.h"

using OstrelSDK::OstrelSdkLumo;
using OstrelSDK::SdkEvents;
using OstrelSDK::SdkMembers;
using Envelope = OstrelSDK::CatalogEnvelope;

namespace {
// A failed per-frame flush (a full disk) is retried this often rather than every frame.
constexpr double FlushRetrySeconds = 1.0;

// Built anew for both += and -=, so that StartUp and Unregister name the same method and object.
OstrelSDK::SdkEventHandler Handler(GameServices* services) {
    return OstrelSDK::SdkEventHandler::Bind<&GameServices::HandleEvent>(services);
}
}  // namespace

// The start time is the cut-off by which HandleEvent drops events of an earlier run.
GameServices::GameServices()
    : sessionStartedAt(Lumo::Time::UnixMilliseconds()), sessionId(Lumo::UniqueId::Hex32()) {}

GameServices::~GameServices() = default;

void GameServices::RegisterStartupScene(std::function<void()> screen) {
    // The loader keeps its own copy of `screen`, since Rebuild loads this scene again and each
    // load creates a new GameServices.
    Lumo::SceneManager::Register(StartupSceneName, [screen] {
        Lumo::Object* object = Lumo::Object::Create("GameServices");
        object->AddComponent<GameServices>();
        if (screen) {
            screen();
        }
    });
}

void GameServices::SetEntryScene(std::string name) {
    entryScene = std::move(name);
}

void GameServices::Awake() {
    // The object has to outlive the load of the entry scene; Rebuild destroys it explicitly.
    Lumo::Object::DontDestroyOnLoad(GetObject());
    catalog = std::make_unique<StoreCatalog>();
    Fondant::Game::Common::AccountServices::Attach(this);
}

void GameServices::Start() {
    startUp = StartRoutine(StartUp());
}

Lumo::Routine GameServices::StartUp() {
    OstrelSDK::LumoMainThreadDispatcher::EnsureExists();
    // Subscribed before Initialize and Bootstrap, so that events they raise reach HandleEvent.
    OstrelSdkLumo::OnEvent += Handler(this);

    std::shared_ptr<Lumo::WebRequest> request = Lumo::WebRequest::Get(ConfigPath, ConfigTimeoutSeconds);
    std::function<bool()> done = [request] { return request->IsDone(); };
    co_await Lumo::WaitUntil(done);

    const bool loaded = request->Succeeded();
    const std::string config = loaded ? request->Text() : std::string();
    request.reset();
    // Each step runs only if the one before succeeded. A failure sets initFailed, and LateUpdate
    // puts up the fallback screen.
    if (loaded && OstrelSdkLumo::Initialize(config) && OstrelSdkLumo::InstallBuiltinUi()) {
        OstrelSdkLumo::SetSnapshotProvider(std::make_shared<Snapshot>(this));
        OstrelSdkLumo::Bootstrap();
        // The deadline counts from here, as the configuration request has a timeout of its own.
        startupHeardAt = Lumo::Time::RealtimeSinceStartup();
        StartRoutine(StartupDeadline());
    } else {
        initFailed = true;
    }
}

// Checks every quarter second of real time until start-up succeeds, fails or closes. HandleEvent
// moves startupHeardAt forward with the events it accepts, so the deadline measures silence and
// not the whole length of the start-up.
Lumo::Routine GameServices::StartupDeadline() {
    while (!ready && !initFailed && !closing) {
        co_await Lumo::WaitForSecondsRealtime(0.25f);
        const double now = Lumo::Time::RealtimeSinceStartup();
        if (startupWaitsForPlayer) {
            // The clock is held at the present while the player decides, so the full deadline is
            // available afterwards.
            startupHeardAt = now;
        } else if (!ready && !initFailed && now - startupHeardAt >= StartupDeadlineSeconds) {
            // A lost answer must not leave a blank screen for good.
            Lumo::Log::Warning("Game services did not answer within the start-up deadline");
            // Marks the failure as a timeout, the one kind that BootstrapReady takes back.
            startupTimedOut = true;
            startupTitle = FallbackText;
            startupProblem = _("The account service did not answer in time. Press Retry to try again.");
            initFailed = true;
        }
    }
}

void GameServices::HandleEvent(const std::string& name, const std::string& json) {
    if (closing) {
        return;
    }
    const Document event = ServicesDetail::ParseObject(json);
    // An event without a whole-number timestamp is let through. Unsigned values are compared as
    // unsigned, because one above the signed range would turn negative and look old.
    if (const auto it = event.find(SdkMembers::Timestamp); it != event.end() && it->is_number_integer()) {
        // Raised before this component existed (a previous run's leftovers).
        const bool older = it->is_number_unsigned()
                               ? it->get<std::uint64_t>() < static_cast<std::uint64_t>(sessionStartedAt)
                               : it->get<std::int64_t>() < sessionStartedAt;
        if (older) {
            return;
        }
    }
    const std::optional<std::string> clientPurchaseId =
        ServicesDetail::StringMember(event, SdkMembers::ClientPurchaseId);

    // An accepted event restarts the deadline. TermsRequired suspends it until the login state
    // changes or the bootstrap is ready.
    if (!ready) {
        startupHeardAt = Lumo::Time::RealtimeSinceStartup();
        if (name == SdkEvents::TermsRequired) {
            startupWaitsForPlayer = true;
        } else if (name == SdkEvents::LoginStateChanged || name == SdkEvents::BootstrapReady) {
            startupWaitsForPlayer = false;
        }
    }
        // The purchase has its own time of last news. A change of the payment window counts
        // whatever id it carries, other events only with the id of the active purchase.
        if (activePurchase && (clientPurchaseId == activePurchase || name == SdkEvents::PaymentUiStateChanged)) {
        purchaseHeardAt = Lumo::Time::RealtimeSinceStartup();
    }
    if (name == SdkEvents::OnInitResult) {
        // Only an explicit false is a failure; an absent or non-boolean value leaves start-up
        // running.
        if (const auto ok = event.find(SdkMembers::Ok); ok != event.end() && ok->is_boolean() && !ok->get<bool>()) {
            initFailed = true;
            const std::optional<std::string> code = ServicesDetail::StringMember(event, SdkMembers::ErrorCode);
            const std::optional<std::string> message = ServicesDetail::StringMember(event, SdkMembers::Message);
            // These two cases set their own title and text; for other codes both stay as they
            // were.
            if (code == OstrelSDK::InitErrorCodes::Storage) {
                startupTitle = StorageTitle;
                // TRANSLATORS: {0} is the host's own words for what went wrong with the file.
                startupProblem = Lumo::Translation::Format(
                    _("{0}.\n\nFree some disk space or make the file writable, then press Retry."),
                    {message.value_or(_("A file cannot be used"))});
            } else if (code == OstrelSDK::InitErrorCodes::ServerUnavailable && message && !message->empty()) {
                startupTitle = FallbackText;
                startupProblem = Lumo::Translation::Format(
                    _("Signing in failed: {0}.\n\nPress Retry once that is fixed."), {*message});
            }
        }
    } else if (name == SdkEvents::BootstrapReady) {
        BootstrapReady();
    } else if (name == SdkEvents::PaymentUiStateChanged) {
        paymentVisible = ServicesDetail::IsTrue(event, SdkMembers::Visible);
    } else if (name == SdkEvents::PurchasePending || name == SdkEvents::PurchaseCanceled ||
               name == SdkEvents::PurchaseStartFailed) {
        OnPurchaseSettled(name, clientPurchaseId, event);
    } else if (name == SdkEvents::PurchaseVerified) {
        // A purchase can be verified before the progress is bound, so it waits in the queue that
        // EnterGame empties.
        if (ready) {
            DeliverPurchase(event);
        } else {
            verifiedDuringLogin.push_back(event);
        }
    } else if (name == SdkEvents::PurchaseFinished) {
        OnPurchaseFinished(event);
    } else if (name == SdkEvents::RedeemResult) {
        // A redelivered gift waits for the bound progress as a purchase does. Other results go to
        // CompleteGift at once, ready or not.
        if (ServicesDetail::IsTrue(event, SdkMembers::Redelivery)) {
            if (ready) {
                DeliverGift(event);
            } else {
                verifiedDuringLogin.push_back(event);
            }
        } else {
            CompleteGift(event);
        }
    }
}

void GameServices::BootstrapReady() {
    if (startupTimedOut && !ready) {
        // Late, not lost: the player was told to wait or retry, and the game can start now.
        startupTimedOut = false;
        startupProblem.clear();
        initFailed = false;
    }
    // Stops a repeated event from entering the game twice, and keeps a failure other than the
    // timeout in force.
    if (ready || initFailed) {
        return;
    }
    try {
        PlayerProgress::Bind(OstrelSdkLumo::GetUserId());
    } catch (const Fondant::Core::StorageError& error) {
        FailBinding(error);
        return;
    } catch (const Fondant::Core::JsonError& error) {
        // The game's configuration, which the progress defaults come from, is broken.
        FailBinding(error);
        return;
    } catch (const Fondant::Core::DataError& error) {
        // No account id to bind: waiting would leave a blank screen with no way out.
        FailBinding(error);
        return;
    }
    // Setting initFailed shows the fallback screen while the restore is pending. LateUpdate clears
    // both flags and enters the game once the progress has an owner and needs no restore.
    if (PlayerProgress::NeedsRestore()) {
        initFailed = true;
        waitingForRestore = true;
        return;
    }
    EnterGame();
}

void GameServices::EnterGame() {
    // Set first, because RequestCatalog and FlushProgress return at once without it.
    ready = true;
    billingAvailable = OstrelSdkLumo::CanUsePayments();
    RecoverGifts();
    // Purchases and redelivered gifts share the queue and are handed over in order of arrival,
    // told apart by their source. Each one leaves the queue before its delivery, so an event
    // raised meanwhile finds the queue in order.
    while (!verifiedDuringLogin.empty()) {
        const Document result = std::move(verifiedDuringLogin.front());
        verifiedDuringLogin.pop_front();
        if (ServicesDetail::StringMember(result, SdkMembers::Source) == OstrelSDK::GrantSources::Redeem) {
            DeliverGift(result);
        } else {
            DeliverPurchase(result);
        }
    }
    RequestCatalog(false);
    // Comes last, so the queued grants are handed over before the scene is loaded.
    Lumo::SceneManager::LoadScene(entryScene);
}

// Held until LateUpdate finds the start-up scene gone. An amount above 0 selects the coin
// celebration, 0 a plain toast.
void GameServices::ShowAfterEntry(const std::string& message, std::int64_t coins) {
    afterEntry.push_back({message, coins});
}

void GameServices::AnnounceMerged(std::int64_t coinsGained, bool levelsChanged) {
    auto* manager = Fondant::Game::Common::PuzzleMatchManager::instance;
    if (ready && manager) {
        if (manager->livesSystem) {
            manager->livesSystem->RestoreCountdown();
        }
        if (manager->coinsSystem) {
            manager->coinsSystem->RefreshCoins();
        }
    }
    const std::string& scene = Lumo::SceneManager::ActiveScene();
    if (ready && levelsChanged &&
        (scene == HomeSceneName || scene == Fondant::Game::Scenes::KitNavigation::LevelMapSceneName)) {
        // Levels and stars show what the scene read when it opened. Counters follow by
        // themselves, so coins alone reload nothing (a reload would also take the toasts away).
        Lumo::SceneManager::LoadScene(scene);
        // Holds the notices back until the reloaded scene is in, or they would go away with the
        // old one. A reload in frame 100 stores 101, and the notices show from frame 102.
        noticesAfterFrame = Lumo::Time::FrameCount() + 1;
    }
    // A loss of coins is passed as 0, which gives the message without a celebration.
    ShowAfterEntry(OtherDeviceAdded, coinsGained > 0 ? coinsGained : 0);
}

void GameServices::LateUpdate() {
    // Two frames on, the scene the restore loaded is in, whether it was applied inside a frame
    // or between two.
    if (restoredInFrame >= 0 && ready && Lumo::Time::FrameCount() > restoredInFrame + 1 &&
        Lumo::SceneManager::ActiveScene() != StartupSceneName) {
        // -1 stands for no restore to announce, so the toast appears once per restore.
        restoredInFrame = -1;
        GameToast::Show(CloudRestored);
    }
    if (ready && !afterEntry.empty() && Lumo::SceneManager::ActiveScene() != StartupSceneName &&
        Lumo::Time::FrameCount() > noticesAfterFrame) {
        for (const Notice& notice : afterEntry) {
            if (notice.coins > 0) {
                Fondant::Game::UI::CoinsArrival::Celebrate(notice.coins, notice.message);
            } else {
                GameToast::Show(notice.message);
            }
        }
        afterEntry.clear();
    }
    // Done before the fallback check below, so the screen is taken down in the frame in which the
    // restore completes.
    if (waitingForRestore && !PlayerProgress::NeedsRestore() && PlayerProgress::Owner()) {
        initFailed = false;
        waitingForRestore = false;
        EnterGame();
    }
    // The screen follows the flag from frame to frame, so code that sets or clears initFailed need
    // not touch the screen itself.
    if (initFailed && !closing) {
        ShowFallback();
    } else if (fallbackScreen) {
        HideFallback();
    }
    if (PlayerProgress::Dirty() && Lumo::Time::RealtimeSinceStartup() >= flushRetryAt) {
        FlushProgress(false);
    }
}

// Commits to the local store first and informs the cloud second; when the commit fails, neither
// cloud call is made. A normal flush marks the cloud copy as dirty, while an immediate one saves
// it now, even if nothing has changed locally.
void GameServices::FlushProgress(bool immediate) {
    if (!ready) {
        return;
    }
    if (PlayerProgress::Dirty()) {
        // A full or failing disk keeps the change in memory (still dirty) and the game running;
        // the per-frame flush tries again shortly.
        try {
            PlayerProgress::Commit(*PlayerProgress::State());
        } catch (const Fondant::Core::StorageError& error) {
            FlushFailed(error.what());
            return;
        }
        flushFailing = false;
        if (!immediate) {
            OstrelSdkLumo::MarkCloudDirty("gameplay");
            return;
        }
    } else if (!immediate) {
        return;
    }
    OstrelSdkLumo::SaveCloudNow("settlement");
}

// After a failure at 20.0 seconds the per-frame flush waits until 21.0. The warning is logged for
// the first failure in a row, and a successful commit clears the flag.
void GameServices::FlushFailed(const std::string& reason) {
    flushRetryAt = Lumo::Time::RealtimeSinceStartup() + FlushRetrySeconds;
    if (!flushFailing) {
        Lumo::Log::Warning("Unable to save progress: " + reason);
    }
    flushFailing = true;
}

void GameServices::Unregister() {
    OstrelSdkLumo::OnEvent -= Handler(this);
}

// Takes the session down and begins again from the start-up scene within the same process.
// `closing` is set first, so that events raised during the teardown are ignored and OnDestroy does
// not notify the SDK a second time.
void GameServices::Rebuild() {
    closing = true;
    ready = false;
    StopAllRoutines();
    Unregister();
    OstrelSdkLumo::OnHostDestroy();
    OstrelSdkLumo::ResetForColdStart();
    PlayerProgress::Detach();
    Fondant::Game::Common::AccountServices::Detach(this);

    if (auto* manager = Fondant::Game::Common::PuzzleMatchManager::instance) {
        Lumo::Object::Destroy(manager->GetObject());
    }
    for (const char* singleton : {"SoundManager", "BackgroundMusic"}) {
        if (Lumo::Object* object = Lumo::Object::Find(singleton)) {
            Lumo::Object::Destroy(object);
        }
    }
    Lumo::Tween::CancelAll();
    HideFallback();
    Lumo::Object::Destroy(GetObject());
    // The registered loader creates the GameServices that replaces this one.
    Lumo::SceneManager::LoadScene(StartupSceneName);
}

// After a successful sign-out the application restarts, or Rebuild runs if it cannot. A failed
// sign-out with the player still signed in shows a toast and keeps the session. If it failed but
// the player is no longer signed in, Rebuild runs as well.
void GameServices::Logout() {
    if (!ready || closing) {
        return;
    }
    if (OstrelSdkLumo::SignOut()) {
        ready = false;
        closing = true;
        // Interface input is stopped before the progress is detached, so that no button acts on a
        // game without an account.
        if (Lumo::UI::EventSystem* events = Lumo::UI::EventSystem::Current()) {
            events->SetEnabled(false);
        }
        PlayerProgress::Detach();
        Unregister();
        if (OstrelSdkLumo::RestartApplication()) {
            return;
        }
    } else if (OstrelSdkLumo::IsSignedIn()) {
        GameToast::Show(_("Sign out failed. Please retry."));
        return;
    }
    Rebuild();
}

void GameServices::OnApplicationPause(bool paused) {
    if (paused) {
        Pause();
    } else {
        Resume();
    }
}

void GameServices::Pause() {
    if (closing) {
        return;
    }
    // Flushed before the SDK is paused, so that it already knows of the change. The platform may
    // end a paused application without another call.
    FlushProgress(false);
    OstrelSdkLumo::OnHostPause();
    OstrelSdkLumo::OnHostStop();
}

void GameServices::Resume() {
    if (closing) {
        return;
    }
    OstrelSdkLumo::OnHostResume();
    if (ready) {
        // Whether payments are possible may have changed while the application was away.
        billingAvailable = OstrelSdkLumo::CanUsePayments();
    }
}

void GameServices::OnApplicationQuit() {
    // Quitting saves in the same way as a pause, and does nothing if the session is already
    // closing.
    Pause();
}

void GameServices::OnDestroy() {
    HideFallback();
    Unregister();
    // Rebuild has already made this call by the time it destroys the object.
    if (!closing) {
        OstrelSdkLumo::OnHostDestroy();
    }
    Fondant::Game::Common::AccountServices::Detach(this);
}

// ---- catalog ----------------------------------------------------------------------------

void GameServices::RequestCatalog(bool resumed) {
    if (!ready) {
        return;
    }
    // Refreshed on every call once the game is ready, even if no fetch follows. One fetch runs at
    // a time, and the minimum interval applies to resumed calls alone.
    billingAvailable = OstrelSdkLumo::CanUsePayments();
    if (fetching) {
        return;
    }
    if (resumed && Lumo::Time::RealtimeSinceStartup() - lastFetch < CatalogResumeSeconds) {
        return;
    }
    fetching = true;
    fetch = StartRoutine(Fetch());
}

namespace {
// `retry` is set apart from `data`: an answer can lack a catalog and still not be worth another
// try.
struct EnvelopeReading {
    bool parsed = false;
    bool retry = false;
    std::optional<std::string> data;  // the catalog to accept, as compact JSON
};

EnvelopeReading ReadEnvelope(const std::string& text) {
    EnvelopeReading reading;
    GameServices::Document envelope;
    try {
        envelope = ServicesDetail::ParseObject(text, true);
    } catch (const Fondant::Core::JsonError&) {
        return reading;
    }
    reading.parsed = true;
    std::int32_t status = 0;
    StoreCatalog::Integer(OstrelSDK::JsonNode::Member(&envelope, Envelope::HttpStatus), status);
    // Both the reading and the value are tested, so an absent code does not pass for the 0 of
    // success.
    std::int32_t code = -1;
    const bool codeZero =
        StoreCatalog::Integer(OstrelSDK::JsonNode::Member(&envelope, Envelope::Code), code) && code == 0;
    const auto errorCode = envelope.find(Envelope::ErrorCode);
    // Absent, null and empty text all mean no error; a value of another type, such as a number,
    // counts as one.
    const bool noError = errorCode == envelope.end() || errorCode->is_null() ||
                         (errorCode->is_string() && errorCode->get_ref<const std::string&>().empty());
    const auto data = envelope.find(Envelope::Data);
    if (status >= 200 && status <= 299 && codeZero && noError && data != envelope.end() &&
        data->is_object()) {
        reading.data = OstrelSDK::JsonNode::Write(*data);
    }
    // A status of 503 is tried again, a 404 is not unless the error code names a network error.
    reading.retry = status >= 500 || (errorCode != envelope.end() && errorCode->is_string() &&
                                      errorCode->get_ref<const std::string&>() == Envelope::NetworkError);
    return reading;
}
}  // namespace

// Makes up to three attempts, with pauses of 1 and 2 seconds between them. An answer that does not
// parse ends the fetch at once.
Lumo::Routine GameServices::Fetch() {
    for (int attempt = 0; attempt < 3; ++attempt) {
        lastFetch = static_cast<float>(Lumo::Time::RealtimeSinceStartup());
        // Shared with the callback, so an answer that arrives after the routine was stopped still
        // has a place to be written to.
        auto answer = std::make_shared<std::optional<std::string>>();
        // Empty text becomes an empty object, which parses but holds no catalog and asks for no
        // retry.
        OstrelSdkLumo::RequestStoreCatalog(
            [answer](const std::string& text) { *answer = text.empty() ? std::string("{}") : text; });
        std::function<bool()> arrived = [answer] { return answer->has_value(); };
        co_await Lumo::WaitUntil(arrived);

        const EnvelopeReading reading = ReadEnvelope(**answer);
        if (!reading.parsed) {
            break;
        }
        if (reading.data) {
            catalog->Accept(*reading.data, true, true);
        }
        if (attempt == 2 || !reading.retry) {
            break;
        }
        co_await Lumo::WaitForSecondsRealtime(static_cast<float>(attempt + 1));
    }
    // Every way out of the loop leads here; with the flag left set, RequestCatalog would refuse
    // all later fetches.
    fetching = false;
}
