#pragma once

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

// The world side of the gameplay scene: the camera, the board with its centre, and the tile
// and effect pools with a template for every kind. The pools are not initialised yet.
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
