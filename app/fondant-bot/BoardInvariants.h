#pragma once

#include <string>
#include <vector>

namespace Fondant::Game::Common {
class GameBoard;
}

namespace Fondant::Bot {

// The checks a bot run makes on the live board. Each answers the problems it found, one text
// per problem (empty when all is well).
class BoardInvariants {
public:
    // Only meaningful on a stable board (no swap, fall or cascade under way): every tile object
    // stands in one cell only and its Tile.x/Tile.y name that cell, and every active copy of a
    // tile pool stands in some cell.
    static std::vector<std::string> CheckStableBoard(const Game::Common::GameBoard& board);
    // At any time: no negative score, goal counter or limit.
    static std::vector<std::string> CheckCounters(const Game::Common::GameBoard& board);
};

}  // namespace Fondant::Bot
