/*
 * Holds back the choice between replaying and leaving until the screen has cleared. AfterBuyLives
 * starts a routine that lets one frame pass, waits on ScreenClear and then calls Decide.
 */
#include "scenes/KitLivesGate.h"

#include <functional>

#include "engine/Routine.h"
#include "scenes/GameScene.h"
#include "scenes/KitNavigation.h"
#include "services/GameToast.h"

namespace Fondant::Game::Scenes {

void KitLivesGate::AfterBuyLives() {
    // Drops a wait that is still running, so two calls in a row lead to one decision.
    StopAllRoutines();
    StartRoutine(WaitThenDecide());
}

Lumo::Routine KitLivesGate::WaitThenDecide() {
    // A popup opened in its place shows up within the frame it closed in.
    co_await Lumo::NextFrame{};
    std::function<bool()> clear = [this] { return ScreenClear(); };
    co_await Lumo::WaitUntil{std::move(clear)};
    Decide();
}

bool KitLivesGate::ScreenClear() const {
    return (!scene || !scene->HasOpenPopup()) && GameToast::Active() == nullptr;
}

void KitLivesGate::Decide() {
    if (scene && KitNavigation::Lives() > 0) {
        scene->RestartGame();
    } else {
        KitNavigation::GoToLevelMap();
    }
}

}  // namespace Fondant::Game::Scenes
