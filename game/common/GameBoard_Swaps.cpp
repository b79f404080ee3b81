// Which swaps would make a line right now.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "common/GameBoard.h"
#include "engine/Object.h"
#include "tiles/Candy.h"

namespace Fondant::Game::Common {

namespace {

constexpr int8_t NoCandy = -1;

// The colour grid has a border of two non-candy cells on every side, so the line test needs
// no bounds checks.
constexpr int Border = 2;

// A straight line of three or more through cell `index` of the bordered grid, as the board's
// own line test judges a cell: the cell must hold a candy, and only same-coloured candies
// extend the line. Two more cells decide it, so no side is looked at beyond two cells.
inline bool LineThrough(const int8_t* colors, int stride, int index) {
    const int8_t color = colors[index];
    if (color == NoCandy) {
        return false;
    }
    const bool left = colors[index - 1] == color;
    const bool right = colors[index + 1] == color;
    if ((left && (right || colors[index - 2] == color)) || (right && colors[index + 2] == color)) {
        return true;
    }
    const bool up = colors[index - stride] == color;
    const bool down = colors[index + stride] == color;
    return (up && (down || colors[index - 2 * stride] == color)) ||
           (down && colors[index + 2 * stride] == color);
}

}  // namespace

// Trying each exchange on a grid of colours gives the same answer as exchanging the objects in
// the board list and asking the line test, without touching the board.
std::vector<GameBoard::Swap> GameBoard::DetectPossibleSwaps() {
    std::vector<Swap> result;
    const int width = level.width;
    const int height = level.height;
    const int cells = width * height;
    if (width <= 0 || height <= 0 || tiles.size() < static_cast<size_t>(cells)) {
        return result;
    }
    const int stride = width + 2 * Border;
    const size_t gridCells = static_cast<size_t>(stride * (height + 2 * Border));
    int8_t small[400];
    std::vector<int8_t> large;
    int8_t* colors = small;
    if (gridCells > sizeof small) {
        large.resize(gridCells);
        colors = large.data();
    }
    std::fill(colors, colors + gridCells, NoCandy);
    for (int y = 0; y < height; ++y) {
        int8_t* row = colors + (y + Border) * stride + Border;
        for (int x = 0; x < width; ++x) {
            row[x] = KindOf(tiles[static_cast<size_t>(x + y * width)]).color;
        }
    }

    result.reserve(32);
    const auto tryPair = [&](int a, int b, size_t cellA, size_t cellB) {
        if (colors[a] == NoCandy && colors[b] == NoCandy) {
            return;  // neither cell would hold a candy: no line either way
        }
        std::swap(colors[a], colors[b]);
        const bool match = LineThrough(colors, stride, a) || LineThrough(colors, stride, b);
        std::swap(colors[a], colors[b]);
        if (match) {
            result.push_back({tiles[cellA], tiles[cellB]});
        }
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const size_t cell = static_cast<size_t>(x + y * width);
            if (!tiles[cell]) {
                continue;
            }
            const int a = (y + Border) * stride + x + Border;
            if (x < width - 1 && tiles[cell + 1]) {
                tryPair(a, a + 1, cell, cell + 1);
            }
            if (y < height - 1 && tiles[cell + static_cast<size_t>(width)]) {
                tryPair(a, a + stride, cell, cell + static_cast<size_t>(width));
            }
        }
    }
    return result;
}

}  // namespace Fondant::Game::Common
