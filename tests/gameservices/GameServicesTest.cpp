/*
 * Drives a GameServices component through start-up, failed starts, restores, saving, pause, logout
 * and cloud snapshots inside a simulated ServicesWorld. The tests feed SDK events in through
 * HandleEvent and run frames. They then compare the calls recorded by the scripted bridge, the
 * progress file on disk and the words drawn on the start-up screen. The order matters: Start
 * builds the component, BootstrapReady lets it into the game, and a frame is run between an event
 * and the checks on scene loads. A rebuild, a Retry or a Restart replaces the component, so
 * pointers to it are fetched anew afterwards.
 */
#include <cerrno>
#include <string_view>
#include <vector>

#include "ServicesTest.h"
#include "common/CoinsSystem.h"
#include "common/PuzzleMatchManager.h"
#include "core/Errors.h"
#include "engine/FileSystemCalls.h"
#include "engine/Object.h"
#include "engine/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "popups/SettingsPopup.h"
#include "services/GameToast.h"

namespace {

using Json = nlohmann::ordered_json;

// The words of the start-up screen, title first, and its buttons' labels.
std::vector<std::string> ScreenWords() {
    std::vector<std::string> words;
    // With no component or no screen the list stays empty. A positive Shows therefore also proves
    // that the screen is up, while a negative one holds just as well when there is no screen at
    // all.
    if (GameServices* services = GameServices::Instance(); services && services->FallbackScreen()) {
        for (const Lumo::UI::Text* text :
             services->FallbackScreen()->GetComponentsInChildren<Lumo::UI::Text>()) {
            words.push_back(text->text);
        }
    }
    return words;
}

// Looks for a substring in one text component at a time, so a phrase split over two components is
// not found.
bool Shows(const std::string& words) {
    for (const std::string& shown : ScreenWords()) {
        if (shown.find(words) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Button labels are text components below the screen, so the same search covers the message and
// both buttons.
bool DrawsFallback() {
    return Shows(GameServices::FallbackText) && Shows("Retry") && Shows("Quit");
}

// Presses a button of the start-up screen as a tap would.
bool PressOnScreen(const std::string& label) {
    GameServices* services = GameServices::Instance();
    if (!services || !services->FallbackScreen()) {
        return false;
    }
    for (Lumo::UI::Button* button : services->FallbackScreen()->GetComponentsInChildren<Lumo::UI::Button>()) {
        const Lumo::UI::Text* text = button->GetObject()->GetComponentInChildren<Lumo::UI::Text>();
        // Unlike Shows, the whole label has to match. The false at the end tells the caller that
        // nothing was pressed, which is why the tests assert on it before they go on.
        if (text && text->text == label) {
            button->onClick.Invoke();
            // Returning at once matters, because the handler may take down the screen that the
            // remaining buttons belong to.
            return true;
        }
    }
    return false;
}

TEST_F(ServicesTest, StartsTheSdkThenEntersTheGameForTheSignedInAccount) {
    GameServices* services = world->Start();
    ASSERT_NE(services, nullptr);
    EXPECT_FALSE(services->Ready());
    // The whole list is compared, so an extra call or a changed order fails just as a missing call
    // does.
    const std::vector<std::string> expected = {"attachLumo", "initialize", "installBuiltinUi",
                                               "setSnapshotProvider", "bootstrap"};
    EXPECT_EQ(world->Bridge()->CallNames(), expected);
    // ArgsOf holds one list per call: the first index picks the call, the second its argument.
    EXPECT_EQ(world->ArgsOf("initialize").at(0).at(0), "{\"mode\":\"test\"}")
        << "the file goes through untouched";
    EXPECT_EQ(world->homeLoads, 0);

    services->HandleEvent("BootstrapReady", "{}");
    world->Frame();
    EXPECT_TRUE(services->Ready());
    EXPECT_TRUE(services->CanBuy());
    EXPECT_EQ(world->homeLoads, 1);
    EXPECT_EQ(PlayerProgress::Owner(), ServicesWorld::Owner);
    EXPECT_EQ(world->Bridge()->CatalogRequests().size(), 1u) << "entering asks for the catalog";

    services->HandleEvent("BootstrapReady", "{}");
    world->Frame();
    EXPECT_EQ(world->homeLoads, 1) << "a second BootstrapReady changes nothing";
    // Just the parent is checked, which leaves open how an owner's own folder is named.
    EXPECT_EQ(PlayerProgress::DirectoryPath().parent_path(), world->DataDirectory() / "accounts");
}

// Each case breaks the start in its own way and then expects the same outcome: the failed state,
// the fallback screen, and a rebuild that leaves exactly one new component. Restart gives every
// case a fresh world, so a bridge scripted for one does not affect the next.
TEST_F(ServicesTest, FailedStartShowsTheFallbackAndRetryStartsOverFromColdSdk) {
    struct Case {
        const char* name;
        // Runs before Start, so a case can take a file away or script a bridge that does not exist
        // yet.
        std::function<void(ServicesWorld&)> breakIt;
        // Set for the case whose start is left undisturbed and is failed afterwards by an
        // OnInitResult event.
        bool raiseInitResult = false;
    };
    const Case cases[] = {
        {"configuration missing",
         [](ServicesWorld& w) {
             std::filesystem::remove(w.root / "assets/StreamingAssets/config/ossdk_direct_config.json");
         }},
        {"built-in UI refused",
         [](ServicesWorld& w) {
             w.bridges.OnCreate(
                 [](OstrelSDK::ScriptedBridge& bridge) { bridge.SetBool("installBuiltinUi", false); });
         }},
        {"initialise throws", [](ServicesWorld& w) { w.bridges.FailCreation("no device side"); }},
        {"init result false", [](ServicesWorld&) {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        // Files survive Restart, so the configuration deleted by the first case has to be written
        // again for the later ones.
        ServicesWorld::WriteFile(root / "assets/StreamingAssets/config/ossdk_direct_config.json", "{}");
        c.breakIt(*world);
        GameServices* first = world->Start();
        ASSERT_NE(first, nullptr);
        if (c.raiseInitResult) {
            first->HandleEvent("OnInitResult", R"({"ok":false,"errorCode":"CONFIG_INVALID"})");
        }
        world->Frame();
        EXPECT_TRUE(first->InitFailed());
        EXPECT_TRUE(DrawsFallback());
        // A definite failure is final for this component. A missed deadline is not: there a late
        // BootstrapReady still enters the game.
        first->HandleEvent("BootstrapReady", "{}");
        EXPECT_FALSE(first->Ready()) << "BootstrapReady is ignored once start-up failed";

        const std::string firstSession = first->SessionId();
        // Plants a manager and a running tween so that the rebuild has something to clear; either
        // one left over would reach into the new start.
        Fondant::Game::Common::PuzzleMatchManager::EnsureExists();
        Lumo::Tween::Value(0, 1, 10, [](float) {});
        first->Rebuild();
        world->Frame();
        EXPECT_EQ(Fondant::Game::Common::PuzzleMatchManager::instance, nullptr);
        EXPECT_EQ(Lumo::Tween::RunningCount(), 0u);
        ASSERT_NE(GameServices::Instance(), nullptr) << "SdkStartup is loaded again";
        // The new session id rules out that the old component was kept, and the count of one rules
        // out that both live side by side.
        EXPECT_NE(GameServices::Instance()->SessionId(), firstSession);
        EXPECT_EQ(Lumo::Object::FindObjectsOfType<GameServices>().size(), 1u);
    }
}

TEST_F(ServicesTest, ALostStartUpAnswerShowsRetryAtItsDeadlineAndALateOneStillEnters) {
    // The deadline in frames at 60 a second, plus one second to spare. A deadline of 20 seconds,
    // for example, would give 20 * 60 + 60 = 1260 frames.
    const int deadlineFrames = static_cast<int>(GameServices::StartupDeadlineSeconds * 60) + 60;
    GameServices* services = world->Start();
    ASSERT_NE(services, nullptr);
    // The consent screen waits for the player as long as they read it.
    services->HandleEvent("TermsRequired", R"({"documentVersion":"1"})");
    world->Frame(deadlineFrames);
    EXPECT_FALSE(services->InitFailed());
    EXPECT_EQ(GameServices::Instance()->FallbackScreen(), nullptr);
    // Accepted, and then the ready event is lost.
    services->HandleEvent("LoginStateChanged", R"({"signedIn":true})");
    world->Frame(deadlineFrames / 2);
    EXPECT_FALSE(services->InitFailed()) << "not before its deadline";
    world->Frame(deadlineFrames / 2 + 30);
    EXPECT_TRUE(services->InitFailed());
    EXPECT_TRUE(DrawsFallback());
    EXPECT_TRUE(Shows("did not answer in time"));
    // The answer was late, not lost: the game starts.
    services->HandleEvent("BootstrapReady", "{}");
    world->Frame();
    EXPECT_TRUE(services->Ready());
    EXPECT_EQ(world->homeLoads, 1);
    EXPECT_EQ(GameServices::Instance()->FallbackScreen(), nullptr);
}

// Two refusals lead to two screens. STORAGE_ERROR has a title of its own and shows the path out of
// the message, while SERVER_UNAVAILABLE keeps the general fallback and adds the host's message to
// it.
TEST_F(ServicesTest, AFailedStartSaysWhatFailedNamingTheFile) {
    GameServices* services = world->Start();
    ASSERT_NE(services, nullptr);
    services->HandleEvent(
        "OnInitResult",
        R"({"ok":false,"errorCode":"STORAGE_ERROR","message":"cannot open the server database (/srv/x/server.db): disk I/O error"})");
    world->Frame();
    EXPECT_TRUE(Shows(GameServices::StorageTitle));
    EXPECT_TRUE(Shows("/srv/x/server.db"));
    EXPECT_FALSE(Shows("installed completely")) << "not the bad-installation text";
    EXPECT_TRUE(Shows("Retry"));

    // A sign-in the host refused says why (a player name that is not UTF-8, say).
    Restart();
    services = world->Start();
    ASSERT_NE(services, nullptr);
    services->HandleEvent("OnInitResult",
                          R"({"ok":false,"errorCode":"SERVER_UNAVAILABLE","message":"the player name is not UTF-8 text"})");
    world->Frame();
    EXPECT_TRUE(DrawsFallback());
    EXPECT_TRUE(Shows("the player name is not UTF-8 text"));
}

// A progress file of version 2 cannot be used, so entering stops with both WaitingForRestore and
// InitFailed set and the home screen not loaded. Applying a good backup is then enough to get in,
// without another BootstrapReady.
TEST_F(ServicesTest, UnusableProgressWaitsForARestoreAndTheRestoreLetsTheGameIn) {
    const auto file =
        PlayerProgress::AccountDirectory(ServicesWorld::Owner) / PlayerProgress::ProgressFileName;
    ServicesWorld::WriteFile(file, R"({"version":2})");
    GameServices* services = world->Enter();
    ASSERT_NE(services, nullptr);
    EXPECT_TRUE(services->WaitingForRestore());
    EXPECT_TRUE(services->InitFailed());
    EXPECT_EQ(world->homeLoads, 0);

    GameServices::Snapshot snapshot(services);
    EXPECT_EQ(snapshot.BuildSnapshot(), "{}");
    // A valid state that was never played is refused while a restore is awaited. Over a usable
    // file the same kind of backup is accepted, as the test of the live component's snapshot
    // shows.
    Json empty = PlayerProgress::Empty();
    EXPECT_THROW(snapshot.ApplySnapshot(empty.dump()), Fondant::Core::DataError)
        << "an empty backup must not win";
    // The frames give the regular commit its chance to overwrite the file; it has to hold back as
    // long as the restore is awaited.
    world->Frame(3);
    EXPECT_EQ(ServicesWorld::ReadFile(file), R"({"version":2})") << "the broken file stays until restored";

    Json backup = PlayerProgress::Empty();
    backup["played"] = true;
    backup["values"]["num_coins"] = 777;
    snapshot.ApplySnapshot(backup.dump());
    world->Frame();
    EXPECT_TRUE(services->Ready());
    EXPECT_FALSE(services->InitFailed());
    EXPECT_EQ(world->homeLoads, 1);
    EXPECT_EQ(Coins(), 777);
    // Checked on disk as well as in memory, because a restore that was not written would be lost
    // at the next start.
    EXPECT_EQ(StoredProgress()["values"]["num_coins"], 777);
}

// Denies every open of the progress file, as a file of mode 000 does to a player.
class DeniedProgress : public Lumo::FileSystemCalls {
public:
    int Open(const char* path, int flags, mode_t mode) override {
        // Matching the end of the path covers whichever account folder is in use and lets other
        // files open as usual.
        if (std::string_view(path).ends_with(PlayerProgress::ProgressFileName)) {
            // Follows the POSIX contract of open: -1 as the result and the reason in errno, here
            // EACCES for permission denied.
            errno = EACCES;
            return -1;
        }
        return Lumo::FileSystemCalls::Open(path, flags, mode);
    }
};

TEST_F(ServicesTest, AProgressPathThatCannotBeOpenedIsNamedAndRetryWorksOnceFixed) {
    const std::filesystem::path file =
        PlayerProgress::AccountDirectory(ServicesWorld::Owner) / PlayerProgress::ProgressFileName;
    // create_directories makes the last part of the path too, so a folder now stands where the
    // file belongs.
    std::filesystem::create_directories(file);
    GameServices* services = world->Enter();
    ASSERT_NE(services, nullptr);
    EXPECT_TRUE(services->InitFailed());
    // A path that cannot be opened is told apart from a damaged file. Nothing is known to be wrong
    // with the progress itself, so no restore is awaited.
    EXPECT_FALSE(services->WaitingForRestore());
    EXPECT_TRUE(log.Contains(Lumo::LogLevel::Error, "Unable to open account progress"));
    EXPECT_TRUE(Shows(GameServices::UnreadableTitle));
    EXPECT_TRUE(Shows(file.string() + " is a folder, not a file"));
    EXPECT_FALSE(Shows(GameServices::StartOverLabel)) << "nothing here may be started over";

    // Retry while it is still a folder: the same screen; once it is moved away, the game is in.
    for (const bool fixed : {false, true}) {
        if (fixed) {
            std::filesystem::remove(file);
        }
        ASSERT_TRUE(PressOnScreen("Retry"));
        world->Frame();
        // Retry leads to a new component, so the pointer is taken again and BootstrapReady has to
        // be sent once more.
        services = world->Start();
        ASSERT_NE(services, nullptr);
        services->HandleEvent("BootstrapReady", "{}");
        world->Frame();
        // In the first round the folder is still there: not ready, title shown. In the second it
        // is gone and both results turn round.
        EXPECT_EQ(services->Ready(), fixed);
        EXPECT_EQ(Shows(GameServices::UnreadableTitle), !fixed);
    }

    Restart();
    DeniedProgress denied;
    // The file system is handed over by address and lives in this function. It is taken out again
    // right after entry, before the assertion below, which would leave the test early and with a
    // dangling pointer in place.
    PlayerProgress::SetFileSystem(&denied);
    services = world->Enter();
    PlayerProgress::SetFileSystem(nullptr);
    ASSERT_NE(services, nullptr);
    EXPECT_TRUE(services->InitFailed());
    EXPECT_TRUE(Shows(file.string() + " may not be read or written by this user"));

    Restart("");
    services = world->Enter();
    ASSERT_NE(services, nullptr);
    EXPECT_TRUE(services->InitFailed())
        << "no account id: the fallback offers Retry instead of a blank screen";
    EXPECT_TRUE(Shows("No player is signed in"));
}

// No cloud copy came back for a damaged file: one press starts a fresh progress and keeps the
// damaged file, untouched, beside it under a dated name that the log names.
TEST_F(ServicesTest, ADamagedFileWithoutABackupStartsOverWithOnePress) {
    const std::filesystem::path file =
        PlayerProgress::AccountDirectory(ServicesWorld::Owner) / PlayerProgress::ProgressFileName;
    // This text is not JSON at all, where the version 2 file above was well formed. Both end in
    // waiting for a restore.
    ServicesWorld::WriteFile(file, "garbage{");
    GameServices* services = world->Enter();
    ASSERT_NE(services, nullptr);
    EXPECT_TRUE(services->WaitingForRestore());
    EXPECT_TRUE(Shows(GameServices::DamagedTitle));
    EXPECT_EQ(world->homeLoads, 0);

    ASSERT_TRUE(PressOnScreen(GameServices::StartOverLabel));
    world->Frame();
    // The press lets the same component in, so unlike after Retry the pointer stays good and no
    // second BootstrapReady is needed.
    EXPECT_TRUE(services->Ready());
    EXPECT_EQ(world->homeLoads, 1);
    EXPECT_EQ(services->FallbackScreen(), nullptr);
    EXPECT_EQ(StoredProgress(), PlayerProgress::Empty());

    // The date in the name is not known here, so the folder is searched by prefix.
    std::vector<std::filesystem::path> kept;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
        if (entry.path().filename().string().starts_with("progress.json.damaged-")) {
            kept.push_back(entry.path());
        }
    }
    // This has to stop the test when it fails, since front() on an empty vector is undefined.
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(ServicesWorld::ReadFile(kept.front()), "garbage{");
    EXPECT_TRUE(log.Contains(Lumo::LogLevel::Warning, "Damaged progress kept as " + kept.front().string()));
}

TEST_F(ServicesTest, EventsFromBeforeTheComponentAreIgnored) {
    GameServices& services = Enter();
    const std::string id = BeginPurchase(services);
    // The integer 1000 lies before the component was created, so the event is dropped. The string
    // with the same digits is not taken as a time, and that event is handled as if it carried
    // none.
    services.HandleEvent("PurchaseCanceled", Json{{"clientPurchaseId", id}, {"timestamp", 1000}}.dump());
    EXPECT_TRUE(services.ActivePurchase()) << "an old event is dropped";
    services.HandleEvent("PurchaseCanceled", Json{{"clientPurchaseId", id}, {"timestamp", "1000"}}.dump());
    EXPECT_FALSE(services.ActivePurchase()) << "a timestamp that is not an integer does not count";
    // The body of an event must be an object; an array is thrown back at the caller instead of
    // being passed over.
    EXPECT_THROW(services.HandleEvent("PurchaseCanceled", "[]"), Fondant::Core::JsonError);
}

TEST_F(ServicesTest, ProgressIsCommittedEveryFrameItChanges) {
    GameServices* services = world->Start();
    // Binding by hand gives the store an owner and a change before the game is entered, which is
    // the one state where a frame must not write.
    PlayerProgress::Bind(ServicesWorld::Owner);
    PlayerProgress::SetInt("num_coins", 42);
    world->Frame(2);
    EXPECT_FALSE(std::filesystem::exists(world->AccountDirectory() / PlayerProgress::ProgressFileName))
        << "nothing is written before the game is entered";

    services->HandleEvent("BootstrapReady", "{}");
    world->Frame();
    // Forgets the calls made while entering, so the list checked below comes from the single
    // commit that follows.
    world->Bridge()->ClearCalls();
    PlayerProgress::SetInt("next_level", 3);
    world->Frame();
    EXPECT_EQ(StoredProgress()["values"]["next_level"], 3);
    EXPECT_FALSE(PlayerProgress::Dirty());
    EXPECT_EQ(world->ArgsOf("markCloudDirty"), (std::vector<std::vector<std::string>>{{"gameplay"}}));

    services->FlushProgress(true);
    EXPECT_EQ(world->ArgsOf("saveCloudNow"), (std::vector<std::vector<std::string>>{{"settlement"}}))
        << "an immediate flush asks for a cloud save even with nothing to write";
}

TEST_F(ServicesTest, AFullDiskKeepsTheChangeAndTheGameRunning) {
    Enter();
    FullDisk disk;
    PlayerProgress::SetFileSystem(&disk);
    PlayerProgress::SetInt("next_level", 4);
    world->Frame(5);
    EXPECT_TRUE(PlayerProgress::Dirty());
    EXPECT_TRUE(log.Contains(Lumo::LogLevel::Warning, "Unable to save progress"));
    EXPECT_LT(disk.writes, 5) << "a failing disk is retried now and then, not every frame";
    GameServices::Instance()->FlushProgress(true);  // the level end's flush must not throw either

    disk.failing = false;
    // No new change is made here, so the kept one must be saved by the next spaced attempt. The
    // run has to outlast the pause between attempts.
    world->engine->RunFor(1.5);
    PlayerProgress::SetFileSystem(nullptr);
    EXPECT_FALSE(PlayerProgress::Dirty());
    EXPECT_EQ(StoredProgress()["values"]["next_level"], 4);
}

TEST_F(ServicesTest, LegacyCountersMoveIntoTheFirstAccountOnceAndOnlyWhenInRange) {
    // The marker says that the old counters were already taken over; without it, this entry counts
    // as the first.
    Lumo::Settings::DeleteKey("legacy_progress_claimed");
    // Two counters are out of range and two are good. On entry 99 and -5 give way to the starting
    // values while 3 and 2 are carried over, so one bad counter does not block the others.
    Lumo::Settings::SetInt("num_lives", 99);
    Lumo::Settings::SetInt("num_coins", -5);
    Lumo::Settings::SetInt("next_level", 3);
    Lumo::Settings::SetInt("level_stars_1", 2);
    Lumo::Settings::Save();
    Enter();
    const Json values = StoredProgress()["values"];
    EXPECT_EQ(values["num_lives"], PlayerProgress::Defaults().maxLives) << "99 lives are not carried over";
    EXPECT_EQ(values["num_coins"], ServicesWorld::InitialCoins) << "a negative balance is not carried over";
    EXPECT_EQ(values["next_level"], 3);
    EXPECT_EQ(values["level_stars_1"], 2);
    EXPECT_EQ(Lumo::Settings::GetInt("legacy_progress_claimed"), 1);
}

TEST_F(ServicesTest, PauseFlushesAndTellsTheSdkClosingIgnoresIt) {
    GameServices& services = Enter();
    PlayerProgress::SetInt("next_level", 5);
    world->Bridge()->ClearCalls();
    // No frame is run before the file is read: the pause itself must write, as a paused app may be
    // killed without another frame. The expected order also puts the commit ahead of the SDK's
    // pause calls.
    world->engine->GetEngine().NotifyPause(true);
    EXPECT_EQ(StoredProgress()["values"]["next_level"], 5);
    const std::vector<std::string> paused = {"markCloudDirty", "onHostPause", "onHostStop"};
    EXPECT_EQ(world->Bridge()->CallNames(), paused);

    world->Bridge()->ClearCalls();
    world->engine->GetEngine().NotifyPause(false);
    EXPECT_EQ(world->Bridge()->CallNames(), (std::vector<std::string>{"onHostResume", "canUsePayments"}));

    // With both calls answering true the logout goes all the way to closing. The owner is
    // released, and the pause and quit that follow must not reach the bridge any more.
    world->Bridge()->SetBool("signOut", true);
    world->Bridge()->SetBool("restartApplication", true);
    services.Logout();
    EXPECT_TRUE(services.Closing());
    EXPECT_FALSE(PlayerProgress::Owner());
    world->Bridge()->ClearCalls();
    world->engine->GetEngine().NotifyPause(true);
    world->engine->GetEngine().NotifyQuit();
    EXPECT_TRUE(world->Bridge()->CallNames().empty());
}

TEST_F(ServicesTest, LogoutThatTheSdkRefusesKeepsThePlayerIn) {
    GameServices& services = Enter();
    world->Bridge()->SetBool("signOut", false);
    // The settings popup's button.
    Lumo::Object::Create("Settings")->AddComponent<Fondant::Game::Popups::SettingsPopup>()->SignOut();
    EXPECT_EQ(world->Calls("signOut"), 1u);
    world->Frame();
    EXPECT_TRUE(services.Ready());
    EXPECT_EQ(Toasts(), std::vector<std::string>{"Sign out failed. Please retry."});

    // Signed out but no restart: a full rebuild from the start-up scene.
    world->Bridge()->SetBool("isSignedIn", false);
    const std::string session = services.SessionId();
    services.Logout();
    world->Frame();
    ASSERT_NE(GameServices::Instance(), nullptr);
    EXPECT_NE(GameServices::Instance()->SessionId(), session);
    EXPECT_FALSE(GameServices::Instance()->Ready());
}

TEST_F(ServicesTest, SnapshotSpeaksOnlyForTheLiveComponentAndItsFirstAccount) {
    GameServices& services = Enter();
    Fondant::Game::Common::PuzzleMatchManager::EnsureExists();
    // Kept through the account change and the rebuild below, because its refusals depend on what
    // has changed since it was made.
    GameServices::Snapshot snapshot(&services);
    PlayerProgress::SetInt("num_coins", 12);
    const std::string built = snapshot.BuildSnapshot();
    // The 12 coins were set without running a frame, yet the snapshot carries them: it matches the
    // state in memory.
    EXPECT_EQ(built, PlayerProgress::State()->dump());
    EXPECT_TRUE(snapshot.HasPersistableData(built));
    EXPECT_FALSE(snapshot.HasPersistableData("{}"));
    EXPECT_EQ(snapshot.MigrateSnapshot("{}"), PlayerProgress::Empty().dump());
    EXPECT_THROW(snapshot.MigrateSnapshot(R"({"version":2})"), Fondant::Core::DataError);

    // A restore while playing commits and shows the home screen again.
    Json backup = PlayerProgress::Empty();
    backup["played"] = true;
    backup["values"]["num_coins"] = 3;
    snapshot.ApplySnapshot(backup.dump());
    world->Frame();
    EXPECT_EQ(StoredProgress(), backup);
    // One load from entering and one from the restore.
    EXPECT_EQ(world->homeLoads, 2);
    // The player hears of it on the home screen the restore opened.
    world->Frame(2);
    const GameToast* toast = GameToast::Active();
    ASSERT_NE(toast, nullptr);
    // The message may still be queued behind another toast or already be on display, so the newest
    // is taken: the end of the queue or, if that is empty, the current one.
    EXPECT_EQ(toast->Messages().empty() ? toast->Current() : toast->Messages().back(),
              GameServices::CloudRestored);
    backup["played"] = false;
    snapshot.ApplySnapshot(backup.dump());
    EXPECT_EQ(StoredProgress(), backup) << "an unplayed backup may replace a usable file";

    // With another account signed in, building must fail, or one player's progress would be stored
    // for another. The owner is put back straight after, so that the second refusal can come from
    // the rebuild alone.
    world->Bridge()->SetText("getUserId", "someone-else");
    EXPECT_THROW(snapshot.BuildSnapshot(), Fondant::Core::InvalidOperationError);
    world->Bridge()->SetText("getUserId", ServicesWorld::Owner);
    services.Rebuild();
    world->Frame();
    EXPECT_THROW(snapshot.BuildSnapshot(), Fondant::Core::InvalidOperationError) << "expired after Retry";
}


// The host checks, migrates and applies one cloud copy in turn, and the store reads it once for
// the three: what is written is still the store's own text, whichever of the texts is applied.
TEST_F(ServicesTest, ACloudCopyCheckedMigratedAndAppliedIsWrittenAsTheStoreWritesIt) {
    GameServices& services = Enter();
    Fondant::Game::Common::PuzzleMatchManager::EnsureExists();
    GameServices::Snapshot snapshot(&services);
    const auto file = PlayerProgress::AccountDirectory(ServicesWorld::Owner) / PlayerProgress::ProgressFileName;
    // Holds the store's data with extra spaces, so that the text and the store's own form differ
    // and the file shows which of the two was written.
    const std::string spaced =
        R"({ "version" : 1, "walletSavedAt" : 5, "played" : true, "values" : { "num_coins" : 40, "num_lives" : 2 },)"
        R"( "processed" : { "tx-1" : "a/b", "tx-2" : "c/d" } })";
    const std::string written = PlayerProgress::Parse(spaced).dump();
    ASSERT_NE(written, spaced);

    for (const bool applyMigrated : {false, true}) {
        SCOPED_TRACE(applyMigrated ? "the migrated text applied" : "the cloud's text applied");
        EXPECT_TRUE(snapshot.HasPersistableData(spaced));
        const std::string migrated = snapshot.MigrateSnapshot(spaced);
        EXPECT_EQ(migrated, written);
        EXPECT_TRUE(snapshot.HasPersistableData(migrated));
        snapshot.ApplySnapshot(applyMigrated ? migrated : spaced);
        EXPECT_EQ(ServicesWorld::ReadFile(file), written);
        EXPECT_EQ(Coins(), 40);
        // Applied once, the copy is read afresh: a second restore of it is whole too.
        PlayerProgress::SetInt("num_coins", 1);
        snapshot.ApplySnapshot(applyMigrated ? migrated : spaced);
        EXPECT_EQ(Coins(), 40);
        EXPECT_EQ(ServicesWorld::ReadFile(file), written);
    }

    // A copy judged a moment ago does not vouch for another text.
    EXPECT_FALSE(snapshot.HasPersistableData(R"({"version":1,"walletSavedAt":0,"played":false,)"
                                             R"("values":{"num_coins":1,"num_lives":1},"processed":{}})"));
    // Without its closing brace the text is nearly the one just accepted, but no longer JSON. Both
    // calls throw, and the file keeps what it had.
    const std::string broken = written.substr(0, written.size() - 1);
    EXPECT_TRUE(snapshot.HasPersistableData(written));
    EXPECT_THROW(snapshot.HasPersistableData(broken), Fondant::Core::JsonError);
    EXPECT_THROW(snapshot.ApplySnapshot(broken), Fondant::Core::JsonError);
    EXPECT_EQ(ServicesWorld::ReadFile(file), written);
}

}  // namespace

namespace {

TEST_F(ServicesTest, TheKitsCoinsReachTheServices) {
    GameServices& services = Enter();
    auto* manager = Fondant::Game::Common::PuzzleMatchManager::EnsureExists();
    EXPECT_EQ(manager->CoinPurchaseBackend(), &services);
    std::vector<int> announced;
    manager->coinsSystem->Subscribe([&](int coins) { announced.push_back(coins); });
    world->Bridge()->ClearCalls();
    manager->coinsSystem->BuyCoins(10);
    // Read without running a frame, so the purchase itself must have written the new balance.
    EXPECT_EQ(StoredProgress()["values"]["num_coins"], ServicesWorld::InitialCoins + 10) << "settled at once";
    EXPECT_EQ(world->ArgsOf("saveCloudNow"), (std::vector<std::vector<std::string>>{{"settlement"}}));

    std::int64_t granted = 0;
    ASSERT_TRUE(services.Grant("k", "c", 5, granted));
    // Two changes give two notices, and each carries the total and not the amount added: first
    // plus 10, then plus 10 and 5.
    EXPECT_EQ(announced,
              (std::vector<int>{ServicesWorld::InitialCoins + 10, ServicesWorld::InitialCoins + 15}))
        << "a grant announces the new balance";
}

}  // namespace
