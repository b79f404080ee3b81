// Which swaps would make a line right now.
#include <cstdint>
#include <vector>

#include "common/GameBoard.h"
#include "engine/Object.h"
#include "tiles/Candy.h"

namespace Fondant::Game::Common {

namespace {

constexpr int8_t NoCandy = -1;

// A straight line of three or more through `index` on the colour grid, as the board's own
// line test judges a cell: the cell must hold a candy, and only same-coloured candies extend it.
bool LineThrough(const int8_t* colors, int width, int height, int index) {
    const int8_t color = colors[index];
    if (color == NoCandy) {
        return false;
    }
    const int x = index % width;
    const int y = index / width;
    int count = 1;
    for (int i = x - 1; i >= 0 && colors[i + y * width] == color; --i) {
        ++count;
    }
    for (int i = x + 1; i < width && colors[i + y * width] == color; ++i) {
        ++count;
    }
    if (count > 2) {
        return true;
    }
    count = 1;
    for (int j = y - 1; j >= 0 && colors[x + j * width] == color; --j) {
        ++count;
    }
    for (int j = y + 1; j < height && colors[x + j * width] == color; ++j) {
        ++count;
    }
    return count > 2;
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
    int8_t small[256];
    std::vector<int8_t> large;
    int8_t* colors = small;
    if (cells > 256) {
        large.resize(static_cast<size_t>(cells));
        colors = large.data();
    }
    for (int i = 0; i < cells; ++i) {
        const Lumo::Object* object = tiles[static_cast<size_t>(i)];
        const Candy* candy = object ? object->GetComponent<Candy>() : nullptr;
        colors[i] = candy ? static_cast<int8_t>(candy->color) : NoCandy;
    }

    const auto tryPair = [&](int a, int b) {
        std::swap(colors[a], colors[b]);
        const bool match = LineThrough(colors, width, height, a) || LineThrough(colors, width, height, b);
        std::swap(colors[a], colors[b]);
        if (match) {
            result.push_back({tiles[static_cast<size_t>(a)], tiles[static_cast<size_t>(b)]});
        }
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int a = x + y * width;
            if (!tiles[static_cast<size_t>(a)]) {
                continue;
            }
            if (x < width - 1 && tiles[static_cast<size_t>(a + 1)]) {
                tryPair(a, a + 1);
            }
            if (y < height - 1 && tiles[static_cast<size_t>(a + width)]) {
                tryPair(a, a + width);
            }
        }
    }
    return result;
}

}  // namespace Fondant::Game::Common
