#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Lumo {
class Object;
}

namespace Fondant::Game::Popups {
class Popup;
}

namespace Fondant::Game::Scenes {

class GameScene;

// Where the kit's screens lead: the scene names, which levels ship and which are open, and the
// way into a level (which needs a life).
class KitNavigation {
public:
    static constexpr const char* HomeSceneName = "HomeScene";
    static constexpr const char* LevelMapSceneName = "LevelMapScene";
    static constexpr const char* GameSceneName = "GameScene";

    // The shipped level numbers, ascending ("Levels/N" resources).
    static std::vector<int> ShippedLevels();
    // The highest level the player may start (1 before any win).
    static int HighestUnlockedLevel();
    static bool IsUnlocked(int level);
    // Best stars of a level, 0 to 3.
    static int Stars(int level);
    static int Lives();

    // The level "GameScene" opens: the one picked last, else `fallback`, else 1.
    static int LevelToOpen(int fallback);

    // Opens a popup by name over a scene's canvas: through the game scene (which pauses play
    // while it is open) when there is one, else straight under `canvas`. Null if unknown.
    static Lumo::Object* OpenPopup(GameScene* scene, Lumo::Object* canvas, const std::string& name,
                                   std::function<void(Lumo::Object*)> onOpened = {});

    // Starts `level` from a screen outside the game: with no life left the buy-lives popup
    // opens instead. False when the level did not start.
    static bool PlayLevel(int level, Lumo::Object* canvas);
    static void GoToLevelMap();
    static void GoHome();

    // Inside the game scene: runs `play` when a life is left. Otherwise `popup` closes and the
    // buy-lives popup opens; once it (and whatever it led to) has closed, the level restarts if
    // lives were bought, or the player goes back to the level map.
    static void PlayIfLivesLeft(GameScene* scene, Popups::Popup* popup, const std::function<void()>& play);
};

}  // namespace Fondant::Game::Scenes
