#pragma once

#include <vector>

#include "engine/Component.h"

namespace Lumo {
class Object;
}
namespace Fondant::Core {
class FxPool;
}

namespace Fondant::Game::Common {

class GameBoard;
class GameState;

// The component every tile object on the board carries (exactly one concrete kind per object).
class Tile : public Lumo::Component {
public:
    GameBoard* board = nullptr;  // set by the board whenever it places the tile
    int x = 0;
    int y = 0;
    bool destructable = false;  // comes from the tile object's template

    // The tile objects this tile takes with it when it explodes.
    std::vector<Lumo::Object*> Explode() {
        std::vector<Lumo::Object*> reached;
        ExplodeInto(reached);
        return reached;
    }
    // The same, appended to `reached`: the board's chain reaction keeps one list for all.
    virtual void ExplodeInto(std::vector<Lumo::Object*>& reached) = 0;
    virtual void ShowExplosionFx(Core::FxPool& pool) = 0;
    virtual void UpdateGameState(GameState& state) = 0;

protected:
    // A pooled object may come back mid-animation: taking it from or returning it to its pool
    // puts its look back to plain.
    void OnEnable() override;
    void OnDisable() override;

private:
    void ResetLook();
};

}  // namespace Fondant::Game::Common
