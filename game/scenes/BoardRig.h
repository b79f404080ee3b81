#pragma once

#include "engine/Component.h"
#include "engine/Object.h"

namespace Lumo {
class Object;
class Camera;
}  // namespace Lumo

namespace Fondant::Core {
class TilePool;
class FxPool;
}  // namespace Fondant::Core

namespace Fondant::Game::Common {
class GameBoard;
}

namespace Fondant::Game::Scenes {

// The tile and effect pools of a board, with a template for every kind. They outlive the
// gameplay scene (the root is kept by DontDestroyOnLoad): their copies are most of what a
// level load would otherwise build, for every replay and every next level.
class BoardPools : public Lumo::Component {
public:
    int cells = 0;  // the board size the pools are made for
    Core::TilePool* tilePool = nullptr;
    Core::FxPool* fxPool = nullptr;
    Lumo::Weak<Common::GameBoard> user;  // the board playing with them

    // Takes every copy back and stacks each pool as it was when new.
    void Restock();
};

// The world side of the gameplay scene: the camera, the board with its centre, and the pools:
// those an earlier scene kept, emptied, or new and filled ones.
struct BoardRig {
    Lumo::Object* root = nullptr;
    Lumo::Camera* camera = nullptr;
    Common::GameBoard* board = nullptr;
    Core::TilePool* tilePool = nullptr;
    Core::FxPool* fxPool = nullptr;
    Lumo::Object* boardCenter = nullptr;
};

// Which tile kinds an explosion may take, in one place. The board only reads the flag each
// template gives its tiles.
struct TileRules {
    static constexpr bool CandyDestructable = true;  // plain, striped and wrapped, colour bombs
    static constexpr bool MarshmallowDestructable = true;
    static constexpr bool ChocolateDestructable = true;
    static constexpr bool UnbreakableDestructable = false;
    // Collectables leave at the bottom of the board, never through an explosion.
    static constexpr bool CollectableDestructable = false;
};

// `poolCells` sizes the pools for a board of that many cells, so that play on such a board
// never has to make a new object.
BoardRig BuildBoardRig(int poolCells = 81);

}  // namespace Fondant::Game::Scenes
