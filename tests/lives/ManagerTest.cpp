/*
 * Follows the manager from creation to removal: what it seeds into the stores, how one instance is
 * kept, and what a failed start leaves behind. EnsureExists() does the work at once, reading the
 * configuration and filling in missing counters, so most checks need no frame; removal of an
 * object is checked after a step. The static instance pointer and the stores are the state these
 * tests share with the manager.
 */
#include "LivesFixture.h"
#include "common/ICoinPurchaseBackend.h"
#include "engine/Scene.h"

namespace Fondant::Game::Common::Testing {
namespace {

TEST_F(LivesTest, ColdStartSeedsTheCountersAndTheSoundSwitches) {
    PuzzleMatchManager& manager = Manager();
    EXPECT_EQ(manager.gameConfig.maxLives, MaxLives);
    EXPECT_EQ(Lives(), MaxLives);
    EXPECT_EQ(Coins(), InitialCoins);
    EXPECT_EQ(Lumo::Settings::GetInt(PuzzleMatchManager::SoundEnabledKey), 1);
    EXPECT_EQ(Lumo::Settings::GetInt(PuzzleMatchManager::MusicEnabledKey), 1);
    // The switches are on disk, not only in memory.
    Lumo::Settings::Reload();
    EXPECT_EQ(Lumo::Settings::GetInt(PuzzleMatchManager::MusicEnabledKey), 1);
}

// A stored 0 counts as present, so a player who spent every coin is not given the initial coins
// again. Each key is decided separately: the sound switch stays off while the missing music switch
// becomes 1.
TEST_F(LivesTest, StartUpKeepsWhatIsAlreadyStored) {
    PlayerProgress::SetInt(PuzzleMatchManager::LivesKey, 2);
    PlayerProgress::SetInt(PuzzleMatchManager::CoinsKey, 0);
    Lumo::Settings::SetInt(PuzzleMatchManager::SoundEnabledKey, 0);
    Manager();
    EXPECT_EQ(Lives(), 2);
    EXPECT_EQ(Coins(), 0);
    EXPECT_EQ(Lumo::Settings::GetInt(PuzzleMatchManager::SoundEnabledKey), 0);
    EXPECT_EQ(Lumo::Settings::GetInt(PuzzleMatchManager::MusicEnabledKey), 1);
}

TEST_F(LivesTest, ColdStartWithABoundAccountUsesItsDocument) {
    BindAccount();
    Manager();
    EXPECT_EQ(Lives(), MaxLives);
    EXPECT_EQ(Coins(), InitialCoins);
    // Seeding must reach only the account's document; a copy in the settings store would mix the
    // device's counters with the account's.
    EXPECT_FALSE(Lumo::Settings::HasKey(PuzzleMatchManager::LivesKey));
}

TEST_F(LivesTest, OneManagerLivesAcrossSceneLoadsAndASecondOneRemovesItself) {
    Lumo::SceneManager::Register(
        "Other", [] { Lumo::Object::Create("Other scene object")->AddComponent<PuzzleMatchManager>(); });
    PuzzleMatchManager* first = &Manager();
    EXPECT_EQ(PuzzleMatchManager::EnsureExists(), first);
    ASSERT_TRUE(Lumo::SceneManager::LoadSceneNow("Other"));
    // The frames let the surplus manager from the loaded scene disappear before objects are
    // counted.
    engine->Step(2);
    EXPECT_EQ(PuzzleMatchManager::instance, first);
    EXPECT_EQ(Lumo::Object::FindObjectsOfType<PuzzleMatchManager>().size(), 1u);
    EXPECT_EQ(Lumo::Object::FindObjectsOfType<LivesSystem>().size(), 1u);
    EXPECT_NE(first->livesSystem, nullptr);
    EXPECT_NE(first->coinsSystem, nullptr);
    EXPECT_EQ(first->livesSystem->GetObject(), first->GetObject());
    // Takes back the registration made above, so that the scene does not outlast this test.
    Lumo::SceneManager::ClearRegistry();
}

TEST_F(LivesTest, DestroyingTheManagerLetsTheNextLoadMakeANewOne) {
    PuzzleMatchManager* first = &Manager();
    Lumo::Object::Destroy(first->GetObject());
    engine->Step();
    EXPECT_EQ(PuzzleMatchManager::instance, nullptr);
    EXPECT_NE(PuzzleMatchManager::EnsureExists(), nullptr);
}

class BrokenConfiguration : public LivesTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(BrokenConfiguration, LeavesNoManagerAndStoresNothing) {
    // Replaces the valid file from SetUp() in time, because the configuration is read when the
    // manager is created and not when the engine starts.
    WriteConfiguration(GetParam());
    EXPECT_ANY_THROW(PuzzleMatchManager::EnsureExists());
    EXPECT_EQ(PuzzleMatchManager::instance, nullptr);
    engine->Step();
    EXPECT_TRUE(Lumo::Object::FindObjectsOfType<PuzzleMatchManager>(true).empty());
    // The failure comes before any seeding, so a later start with a good file still finds the
    // counters missing and fills them in.
    EXPECT_FALSE(PlayerProgress::HasKey(PuzzleMatchManager::LivesKey));
}

// In order: text that breaks off, an array instead of an object, a string where a number belongs,
// and an object without maxLives.
INSTANTIATE_TEST_SUITE_P(Manager, BrokenConfiguration,
                         ::testing::Values("{\"maxLives\":", "[]", "{\"maxLives\":\"five\"}",
                                           "{\"lives\":5}"));

// The manager exists before anything is attached, so the backend must be looked up on each call
// and not remembered from creation.
TEST_F(LivesTest, ThePurchaseBackendIsTheAttachedServicesComponentWhileItLives) {
    PuzzleMatchManager& manager = Manager();
    EXPECT_EQ(manager.CoinPurchaseBackend(), nullptr);
    FakeServices services;
    AccountServices::Attach(&services);
    EXPECT_EQ(manager.CoinPurchaseBackend(), &services);
    FakeServices other;
    AccountServices::Detach(&other);  // not the one attached: nothing happens
    EXPECT_EQ(manager.CoinPurchaseBackend(), &services);
    AccountServices::Detach(&services);
    EXPECT_EQ(manager.CoinPurchaseBackend(), nullptr);
}

}  // namespace
}  // namespace Fondant::Game::Common::Testing
