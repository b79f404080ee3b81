/*
 * Scores each offered move with a fixed sum of points and picks at random among the best. Choose
 * calls Value once per move; Value sends combos to ComboValue, and otherwise looks at the board as
 * if the swap were done, finds the lines through both swapped cells and adds points for what they
 * create and clear. ElementValue and BlockValue weigh cells against the remaining goals. Value
 * keeps scratch arrays per thread that must be all zero between calls.
 */
#include "GreedyStrategy.h"

#include <algorithm>
#include <vector>

#include "BoardView.h"

namespace Fondant::Bot {

using Game::Common::ElementType;
using Game::Common::SpecialBlockType;

namespace {

// Each test relies on the earlier ones having failed, so their order matters and the last return
// is reached by elimination.
int ComboValue(const BoardView& view, const CellView& a, const CellView& b) {
    const auto count = [&](CellKind kind) { return (a.kind == kind ? 1 : 0) + (b.kind == kind ? 1 : 0); };
    const int bombs = count(CellKind::ColorBomb);
    const int wrapped = count(CellKind::Wrapped);
    const int striped = count(CellKind::Striped);
    if (bombs == 2) {
        return 1200;
    }
    if (bombs == 1 && (wrapped == 1 || striped == 1)) {
        return 900;
    }
    if (bombs == 1) {
        // The bomb takes every candy of the other one's colour.
        const int color = a.kind == CellKind::ColorBomb ? b.color : a.color;
        int same = 0;
        for (const CellView& cell : view.cells) {
            same += (IsCandyKind(cell.kind) && cell.color == color) ? 1 : 0;
        }
        // The colour check keeps a partner without a colour from indexing the goals with a
        // negative number. With 15 candies of the colour on the board the result is 350 + 15 * 12
        // = 530, or 650 when a goal wants that colour.
        const bool wanted = color >= 0 && view.needs.candies[static_cast<size_t>(color)] > 0;
        return 350 + same * (wanted ? 20 : 12);
    }
    if (wrapped == 1 && striped == 1) {
        return 700;
    }
    if (wrapped == 2) {
        return 600;
    }
    return 500;  // two striped candies
}

int ElementValue(const GoalNeeds& needs, ElementType element) {
    if (element == ElementType::None) {
        return 0;
    }
    bool wanted = needs.elements[static_cast<size_t>(element)] > 0;
    // The top syrup layer comes off first and leaves the single layer behind.
    if (element == ElementType::Syrup2) {
        wanted = wanted || needs.elements[static_cast<size_t>(ElementType::Syrup1)] > 0;
    }
    return wanted ? 45 : 8;
}

int BlockValue(const GoalNeeds& needs, const CellView& cell) {
    if (cell.kind != CellKind::Block || !cell.destructable || cell.block == SpecialBlockType::Unbreakable) {
        return 0;
    }
    const bool wanted = needs.blocks[static_cast<size_t>(cell.block)] > 0 ||
                        (needs.chocolate && cell.block == SpecialBlockType::Chocolate);
    // Chocolate left alone spreads, so it is worth taking even when no goal asks for it.
    return wanted ? 50 : (cell.block == SpecialBlockType::Chocolate ? 25 : 12);
}

}  // namespace

int GreedyStrategy::Value(const BoardView& view, const BotMove& move) {
    const CellView& from = view.cells[static_cast<size_t>(move.from)];
    const CellView& to = view.cells[static_cast<size_t>(move.to)];
    if (move.combo) {
        return ComboValue(view, from, to);
    }

    const int width = view.width;
    const int height = view.height;
    const size_t cellCount = view.cells.size();
    // The board after the swap, read through the two exchanged cells.
    const auto cellAt = [&](size_t i) -> const CellView& {
        const size_t swapped = i == static_cast<size_t>(move.from) ? static_cast<size_t>(move.to)
                               : i == static_cast<size_t>(move.to) ? static_cast<size_t>(move.from)
                                                                   : i;
        return view.cells[swapped];
    };
    // -1 marks cells that are no candy, so they end a line and cannot start one.
    const auto colorAt = [&](int x, int y) -> int {
        const CellView& cell = cellAt(static_cast<size_t>(x + y * width));
        return IsCandyKind(cell.kind) ? cell.color : -1;
    };

    // Scratch space kept between calls: the greedy bot values every move of every turn. Only
    // the cells a move touches are marked, and only those are cleared again, so a move costs
    // its lines, not the board.
    thread_local std::vector<char> matched;
    thread_local std::vector<char> blockSeen;
    thread_local std::vector<int> matchedCells;
    thread_local std::vector<int> seenCells;
    // The arrays grow to the largest board seen and are not shrunk; a smaller board uses their
    // front part, which the last call left zeroed.
    if (matched.size() < cellCount) {
        matched.assign(cellCount, 0);
        blockSeen.assign(cellCount, 0);
    }
    matchedCells.clear();
    seenCells.clear();
    // A cell where a row and a column cross is listed once: an L of 3 and 3 gives five cells, not
    // six.
    const auto mark = [](int cell) {
        if (!matched[static_cast<size_t>(cell)]) {
            matched[static_cast<size_t>(cell)] = 1;
            matchedCells.push_back(cell);
        }
    };
    int value = 0;
    // One swap can complete a line at each end, so both landing cells are tried and their bonuses
    // add up.
    for (const int landing : {move.from, move.to}) {
        const int x = landing % width;
        const int y = landing / width;
        const int color = colorAt(x, y);
        if (color < 0) {
            continue;
        }
        int left = x;
        while (left > 0 && colorAt(left - 1, y) == color) {
            --left;
        }
        int right = x;
        while (right + 1 < width && colorAt(right + 1, y) == color) {
            ++right;
        }
        int top = y;
        while (top > 0 && colorAt(x, top - 1) == color) {
            --top;
        }
        int bottom = y;
        while (bottom + 1 < height && colorAt(x, bottom + 1) == color) {
            ++bottom;
        }
        const int h = right - left + 1;
        const int v = bottom - top + 1;
        if (h >= 3) {
            for (int i = left; i <= right; ++i) {
                mark(i + y * width);
            }
        }
        if (v >= 3) {
            for (int j = top; j <= bottom; ++j) {
                mark(x + j * width);
            }
        }
        // Checked from the longest line down: 4 across and 3 down earns the 300, not the 160, and
        // 5 across earns 500 whatever runs down.
        if (h >= 5 || v >= 5) {
            value += 500;  // colour bomb
        } else if (h >= 3 && v >= 3) {
            value += 300;  // wrapped candy
        } else if (h == 4 || v == 4) {
            value += 160;  // striped candy
        }
    }

    bool wantsCollectables = false;
    for (const int need : view.needs.collectables) {
        wantsCollectables = wantsCollectables || need > 0;
    }
    // Every sum below is the same in any order of the cells; a block next to two matched
    // cells counts once.
    int lowest = 0;
    for (const int i : matchedCells) {
        const CellView& cell = cellAt(static_cast<size_t>(i));
        const int x = i % width;
        const int y = i / width;
        lowest = std::max(lowest, y);
        value += 10;
        if (IsSpecialKind(cell.kind)) {
            value += 120;
        }
        if (cell.color >= 0 && view.needs.candies[static_cast<size_t>(cell.color)] > 0) {
            value += 25;
        }
        // The element belongs to the cell, not to the candy that moved there.
        value += ElementValue(view.needs, view.cells[static_cast<size_t>(i)].element);
        const int neighbours[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
        for (const auto& n : neighbours) {
            if (!view.Inside(n[0], n[1])) {
                continue;
            }
            const size_t index = static_cast<size_t>(n[0] + n[1] * width);
            if (!blockSeen[index]) {
                blockSeen[index] = 1;
                seenCells.push_back(static_cast<int>(index));
                value += BlockValue(view.needs, cellAt(index));
            }
        }
        // The whole column above is searched, and again for each matched cell: a column of three
        // under one wanted collectable adds 3 * 40 = 120, while a row of three adds 40.
        for (int above = y - 1; above >= 0; --above) {
            if (cellAt(static_cast<size_t>(x + above * width)).kind == CellKind::Collectable) {
                value += wantsCollectables ? 40 : 4;
            }
        }
    }
    // Without this reset the next call would take these cells for already marked and leave them
    // out of its sum.
    for (const int i : matchedCells) {
        matched[static_cast<size_t>(i)] = 0;
    }
    for (const int i : seenCells) {
        blockSeen[static_cast<size_t>(i)] = 0;
    }
    // Rows count downwards, so this favours low lines: three plain candies in row 8 with nothing
    // else to gain come to 30 + 16 = 46, and the same line in row 2 to 34.
    return value + 2 * lowest;
}

// Returns an index into view.moves, which must hold at least one move, since the upper bound of
// the draw is ties.size() - 1. With values 46, 216 and 216 the ties are 1 and 2, and the caller's
// generator decides between them.
size_t GreedyStrategy::Choose(const BoardView& view, std::mt19937_64& rng) const {
    // No value is below 0, so the first move always beats -1 and enters the ties.
    int best = -1;
    std::vector<size_t> ties;
    for (size_t i = 0; i < view.moves.size(); ++i) {
        const int value = Value(view, view.moves[i]);
        if (value > best) {
            best = value;
            ties.clear();
        }
        if (value == best) {
            ties.push_back(i);
        }
    }
    std::uniform_int_distribution<size_t> pick(0, ties.size() - 1);
    return ties[pick(rng)];
}

}  // namespace Fondant::Bot
