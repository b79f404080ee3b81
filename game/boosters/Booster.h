#pragma once

namespace Lumo {
class Object;
}

namespace Fondant::Game::Common {

class GameBoard;

// A one-shot tool the player puts on a tile. The switch is not one: the board moves its two
// tiles itself.
class Booster {
public:
    virtual ~Booster() = default;
    virtual void Resolve(GameBoard& board, Lumo::Object* tile) = 0;
};

}  // namespace Fondant::Game::Common
