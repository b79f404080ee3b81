#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Translation.h"
#include "ui/ComplimentType.h"

namespace Lumo::UI {
class Image;
class Text;
}  // namespace Lumo::UI

namespace Fondant::Core {
class FxPool;
}

namespace Fondant::Game::Common {
class GameBoard;
class Level;
}  // namespace Fondant::Game::Common

namespace Fondant::Game::Popups {
class Popup;
}

namespace Fondant::Game::UI {
class GameUi;
class GameHudLayout;
class BuyBoosterButton;
}  // namespace Fondant::Game::UI

namespace Fondant::Game::Scenes {

// The gameplay scene controller: starts the level, opens the goals popup, and hands the
// pointer to the board each frame while play runs and no popup is open.
//
// The operations the board calls are virtual, so the board library needs no link to this one.
class GameScene : public Lumo::Component {
public:
    Common::GameBoard* gameBoard = nullptr;
    UI::GameUi* gameUi = nullptr;
    // The board's level: borrowed, not copied, so the goal display and the end-of-level check
    // see the same goal objects.
    Common::Level* level = nullptr;
    Core::FxPool* fxPool = nullptr;
    Lumo::UI::Image* ingameBoosterPanel = nullptr;
    Lumo::UI::Text* ingameBoosterText = nullptr;
    UI::GameHudLayout* hudLayout = nullptr;
    bool gameStarted = false;
    bool gameFinished = false;
    bool boosterMode = false;
    UI::BuyBoosterButton* currentBoosterButton = nullptr;
    int64_t ingameBoosterBgTweenId = 0;

    // Where compliment texts and popups go.
    Lumo::Object* canvasObject = nullptr;
    // Shown instead of the board when the level cannot be loaded.
    Lumo::UI::Text* errorText = nullptr;
    // The problem that stopped the level from loading; empty when it loaded.
    std::string loadError;

    // Scene start: pools, level, goals popup. A level that cannot be read is reported in the
    // log and on screen; the scene stays up without a board.
    virtual void StartScene();
    virtual void StartGame();
    virtual void EndGame();
    virtual void Continue();
    virtual void RestartGame();
    virtual void CheckEndGame();
    // The board has no move and no deal can give it one: the level is lost.
    virtual void EndWithNoMovesLeft();
    virtual void OpenWinPopup();
    virtual void OpenLosePopup();
    virtual void ShowComplimentText(UI::ComplimentType type);
    virtual void EnableBoosterMode(UI::BuyBoosterButton* button);
    virtual void DisableBoosterMode();
    // One frame of board input in booster mode: the switch has its own.
    void HandleBoosterModeInput();

    // Opens the popup registered under `popupName` ("Popups/..."); `onOpened` gets its object.
    virtual Lumo::Object* OpenPopup(const std::string& popupName, std::function<void(Lumo::Object*)> onOpened,
                                    bool darkenBackground);
    // A popup calls this as it closes itself.
    virtual void OnPopupClosed(Lumo::Object* popup);
    bool HasOpenPopup() const;
    // The countdown of a timed level stands still while this is true: any popup over play
    // (the pause menu, the shop, a booster purchase) holds it.
    virtual bool HoldsCountdown() const { return HasOpenPopup(); }
    // The topmost popup still open, or null.
    Popups::Popup* TopmostPopup() const;
    // The pause button: closes the topmost popup when one is open, else opens the pause menu.
    void OnPauseButton();
    // Escape: the same, but also before play starts.
    void OnEscape();
    const std::string& LastPopupName() const { return lastPopupName; }

    static constexpr const char* NoMovesLeftMessage = N_("No moves are left on the board.");

    // The end-of-level result in words ("Level complete!", "Out of moves", "Out of time"), for
    // tools that watch the scene.
    std::string resultText;

    // Whether quitting now gives the level up: not once it is won (from the frame its goals are
    // met, before any popup shows) and not once its lose popup has taken the life.
    bool QuitGivesUpLevel();
    // The life of this play is paid for: the lose or leave flow took it.
    void LifeTaken() { lifeSettled = true; }

protected:
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;
    // A minimised game pauses itself: the pause menu opens and the clock stands still.
    void OnApplicationPause(bool paused) override;

private:
    void ShowLoadError(const std::string& problem);
    bool GoalsMet() const;
    // Stores what the win earned so far (next level, stars, best score) and commits it at once,
    // so neither a quit nor kill -9 in the end sequence can lose it; again whenever the score
    // has grown since.
    void SecureWin();
    bool lifeSettled = false;
    bool winSecured = false;
    int securedScore = 0;
    std::vector<Lumo::Weak<Lumo::Object>> openPopups;
    Lumo::Object* darkener = nullptr;
    std::string lastPopupName;
    bool sceneStarted = false;
};

}  // namespace Fondant::Game::Scenes
