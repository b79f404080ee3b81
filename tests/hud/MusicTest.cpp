// The music and the sound effects on their own switches.
#include <gtest/gtest.h>

#include "core/BackgroundMusic.h"
#include "kit/KitFixture.h"
#include "popups/SettingsPopup.h"
#include "scenes/KitSettings.h"

using namespace Fondant::Game;

namespace {

TEST_F(KitFixture, MusicPlaysOnTheFirstScreenAndFollowsItsOwnSwitch) {
    Load(Navigation::HomeSceneName);
    EXPECT_EQ(Lumo::Audio::CurrentMusic(), Fondant::Core::BackgroundMusic::Track);
    EXPECT_TRUE(Lumo::Audio::MusicPlaying());

    Tap("HomeCanvas/Settings");
    TapInPopup(Popups::SettingsPopup::Name, "Music");
    EXPECT_FALSE(Lumo::Audio::MusicPlaying());
    EXPECT_FALSE(Lumo::Audio::Muted()) << "the sound effects keep their switch";
    TapInPopup(Popups::SettingsPopup::Name, "Sound");
    EXPECT_TRUE(Lumo::Audio::Muted());
    TapInPopup(Popups::SettingsPopup::Name, "Music");
    EXPECT_TRUE(Lumo::Audio::MusicPlaying());
    EXPECT_TRUE(Lumo::Audio::Muted());

    // The track goes on through the next screens, and a stored "off" holds there too.
    Load(Navigation::LevelMapSceneName);
    EXPECT_TRUE(Lumo::Audio::MusicPlaying());
    Scenes::KitSettings::SetMusicEnabled(false);
    Load(Navigation::HomeSceneName);
    EXPECT_FALSE(Lumo::Audio::MusicPlaying());
}

}  // namespace

namespace {

// Screens built over and over (a long session, a bot sweep) keep one registration of the kit's
// sounds and one music object, not one per build.
TEST_F(KitFixture, RebuiltScreensKeepOneCopyOfTheKitSoundsAndTheMusic) {
    for (int i = 0; i < 3; ++i) {
        Load(Navigation::HomeSceneName);
        Load(Navigation::LevelMapSceneName);
    }
    EXPECT_EQ(Lumo::Object::FindObjectsOfType<Fondant::Core::BackgroundMusic>(true).size(), 1u);
    for (const char* name : {"Button", "BuyPopButton", "CoinsPopButton"}) {
        ASSERT_TRUE(Lumo::Audio::IsRegistered(name)) << name;
        Lumo::Audio::RemoveSounds({name});
        EXPECT_FALSE(Lumo::Audio::IsRegistered(name)) << name << " was registered more than once";
    }
}

}  // namespace
