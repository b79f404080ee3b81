// Which swaps would make a line right now.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "common/GameBoard.h"
#include "engine/Object.h"
#include "matches/Matches_local.h"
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

// Every exchange of neighbours at once, one colour at a time, on the board's bit sets. For
// each pair it asks what the line test would answer about either cell after the exchange:
// the cell takes its neighbour's colour, the neighbour takes its old place, and the rest of
// its row and column stay. `right` gets the pairs of a cell and its right neighbour, `down`
// those of a cell and the one below, each at the bit of the left or upper cell.
// `Stride` is the board's row stride when known at compile time (the board sizes of the shipped
// levels, where every shift becomes a fixed one), else 0.
template <int Words, int Stride>
void FindSwaps(const MatchesLocal::BoardMasks<Words>& board, MatchesLocal::BoardBits<Words>& right,
               MatchesLocal::BoardBits<Words>& down) {
    using Bits = MatchesLocal::BoardBits<Words>;
    const int stride = Stride != 0 ? Stride : board.stride;
    // What the cell (dx, dy) away holds, seen from every cell.
    const auto at = [stride](const Bits& bits, int dx, int dy) {
        return dy > 0 || (dy == 0 && dx >= 0) ? bits.Later(dx + dy * stride) : bits.Earlier(-(dx + dy * stride));
    };
    for (const Bits& m : board.colour) {
        if (!m.Any()) {
            continue;
        }
        const Bits left = at(m, -1, 0), left2 = at(m, -2, 0);
        const Bits next = at(m, 1, 0), next2 = at(m, 2, 0), next3 = at(m, 3, 0);
        const Bits up = at(m, 0, -1), up2 = at(m, 0, -2);
        const Bits below = at(m, 0, 1), below2 = at(m, 0, 2), below3 = at(m, 0, 3);
        // A cell of this colour would stand in a line of its row or of its column.
        const Bits inRow = (left & (next | left2)) | (next & next2);
        const Bits inColumn = (up & (below | up2)) | (below & below2);

        // With its right neighbour: the left cell takes the right one's colour and has the
        // other one (its old colour) on its right; and the other way round.
        const Bits leftCell = next & ((left & (m | left2)) | (m & next2) | inColumn);
        const Bits rightCell = m & ((next & (next2 | left)) | (next2 & next3) | at(inColumn, 1, 0));
        right |= leftCell | rightCell;

        // With the one below, the same along the column.
        const Bits upperCell = below & (inRow | (up & (m | up2)) | (m & below2));
        const Bits lowerCell = m & (at(inRow, 0, 1) | (below & (below2 | up)) | (below2 & below3));
        down |= upperCell | lowerCell;
    }
    // Only pairs of two tile objects count; off the board nothing is set.
    right = right & board.present & at(board.present, 1, 0);
    down = down & board.present & at(board.present, 0, 1);
}

template <int Words>
void SwapsFromMasks(GameBoard& gameBoard, std::vector<GameBoard::Swap>& result) {
    using Bits = MatchesLocal::BoardBits<Words>;
    const MatchesLocal::BoardMasks<Words> board(gameBoard);
    Bits right;
    Bits down;
    if constexpr (Words == 2) {
        switch (board.stride) {
            case 9:  // 7 wide
                FindSwaps<Words, 9>(board, right, down);
                break;
            case 10:
                FindSwaps<Words, 10>(board, right, down);
                break;
            case 11:  // 9 wide
                FindSwaps<Words, 11>(board, right, down);
                break;
            case 12:
                FindSwaps<Words, 12>(board, right, down);
                break;
            default:
                FindSwaps<Words, 0>(board, right, down);
        }
    } else {
        FindSwaps<Words, 0>(board, right, down);
    }
    // Row by row, and at each cell the pair with its right neighbour before the one below. Both
    // pairs are written and the end moves on only past the ones that are set: no branch that
    // the board decides. A cell pairs with itself where it has no such neighbour, so nothing
    // is read off the cell list; that pair is never kept.
    struct Pair {
        Lumo::Object* a;
        Lumo::Object* b;
    };
    Pair pairs[2 * Bits::Capacity + 1];  // no member initialisers: nothing is written ahead
    Pair* out = pairs;
    Lumo::Object* const* tiles = gameBoard.tiles.data();
    const int width = board.width;
    const Bits any = right | down;
    for (int w = 0; w < Words; ++w) {
        const uint64_t rightWord = right.Word(w);
        const uint64_t downWord = down.Word(w);
        for (uint64_t word = any.Word(w); word != 0; word &= word - 1) {
            const int shift = __builtin_ctzll(word);
            const int cell = board.CellOf(w * 64 + shift);
            const int toRight = static_cast<int>((rightWord >> shift) & 1);
            const int toBelow = static_cast<int>((downWord >> shift) & 1);
            *out = {tiles[cell], tiles[cell + toRight]};
            out += toRight;
            *out = {tiles[cell], tiles[cell + toBelow * width]};
            out += toBelow;
        }
    }
    const auto count = static_cast<size_t>(out - pairs);
    result.resize(count);
    for (size_t k = 0; k < count; ++k) {
        result[k] = {pairs[k].a, pairs[k].b};
    }
}

}  // namespace

std::vector<GameBoard::Swap> GameBoard::DetectPossibleSwaps() {
    std::vector<Swap> result;
    DetectPossibleSwapsInto(result);
    return result;
}

void GameBoard::DetectPossibleSwapsInto(std::vector<Swap>& result) {
    const int width = level.width;
    const int height = level.height;
    if (width > 0 && height > 0 && tiles.size() >= static_cast<size_t>(width) * static_cast<size_t>(height)) {
        if (MatchesLocal::BoardMasks<2>::Fits(width, height)) {
            SwapsFromMasks<2>(*this, result);
            return;
        }
        if (MatchesLocal::BoardMasks<4>::Fits(width, height)) {
            SwapsFromMasks<4>(*this, result);
            return;
        }
    }
    result = DetectPossibleSwapsByGrid();
}

// Trying each exchange on a grid of colours gives the same answer as exchanging the objects in
// the board list and asking the line test, without touching the board.
std::vector<GameBoard::Swap> GameBoard::DetectPossibleSwapsByGrid() {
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
