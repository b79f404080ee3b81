/*
 * Answers from the stored progress which levels are open, and carries out the moves between
 * scenes. Both ways into a level check the lives first: PlayLevel notes the level in the manager
 * and loads the game scene, while PlayIfLivesLeft works inside a running game and goes on from the
 * closed callback of the buy-lives popup. Both use OpenPopup, which hands over to the game scene
 * or sets the popup up itself.
 */
#include "scenes/KitNavigation.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "common/PuzzleMatchManager.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Prefab.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/ui/Image.h"
#include "popups/BuyLivesPopup.h"
#include "popups/Popup.h"
#include "popups/PopupWidgets.h"
#include "scenes/GameScene.h"
#include "scenes/KitLivesGate.h"
#include "scenes/LevelResult.h"
#include "services/PlayerProgress.h"

namespace Fondant::Game::Scenes {

std::vector<int> KitNavigation::ShippedLevels() {
    std::vector<int> levels;
    for (const std::string& name : Lumo::Resources::List("Levels")) {
        int number = 0;
        // Parsing stops at the first character that is not a digit, so "12b" yields 12 but fails
        // the test for having reached the end of the name.
        const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), number);
        // Only plain level numbers count; other files in the folder are not levels.
        if (error == std::errc() && end == name.data() + name.size() && number > 0) {
            levels.push_back(number);
        }
    }
    // Sorted as numbers, so 10 comes after 9 and not after 1 as it would by name.
    std::sort(levels.begin(), levels.end());
    return levels;
}

int KitNavigation::HighestUnlockedLevel() {
    // A stored value of 0 or less falls back to 1, so level 1 is open whatever the store holds.
    const int next = PlayerProgress::GetInt(LevelResult::NextLevelKey);
    return next > 0 ? next : 1;
}

bool KitNavigation::IsUnlocked(int level) {
    return level >= 1 && level <= HighestUnlockedLevel();
}

int KitNavigation::Stars(int level) {
    const int stars = PlayerProgress::GetInt(LevelResult::StarsKeyPrefix + std::to_string(level));
    return std::clamp(stars, 0, 3);
}

int KitNavigation::Lives() {
    return PlayerProgress::GetInt(Common::PuzzleMatchManager::LivesKey);
}

int KitNavigation::LevelToOpen(int fallback) {
    if (Common::PuzzleMatchManager::instance && Common::PuzzleMatchManager::instance->lastSelectedLevel > 0) {
        return Common::PuzzleMatchManager::instance->lastSelectedLevel;
    }
    return fallback > 0 ? fallback : 1;
}

Lumo::Object* KitNavigation::OpenPopup(GameScene* scene, Lumo::Object* canvas, const std::string& name,
                                       std::function<void(Lumo::Object*)> onOpened) {
    if (scene) {
        return scene->OpenPopup(name, std::move(onOpened), true);
    }
    Lumo::Object* popup = Lumo::Prefabs::Instantiate(name, canvas);
    if (!popup) {
        return nullptr;
    }
    // Done before onOpened runs, so the callback gets a popup with its backdrop and safe area
    // already set.
    if (auto* backdrop = popup->GetComponent<Lumo::UI::Image>()) {
        backdrop->color = {0, 0, 0, 0.55f};
    }
    Popups::PopupWidgets::KeepInSafeArea(*popup);
    if (onOpened) {
        onOpened(popup);
    }
    return popup;
}

bool KitNavigation::PlayLevel(int level, Lumo::Object* canvas) {
    if (!IsUnlocked(level)) {
        return false;
    }
    // Tested after the lock, so a locked level does not bring up the buy-lives popup.
    if (Lives() <= 0) {
        OpenPopup(nullptr, canvas, Popups::BuyLivesPopup::Name);
        return false;
    }
    Common::PuzzleMatchManager* manager = Common::PuzzleMatchManager::instance;
    if (!manager) {
        // The screen already said why the configuration is missing; a level cannot run without it.
        Lumo::Log::Error("A level cannot start without the game configuration");
        return false;
    }
    // Set before the load, because the game scene's builder asks LevelToOpen for its level.
    manager->lastSelectedLevel = level;
    return Lumo::SceneManager::LoadScene(GameSceneName);
}

void KitNavigation::GoToLevelMap() {
    Lumo::SceneManager::LoadScene(LevelMapSceneName);
}

void KitNavigation::GoHome() {
    Lumo::SceneManager::LoadScene(HomeSceneName);
}

void KitNavigation::PlayIfLivesLeft(GameScene* scene, Popups::Popup* popup,
                                    const std::function<void()>& play) {
    if (Lives() > 0) {
        play();
        return;
    }
    if (popup) {
        popup->Close();
    }
    // Held weakly, as the scene may be gone by the time the popup closes.
    Lumo::Weak<GameScene> owner(scene);
    Lumo::Object* opened = OpenPopup(scene, nullptr, Popups::BuyLivesPopup::Name);
    auto* buyLives = opened ? opened->GetComponent<Popups::Popup>() : nullptr;
    // With no popup there is no closed callback to wait for, so the player goes to the map at
    // once.
    if (!buyLives) {
        GoToLevelMap();
        return;
    }
    KitLivesGate* gate =
        scene && scene->canvasObject ? scene->canvasObject->GetComponent<KitLivesGate>() : nullptr;
    Lumo::Weak<KitLivesGate> waiting(gate);
    buyLives->onClosed = [owner, waiting] {
        // The gate also waits for whatever opened in the popup's place. Without a gate the choice
        // is made right here, by the same test for lives.
        if (KitLivesGate* later = waiting.Get()) {
            later->AfterBuyLives();
            return;
        }
        GameScene* game = owner.Get();
        if (game && Lives() > 0) {
            game->RestartGame();
        } else {
            GoToLevelMap();
        }
    };
}

}  // namespace Fondant::Game::Scenes
