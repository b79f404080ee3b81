#pragma once

// Small helpers the match and explosion tests share, on top of the board fixture.

#include <algorithm>
#include <string>
#include <vector>

#include "board/BoardFixture.h"
#include "core/ObjectPool.h"
#include "matches/Match.h"

namespace MatchTesting {

using namespace Fondant::Game::Common;

// "x,y x,y ..." in the order the match holds its tiles.
inline std::string CellsOf(const Match& match) {
    std::string out;
    for (const Lumo::Object* object : match.tiles) {
        const Tile* tile = GameBoard::TileOf(object);
        if (!out.empty()) {
            out += ' ';
        }
        out += tile ? std::to_string(tile->x) + "," + std::to_string(tile->y) : "?";
    }
    return out;
}

inline std::vector<std::string> CellsOf(const std::vector<Match>& matches) {
    std::vector<std::string> out;
    for (const Match& match : matches) {
        out.push_back(CellsOf(match));
    }
    return out;
}

// Effects in play from a pool: copies made that are not waiting on its stack.
inline int ActiveCount(const Fondant::Core::ObjectPool* pool) {
    return pool ? static_cast<int>(pool->CopiesMade()) - static_cast<int>(pool->instances.size()) : 0;
}

inline int CountToken(const std::vector<std::string>& rows, const std::string& token) {
    int count = 0;
    for (const std::string& row : rows) {
        for (const std::string& cell : BoardTesting::Tokens(row)) {
            count += cell == token ? 1 : 0;
        }
    }
    return count;
}

inline int CandiesCounted(const GameState& state) {
    int total = 0;
    for (const auto& [color, count] : state.collectedCandies) {
        total += count;
    }
    return total;
}

}  // namespace MatchTesting

namespace MatchTesting {

// Rows of a board whose cells are a pattern in which no two neighbours share a colour (so it
// holds no match), with `letter` candies at the given cells.
inline std::vector<std::string> ShapeRows(int width, int height,
                                          const std::vector<std::pair<int, int>>& cells,
                                          const std::string& letter = "R") {
    std::vector<std::string> rows;
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            const bool marked = std::find(cells.begin(), cells.end(), std::make_pair(x, y)) != cells.end();
            row += (x ? " " : "") + (marked ? letter : std::string(1, "BGOP"[(x + 2 * y) % 4]));
        }
        rows.push_back(row);
    }
    return rows;
}

}  // namespace MatchTesting
