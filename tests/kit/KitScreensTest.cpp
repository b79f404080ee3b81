// The home scene, the level map, and the buy-lives and settings popups, tapped on screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <string>

#include "KitFixture.h"
#include "common/Level.h"
#include "core/Motion.h"
#include "engine/Audio.h"
#include "engine/Input.h"
#include "engine/Paths.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "engine/Translation.h"
#include "engine/ui/Image.h"
#include "popups/BuyCoinsPopup.h"
#include "popups/BuyLivesPopup.h"
#include "popups/PopupWidgets.h"
#include "popups/SettingsPopup.h"
#include "engine/Tween.h"
#include "scenes/GameScene.h"
#include "scenes/HomeScene.h"
#include "scenes/LevelMapScene.h"
#include "services/GameToast.h"
#include "ui/CoinsArrival.h"

using namespace Fondant::Game;

namespace {

// The result is null while no map scene is loaded, so the tests assert on it before they use it,
// and they fetch it only after the load that should have opened the map.
Scenes::LevelMapScene* Map() {
    return Lumo::Object::FindObjectOfType<Scenes::LevelMapScene>();
}

}  // namespace

TEST_F(KitFixture, HomeShowsTheStoredLivesCountdownAndCoinsAndFollowsThem) {
    Load(Navigation::HomeSceneName);
    EXPECT_EQ(TextAt("HomeCanvas/Counters/Lives"), std::to_string(manager->gameConfig.maxLives));
    EXPECT_EQ(TextAt("HomeCanvas/Counters/Countdown"), "Full");
    EXPECT_EQ(TextAt("HomeCanvas/Counters/Coins"), std::to_string(manager->gameConfig.initialCoins));

    // A life lost starts the countdown from a full interval, and it ticks each second.
    const int perLife = manager->gameConfig.timeToNextLife;
    // The countdown is read once at perLife and once a second lower. With more than 61 seconds to
    // start from, the later text still stands above a full minute, so both readings have a minutes
    // part.
    ASSERT_GT(perLife, 61);
    manager->livesSystem->RemoveLife();
    EXPECT_EQ(TextAt("HomeCanvas/Counters/Lives"), std::to_string(manager->gameConfig.maxLives - 1));
    EXPECT_EQ(TextAt("HomeCanvas/Counters/Countdown"),
              "Next life " + Popups::BuyLivesPopup::FormatCountdown(std::chrono::seconds(perLife)));
    // A little over one second lets exactly one whole-second tick pass: a run of exactly 1.0 could
    // stop just short of the tick, and one near 2.0 could take in a second one.
    host->RunFor(1.05);
    EXPECT_EQ(TextAt("HomeCanvas/Counters/Countdown"),
              "Next life " + Popups::BuyLivesPopup::FormatCountdown(std::chrono::seconds(perLife - 1)));

    // Spending all but 7 leaves 7 coins whatever the configured start is; from 100, for example,
    // it spends 93. The scene is not loaded again, so the label can only change by following the
    // coins system.
    manager->coinsSystem->SpendCoins(manager->gameConfig.initialCoins - 7);
    EXPECT_EQ(TextAt("HomeCanvas/Counters/Coins"), "7");

    Tap("HomeCanvas/Play");
    EXPECT_EQ(Active(), Navigation::LevelMapSceneName);
    ASSERT_NE(Map(), nullptr);
    EXPECT_EQ(TextAt("LevelMapCanvas/Counters/Coins"), "7");
}

// The home screen's candies bob a while, then rest so an idle screen stays still, and a touch
// wakes them again.
TEST_F(KitFixture, HomeCandiesBobThenRestUntilTouched) {
    Load(Navigation::HomeSceneName);
    auto* home = Lumo::Object::FindObjectOfType<Scenes::HomeScene>();
    ASSERT_NE(home, nullptr);
    ASSERT_FALSE(home->Floaters().empty());
    EXPECT_NE(At("HomeCanvas/Logo"), nullptr);
    EXPECT_TRUE(home->IsBobbing());
    // Rest positions share their index with the floaters. The value is copied here, so both later
    // comparisons use the same fixed point.
    const Lumo::Vec2 rest = home->FloaterRest()[0];
    host->RunFor(0.5);
    EXPECT_NE(home->Floaters()[0]->anchoredPosition, rest) << "moving";
    // Half a minute has to outlast the whole bobbing spell. The position is then compared exactly,
    // so the movement must end on the rest position itself and not merely close to it.
    host->RunFor(30);
    EXPECT_FALSE(home->IsBobbing());
    EXPECT_EQ(home->Floaters()[0]->anchoredPosition, rest) << "back at rest";
    EXPECT_EQ(Lumo::Tween::RunningCount(), 0u) << "nothing left to redraw for";
    // Press and release get a frame each, so that the input is seen as a touch going down and then
    // up. The corner point shows that the touch need not hit a candy.
    host->PointerDown({5, 5});
    host->Step();
    host->PointerUp({5, 5});
    host->Step();
    EXPECT_TRUE(home->IsBobbing());
}

TEST_F(KitFixture, HomeShowsCountersStoredBeforeItOpened) {
    // Both values are stored before the scene loads, so the labels must be filled from the store
    // as the scene opens, not by a change they hear of later.
    SetLives(2);
    SetCoins(12500);
    Load(Navigation::HomeSceneName);
    EXPECT_EQ(TextAt("HomeCanvas/Counters/Lives"), "2");
    EXPECT_EQ(TextAt("HomeCanvas/Counters/Coins"), "12,500") << "coins are shown with digit grouping";
}

TEST(KitCountdownFormat, MinutesAndSeconds) {
    struct Case {
        long long seconds;
        const char* shown;
    };
    // Minutes are not carried into hours, so 3600 seconds reads 60:00, and 61 splits into one
    // minute and one second. A time already past, such as -3, is shown as zero instead of with a
    // minus sign.
    for (const Case c :
         {Case{0, "00:00"}, Case{59, "00:59"}, Case{61, "01:01"}, Case{3600, "60:00"}, Case{-3, "00:00"}}) {
        EXPECT_EQ(Popups::BuyLivesPopup::FormatCountdown(std::chrono::seconds(c.seconds)), c.shown)
            << c.seconds;
    }
}

TEST_F(KitFixture, LevelMapLocksPastTheNextLevelAndShowsStars) {
    // With the next level at 3, levels 1 to 3 are open and 4 is the first locked one. No stars are
    // stored for 3, so it must come out open with zero stars.
    PlayerProgress::SetInt("next_level", 3);
    PlayerProgress::SetInt("level_stars_1", 2);
    PlayerProgress::SetInt("level_stars_2", 3);
    Load(Navigation::LevelMapSceneName);
    Scenes::LevelMapScene* map = Map();
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->levels.size(), Navigation::ShippedLevels().size());
    // The table below reaches level 4, the only locked case, so the shipped levels have to include
    // it.
    ASSERT_GE(map->levels.size(), 4u);
    EXPECT_EQ(map->currentLevel, 3);

    struct Case {
        int level;
        bool unlocked;
        int stars;
    };
    for (const Case c : {Case{1, true, 2}, Case{2, true, 3}, Case{3, true, 0}, Case{4, false, 0}}) {
        // A level has a node only while it is on screen, so the pointer is checked before the many
        // reads that follow.
        const auto* node = map->NodeFor(c.level);
        ASSERT_NE(node, nullptr) << c.level << " is on screen";
        EXPECT_EQ(map->InfoFor(c.level)->stars, c.stars) << c.level;
        EXPECT_EQ(node->button->interactable, c.unlocked) << c.level;
        EXPECT_EQ(node->lock->GetObject()->ActiveSelf(), !c.unlocked) << c.level;
        // Every node says which level it is, a locked one too.
        EXPECT_TRUE(node->number->GetObject()->ActiveSelf()) << c.level;
        EXPECT_EQ(node->number->text, std::to_string(c.level));
        EXPECT_EQ(node->halo->GetObject()->ActiveSelf(), c.level == 3)
            << c.level << ": only the next is marked";
        // Stars fill from the left: with two earned, indexes 0 and 1 show "Star" and index 2 shows
        // "StarEmpty". A locked level's star sprites are left unchecked.
        if (c.unlocked) {
            for (int s = 0; s < 3; ++s) {
                EXPECT_EQ(node->stars[s]->sprite, s < c.stars ? "Star" : "StarEmpty")
                    << c.level << " star " << s;
            }
        }
    }

    // A tap on a locked level does nothing.
    Tap("LevelMapCanvas/Level4");
    EXPECT_EQ(Active(), Navigation::LevelMapSceneName);
    EXPECT_EQ(Popup(Popups::BuyLivesPopup::Name), nullptr);
}

// A long path of levels: the view opens centred on the next level, drag, wheel and keys move it
// within the map's ends, and only the levels on screen have a node, from a pool that never runs
// short.
TEST_F(KitFixture, LevelMapScrollsALongPathWithPooledNodes) {
    std::vector<Scenes::LevelMapScene::LevelInfo> levels;
    // Levels 1 to 119 are won with three stars, 120 is open but has none, and 121 to 300 are
    // locked, so 120 is the one the view should open on.
    for (int level = 1; level <= 300; ++level) {
        levels.push_back({level, level <= 120, level < 120 ? 3 : 0});
    }
    // The lambda holds its own copy of the list, because the scene is built when "LongMap" is
    // loaded and not when it is registered.
    Lumo::SceneManager::Register("LongMap", [levels] { Scenes::LevelMapScene::Build(levels, 120); });
    Load("LongMap");
    Scenes::LevelMapScene* map = Map();
    ASSERT_NE(map, nullptr);
    // Scroll is the map height at the view's lower edge, so half the view height is added to get
    // the middle.
    const float centre = map->Scroll() + map->ViewHeight() / 2;
    EXPECT_NEAR(centre, map->LevelY(120), 1) << "the next level stands in the middle";
    ASSERT_NE(map->NodeFor(120), nullptr);
    EXPECT_EQ(map->NodeFor(1), nullptr);
    // The size is kept for the end of the test, where it must be unchanged after all the
    // scrolling. A dozen nodes at most have to serve 300 levels.
    const size_t pool = map->PoolSize();
    EXPECT_LE(pool, 12u);

    // Works out from the geometry which levels belong on screen, both edges included, and compares
    // that with the nodes handed out. The count in use is checked as well, since a node not given
    // back to the pool would not show up when asking level by level.
    const auto expectOnlyVisibleNodes = [&](const char* where) {
        const float bottom = map->Scroll();
        const float top = bottom + map->ViewHeight();
        int shown = 0;
        for (const auto& info : map->levels) {
            const float y = map->LevelY(info.level);
            const bool inside = y >= bottom && y <= top;
            EXPECT_EQ(map->NodeFor(info.level) != nullptr, inside) << where << ": level " << info.level;
            shown += inside ? 1 : 0;
        }
        EXPECT_EQ(map->NodesInUse(), shown) << where;
    };
    expectOnlyVisibleNodes("opened");

    // A drag upwards on screen shows the levels below; the map follows the finger.
    const Lumo::Rect view = map->viewport->ScreenRect();
    const float before = map->Scroll();
    // The pointer moves in screen pixels while the scroll is in map units, and the track's scale
    // converts between them. At a scale of 2, a drag of 200 pixels would move the map by 100
    // units.
    const float pixelsPerUnit = map->track->Frame().scale.y;
    host->PointerDown(view.Center());
    host->Step();
    // Ten moves of 20 pixels with a frame after each add up to 200 pixels, so the map sees a
    // continuing motion instead of one jump.
    for (int i = 1; i <= 10; ++i) {
        host->PointerMove({view.Center().x, view.Center().y + static_cast<float>(i) * 20});
        host->Step();
    }
    // This is measured while the pointer is still down, since the release adds the flick's own
    // travel to the scroll.
    EXPECT_NEAR(map->Scroll(), before - 200 / pixelsPerUnit, 1);
    host->PointerUp({view.Center().x, view.Center().y + 200});
    host->RunFor(1);
    EXPECT_LT(map->Scroll(), before - 200 / pixelsPerUnit + 1) << "a flick carries on downwards";
    EXPECT_EQ(Active(), "LongMap") << "a drag over a node is no tap";
    expectOnlyVisibleNodes("dragged");

    // The wheel away from the player goes up the path; keys step it; the ends hold.
    const float atWheel = map->Scroll();
    // The drag left the pointer 200 pixels off the centre, so it is brought back over the map
    // before the wheel turns.
    host->PointerMove(view.Center());
    Lumo::Input::QueueScroll(2);
    host->Step();
    EXPECT_NEAR(map->Scroll(), atWheel + 2 * Scenes::LevelMapScene::WheelStep, 1);
    // The step is checked only after half a second, which leaves time for an eased movement to
    // finish. The expected position still counts the two wheel steps made before it.
    Lumo::Input::QueueKey(Lumo::Key::Down);
    host->RunFor(0.5);
    EXPECT_NEAR(map->Scroll(),
                atWheel + 2 * Scenes::LevelMapScene::WheelStep - Scenes::LevelMapScene::KeyStep, 1);
    Lumo::Input::QueueKey(Lumo::Key::Home);
    host->RunFor(0.5);
    EXPECT_EQ(map->Scroll(), 0);
    // The limit applies inside ScrollBy itself, as the scroll is read before another frame runs.
    // The nodes are looked at only after the next step.
    map->ScrollBy(-500);
    EXPECT_EQ(map->Scroll(), 0) << "the bottom of the map holds";
    host->Step();
    ASSERT_NE(map->NodeFor(1), nullptr);
    expectOnlyVisibleNodes("bottom");
    // The distance is far more than the map is long, so the scroll must stop at MaxScroll exactly.
    map->ScrollBy(1e6f);
    EXPECT_EQ(map->Scroll(), map->MaxScroll());
    host->Step();
    ASSERT_NE(map->NodeFor(300), nullptr);
    expectOnlyVisibleNodes("top");
    // Level 300 is locked, and its node comes from the same pool that served open levels, so the
    // lock has to be set anew when a node changes its level.
    EXPECT_TRUE(map->NodeFor(300)->lock->GetObject()->ActiveSelf());
    // End goes to the next level to play, 120, and not to the top of the map where level 300
    // stands.
    Lumo::Input::QueueKey(Lumo::Key::End);
    host->RunFor(1);
    EXPECT_NEAR(map->Scroll() + map->ViewHeight() / 2, map->LevelY(120), 1);
    EXPECT_EQ(map->PoolSize(), pool);
    EXPECT_EQ(map->PoolMisses(), 0);
    Tap("LevelMapCanvas/Back");
    EXPECT_EQ(Active(), Navigation::HomeSceneName);
}

// After a win the map opens on the level just won, travels to the one it opened and unlocks it
// in front of the player; the next visit opens there at once.
TEST_F(KitFixture, LevelMapPlaysTheUnlockAfterAWin) {
    PlayerProgress::SetInt("next_level", 3);
    Load(Navigation::HomeSceneName);
    // These two fields tell the map which level was just won and that it opened another. The
    // stored next level is already 3, so the lock seen on it below comes from the pending unlock
    // and not from the saved progress.
    manager->lastSelectedLevel = 2;
    manager->unlockedNextLevel = true;
    Load(Navigation::LevelMapSceneName);
    Scenes::LevelMapScene* map = Map();
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->IsUnlockPlaying());
    ASSERT_NE(map->NodeFor(3), nullptr);
    EXPECT_TRUE(map->NodeFor(3)->lock->GetObject()->ActiveSelf()) << "still locked before the unlock plays";
    EXPECT_FALSE(map->NodeFor(3)->button->interactable);
    // Earlier sounds are dropped so that the count below covers the unlock alone.
    Lumo::Audio::ClearHistory();
    host->RunFor(2.5);
    EXPECT_FALSE(map->IsUnlockPlaying());
    // A level near the bottom cannot be centred, because the scroll stops at the end of the map.
    // With level 3 at height 300 and a view 1000 high, centring would need -200, and the clamp
    // makes it 0.
    EXPECT_NEAR(map->Scroll(), std::clamp(map->LevelY(3) - map->ViewHeight() / 2, 0.0f, map->MaxScroll()), 1);
    EXPECT_FALSE(map->NodeFor(3)->lock->GetObject()->ActiveSelf());
    EXPECT_TRUE(map->NodeFor(3)->button->interactable);
    EXPECT_TRUE(map->NodeFor(3)->halo->GetObject()->ActiveSelf());
    EXPECT_EQ(Lumo::Audio::PlayCount("Star"), 1);
    // The map clears the flag itself; if it stayed set, the next visit would lock level 3 and play
    // the scene again.
    EXPECT_FALSE(manager->unlockedNextLevel) << "the unlock plays once";
    Tap("LevelMapCanvas/Level3");
    EXPECT_EQ(Active(), Navigation::GameSceneName);
}

TEST_F(KitFixture, TappingAnUnlockedLevelStartsIt) {
    PlayerProgress::SetInt("next_level", 2);
    Load(Navigation::LevelMapSceneName);
    Tap("LevelMapCanvas/Level2");
    EXPECT_EQ(Active(), Navigation::GameSceneName);
    // The chosen level is followed through both places that hold it: the manager's selection and
    // the level the game scene has loaded.
    EXPECT_EQ(manager->lastSelectedLevel, 2);
    auto* scene = Lumo::Object::FindObjectOfType<Scenes::GameScene>();
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->level, nullptr);
    EXPECT_EQ(scene->level->id, 2);
}

TEST_F(KitFixture, WithNoLivesATapOffersLivesInstead) {
    Load(Navigation::LevelMapSceneName);
    // The lives run out after the map has opened, so the tap must go by the present count and not
    // by the one the map opened with.
    SetLives(0);
    Tap("LevelMapCanvas/Level1");
    EXPECT_EQ(Active(), Navigation::LevelMapSceneName);
    Lumo::Object* popup = Popup(Popups::BuyLivesPopup::Name);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetComponent<Popups::BuyLivesPopup>()->livesText->text, "Lives: 0");
    // The popup covers the map: taps under it reach nothing.
    Tap("LevelMapCanvas/Level1");
    EXPECT_EQ(Active(), Navigation::LevelMapSceneName);
    TapInPopup(Popups::BuyLivesPopup::Name, "Close");
    EXPECT_EQ(Popup(Popups::BuyLivesPopup::Name), nullptr);
}

// The balance is given relative to the price, so the cases stay right when the configured refill
// cost changes.
struct RefillCase {
    int coinsOverCost;  // the balance minus the refill's price
    bool refilled;
};

// Joins the kit's fixture with the parameter, so each case runs with the full set of screen
// helpers.
class KitRefillTest : public KitFixture, public ::testing::WithParamInterface<RefillCase> {};

TEST_P(KitRefillTest, RefillWithEnoughOrTooFewCoins) {
    const RefillCase c = GetParam();
    Load(Navigation::LevelMapSceneName);
    const int cost = manager->gameConfig.livesRefillCost;
    // At a price of 100 the three cases give balances of 100, 125 and 99.
    const int coins = cost + c.coinsOverCost;
    SetCoins(coins);
    // Losing lives through the system starts the countdown, which storing a zero by hand need not
    // do. The refill below then has a running countdown to replace with "Lives are full".
    manager->livesSystem->RemoveLife();
    manager->livesSystem->RemoveLife();
    SetLives(0);
    Tap("LevelMapCanvas/Level1");
    Lumo::Object* popup = Popup(Popups::BuyLivesPopup::Name);
    ASSERT_NE(popup, nullptr);
    auto* buyLives = popup->GetComponent<Popups::BuyLivesPopup>();
    EXPECT_EQ(buyLives->coinsText->text, "Coins: " + std::to_string(coins));
    EXPECT_EQ(Popups::PopupWidgets::LabelOf(buyLives->refillButton)->text,
              "Refill: " + std::to_string(cost) + " coins");
    // The tap that opened the popup may have made a sound too; clearing here leaves only the
    // Refill tap to be counted.
    Lumo::Audio::ClearHistory();

    TapInPopup(Popups::BuyLivesPopup::Name, "Refill");
    if (c.refilled) {
        EXPECT_EQ(Lives(), manager->gameConfig.maxLives);
        EXPECT_EQ(Coins(), coins - cost);
        EXPECT_EQ(Lumo::Audio::PlayCount("BuyPopButton"), 1);
        ASSERT_NE(Popup(Popups::BuyLivesPopup::Name), nullptr);
        // The popup stays open after a purchase, which the assertion before this confirms, so its
        // component can still be read.
        EXPECT_FALSE(buyLives->refillButton->interactable);
        EXPECT_EQ(buyLives->livesText->text, "Lives: " + std::to_string(manager->gameConfig.maxLives));
        EXPECT_EQ(buyLives->countdownText->text, "Lives are full");
        // A second tap on the spent button buys nothing.
        TapInPopup(Popups::BuyLivesPopup::Name, "Refill");
        EXPECT_EQ(Coins(), coins - cost);
    } else {
        // Nothing may be taken on a refusal. The lives popup closes in this branch, so buyLives is
        // not used from here on.
        EXPECT_EQ(Lives(), 0);
        EXPECT_EQ(Coins(), coins);
        EXPECT_EQ(Lumo::Audio::PlayCount("Button"), 1);
        EXPECT_EQ(Popup(Popups::BuyLivesPopup::Name), nullptr);
        // The coin shop instead, and the lives popup back once it closes.
        ASSERT_NE(Popup(Popups::BuyCoinsPopup::Name), nullptr);
        TapInPopup(Popups::BuyCoinsPopup::Name, "Close");
        EXPECT_NE(Popup(Popups::BuyLivesPopup::Name), nullptr);
    }
}

// Covers the exact price, a surplus that must be kept, and one coin too few, which is where the
// purchase tips over.
INSTANTIATE_TEST_SUITE_P(Balances, KitRefillTest,
                         ::testing::Values(RefillCase{0, true}, RefillCase{25, true}, RefillCase{-1, false}));

TEST_F(KitFixture, SettingsSwitchesMuteTheSoundAndPersist) {
    Load(Navigation::HomeSceneName);
    EXPECT_EQ(Lumo::Settings::GetInt("sound_enabled"), 1);
    EXPECT_EQ(Lumo::Settings::GetInt("music_enabled"), 1);
    EXPECT_FALSE(Lumo::Audio::Muted());
    Tap("HomeCanvas/Settings");
    ASSERT_NE(Popup(Popups::SettingsPopup::Name), nullptr);
    auto* settings = Popup(Popups::SettingsPopup::Name)->GetComponent<Popups::SettingsPopup>();
    EXPECT_EQ(Popups::PopupWidgets::LabelOf(settings->soundButton)->text, "Sound: On");

    EXPECT_EQ(Popups::PopupWidgets::LabelOf(settings->motionButton)->text, "Motion: Full");

    TapInPopup(Popups::SettingsPopup::Name, "Sound");
    TapInPopup(Popups::SettingsPopup::Name, "Music");
    TapInPopup(Popups::SettingsPopup::Name, "Motion");
    EXPECT_TRUE(Lumo::Audio::Muted());
    EXPECT_EQ(Popups::PopupWidgets::LabelOf(settings->soundButton)->text, "Sound: Off");
    EXPECT_EQ(Popups::PopupWidgets::LabelOf(settings->musicButton)->text, "Music: Off");
    EXPECT_EQ(Popups::PopupWidgets::LabelOf(settings->motionButton)->text, "Motion: Reduced");

    // What was switched is on disk: a fresh read of the store, as at the next start, keeps it
    // and the next screen stays muted.
    Lumo::Settings::Reload();
    // The fallback is 1 here, the opposite of what is expected, so a setting that was never
    // written would fail the check instead of passing as off.
    EXPECT_EQ(Lumo::Settings::GetInt("sound_enabled", 1), 0);
    EXPECT_EQ(Lumo::Settings::GetInt("music_enabled", 1), 0);
    EXPECT_TRUE(Fondant::Core::Motion::Reduced());
    // The sound is switched on behind the settings' back, so the mute seen after the load can only
    // come from the stored value.
    Lumo::Audio::SetMuted(false);
    Load(Navigation::LevelMapSceneName);
    EXPECT_TRUE(Lumo::Audio::Muted());

    // Only Sound is switched back while Music stays off, which shows that the mute follows the
    // sound setting alone.
    Load(Navigation::HomeSceneName);
    Tap("HomeCanvas/Settings");
    TapInPopup(Popups::SettingsPopup::Name, "Sound");
    EXPECT_FALSE(Lumo::Audio::Muted());
    EXPECT_EQ(Lumo::Settings::GetInt("sound_enabled"), 1);
    TapInPopup(Popups::SettingsPopup::Name, "Close");
    EXPECT_EQ(Popup(Popups::SettingsPopup::Name), nullptr);
}

// The Language switch goes System, English, Deutsch, Español and round; the popup words itself
// at once, the home screen behind it is built anew in the language as it closes, and the choice
// is on disk for the next start.
TEST_F(KitFixture, LanguageSwitchRewordsTheSettingsAtOnceAndTheHomeScreenAsItCloses) {
    Load(Navigation::HomeSceneName);
    Tap("HomeCanvas/Settings");
    auto* settings = Popup(Popups::SettingsPopup::Name)->GetComponent<Popups::SettingsPopup>();
    // Reads the label anew on each call, because the text changes while the button stays the same.
    const auto label = [&](Lumo::UI::Button* button) { return Popups::PopupWidgets::LabelOf(button)->text; };
    EXPECT_EQ(label(settings->languageButton), "Language: System");
    TapInPopup(Popups::SettingsPopup::Name, "Language");
    EXPECT_EQ(label(settings->languageButton), "Language: English");
    TapInPopup(Popups::SettingsPopup::Name, "Language");
    EXPECT_EQ(Lumo::Translation::Current(), Lumo::Language::German);
    EXPECT_EQ(label(settings->languageButton), "Sprache: Deutsch");
    EXPECT_EQ(label(settings->soundButton), "Ton: An");
    EXPECT_EQ(label(settings->signOutButton), "Abmelden");
    EXPECT_EQ(TextAt("HomeCanvas/Play/Text"), "Play") << "the screen behind waits for the popup to close";
    TapInPopup(Popups::SettingsPopup::Name, "Close");
    // The rebuilt home screen is given a few frames to appear before its text is read.
    host->Step(3);
    EXPECT_EQ(TextAt("HomeCanvas/Play/Text"), "Spielen");

    Lumo::Settings::Reload();
    EXPECT_EQ(Lumo::Settings::GetString("language"), "de");
    Tap("HomeCanvas/Settings");
    // The first popup has closed, so the component is fetched again from the newly opened one; the
    // old pointer must not be used.
    settings = Popup(Popups::SettingsPopup::Name)->GetComponent<Popups::SettingsPopup>();
    TapInPopup(Popups::SettingsPopup::Name, "Language");
    EXPECT_EQ(label(settings->languageButton), "Idioma: Español");
    TapInPopup(Popups::SettingsPopup::Name, "Language");
    EXPECT_EQ(Lumo::Settings::GetString("language"), "system");
    // Compared with what the environment gives and not with a fixed language, so the test holds on
    // a machine with any locale.
    EXPECT_EQ(Lumo::Translation::Current(), Lumo::Translation::FromEnvironment());
    // The language is shared by the whole process, so it is put back to English for the tests that
    // compare English words.
    Lumo::Translation::Use(Lumo::Language::English);
}

TEST_F(KitFixture, SignOutWithoutAccountServicesSaysWhereSignInLives) {
    Load(Navigation::HomeSceneName);
    Tap("HomeCanvas/Settings");
    TapInPopup(Popups::SettingsPopup::Name, "SignOut");
    ASSERT_NE(GameToast::Active(), nullptr);
    // The message may still be in the queue or already be the one on display, so the newest queued
    // one is read, or the current one when the queue is empty.
    EXPECT_EQ(GameToast::Active()->Messages().empty() ? GameToast::Active()->Current()
                                                      : GameToast::Active()->Messages().back(),
              "Sign in is available on Android");
}

TEST_F(KitFixture, WithoutTheConfigurationTheScreensStillOpenAndALevelDoesNotStart) {
    const std::filesystem::path assets = dataDir / "assets";
    std::filesystem::create_directories(assets / "Resources" / "Levels");
    // The level is copied while the assets path still points at the real folder. It is the only
    // file placed in the new one, which therefore has no configuration.
    std::filesystem::copy_file(Lumo::Paths::AssetsPath() / "Resources" / "Levels" / "1.json",
                               assets / "Resources" / "Levels" / "1.json");
    // Remembers the path when it is created, so it has to stand before the path is changed. The
    // destructor puts the path back even when a failed ASSERT leaves the test early.
    struct AssetsAside {
        std::filesystem::path previous = Lumo::Paths::AssetsPath();
        ~AssetsAside() { Lumo::Paths::SetAssetsPath(previous); }
    } aside;
    Lumo::Paths::SetAssetsPath(assets);
    // With lives in store, a lack of them cannot be why the tap below starts nothing.
    SetLives(3);
    ASSERT_TRUE(Lumo::SceneManager::LoadSceneNow(Navigation::LevelMapSceneName));
    host->Step(2);
    EXPECT_EQ(Fondant::Game::Common::PuzzleMatchManager::instance, nullptr);
    ASSERT_NE(Map(), nullptr);
    EXPECT_EQ(Map()->levels.size(), 1u);
    Tap("LevelMapCanvas/Level1");
    EXPECT_EQ(Active(), Navigation::LevelMapSceneName);
}

// Coins that arrive say so, ring, and fly into the coins counter; with reduced motion the toast
// and the sound stay and nothing flies.
TEST_F(KitFixture, ArrivingCoinsToastRingAndFlyIntoTheCounter) {
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced motion" : "full motion");
        Fondant::Core::Motion::SetReduced(reduced);
        Load(Navigation::HomeSceneName);
        Lumo::Audio::ClearHistory();
        // Without a text of its own, the arrival words the toast from the amount, with digit
        // grouping; the next call's text is shown as given. Both wait in the queue in the order
        // they came.
        UI::CoinsArrival::Celebrate(1200);
        UI::CoinsArrival::Celebrate(300, "300 coins from your gift code");
        ASSERT_NE(GameToast::Active(), nullptr);
        EXPECT_EQ(GameToast::Active()->Messages(),
                  (std::deque<std::string>{"coin +1,200", "300 coins from your gift code"}));
        EXPECT_EQ(Lumo::Audio::PlayCount(UI::CoinsArrival::Sound), 2);
        // The number of flying coins is fixed for each arrival and does not grow with the amount:
        // 1200 and 300 send up equally many.
        EXPECT_EQ(UI::CoinsArrival::InFlight(), reduced ? 0 : 2 * UI::CoinsArrival::FlyingCoins);
        host->RunFor(2);
        EXPECT_EQ(UI::CoinsArrival::InFlight(), 0) << "every coin lands and goes";
        UI::CoinsArrival::Celebrate(0);
        EXPECT_EQ(Lumo::Audio::PlayCount(UI::CoinsArrival::Sound), 2) << "nothing arrived, nothing rings";
    }
    // Reduced motion outlives the scene and the loop ends with it on, so it is switched off for
    // the tests that follow.
    Fondant::Core::Motion::SetReduced(false);
}
