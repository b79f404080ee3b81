/*
 * Simulates moves of a match-three game on a copied grid. Moves lists the swaps worth trying and
 * Play carries one out: Resolve marks lines and clears them through Clear, HitNeighbours and Fire,
 * Fall closes the gaps and refills, and the two repeat until no line is left or a limit is
 * reached. Cells are indexed x + y * width, with row 0 at the top. The methods share `cells` and
 * the scratch arrays `marked` and `hit`, which are reset before use, not after. Results are added
 * to the caller's Gains, and chance comes from the caller's generator, so equal seeds replay
 * alike.
 */
#include "BoardModel.h"

#include <algorithm>

namespace Fondant::Bot {

using Game::Common::ElementType;
using Game::Common::SpecialBlockType;

BoardModel::BoardModel(const BoardView& view, std::vector<int8_t> available)
    : width(view.width), height(view.height), cells(view.cells), colors(std::move(available)) {
    // RandomColor takes a remainder by the number of colours, so the list must not stay empty.
    if (colors.empty()) {
        colors = {0, 1, 2, 3, 4};
    }
    marked.assign(cells.size(), 0);
    hit.assign(cells.size(), 0);
}

int8_t BoardModel::RandomColor(std::mt19937_64& rng) const {
    return colors[static_cast<size_t>(rng() % colors.size())];
}

bool BoardModel::IsCandy(int i) const { return IsCandyKind(cells[static_cast<size_t>(i)].kind); }

// What the player can swap. Ice holds the candy in its cell, while a collectable can be moved
// although it forms no lines.
bool BoardModel::Movable(int i) const {
    const CellView& c = cells[static_cast<size_t>(i)];
    return c.kind != CellKind::Empty && c.kind != CellKind::Hole && c.kind != CellKind::Block &&
           c.element != ElementType::Ice;
}

// Whether cell i stands in a line of three of its colour.
bool BoardModel::MakesLine(int i) const {
    if (!IsCandy(i)) {
        return false;
    }
    const int color = cells[static_cast<size_t>(i)].color;
    const int x = i % width;
    const int y = i / width;
    // False beyond the edges as well, which is what ends the four walks below.
    const auto same = [&](int cx, int cy) {
        if (cx < 0 || cy < 0 || cx >= width || cy >= height) {
            return false;
        }
        const int j = cx + cy * width;
        return IsCandy(j) && cells[static_cast<size_t>(j)].color == color;
    };
    // Counts the cell itself, then walks both ways, so i may be the end or the middle of the line:
    // one match on the left and one on the right give 3. Rows and columns are counted apart, so an
    // L of two and two is no line.
    int h = 1;
    for (int cx = x - 1; same(cx, y); --cx) {
        ++h;
    }
    for (int cx = x + 1; same(cx, y); ++cx) {
        ++h;
    }
    int v = 1;
    for (int cy = y - 1; same(x, cy); --cy) {
        ++v;
    }
    for (int cy = y + 1; same(x, cy); ++cy) {
        ++v;
    }
    return h >= 3 || v >= 3;
}

std::vector<BotMove> BoardModel::Moves() const {
    std::vector<BotMove> moves;
    // The swap is tried in place rather than on a copy of the grid. Whole cells trade places,
    // elements too, which does no harm because MakesLine reads only kind and colour.
    BoardModel& self = const_cast<BoardModel&>(*this);  // swapped and swapped back
    const auto consider = [&](int a, int b) {
        if (!Movable(a) || !Movable(b)) {
            return;
        }
        const CellKind ka = cells[static_cast<size_t>(a)].kind;
        const CellKind kb = cells[static_cast<size_t>(b)].kind;
        // A colour bomb goes with any movable partner but a collectable; other specials need a
        // second special. These swaps count without a line. A bomb next to a collectable falls
        // through to the line test.
        const bool combo = (IsSpecialKind(ka) && IsSpecialKind(kb)) || ka == CellKind::ColorBomb ||
                           kb == CellKind::ColorBomb;
        if (combo && ka != CellKind::Collectable && kb != CellKind::Collectable) {
            moves.push_back({a, b, true});
            return;
        }
        std::swap(self.cells[static_cast<size_t>(a)], self.cells[static_cast<size_t>(b)]);
        const bool line = MakesLine(a) || MakesLine(b);
        std::swap(self.cells[static_cast<size_t>(a)], self.cells[static_cast<size_t>(b)]);
        if (line) {
            moves.push_back({a, b, false});
        }
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int a = x + y * width;
            // Looking only right and down visits each neighbouring pair once.
            if (x + 1 < width) {
                consider(a, a + 1);
            }
            if (y + 1 < height) {
                consider(a, a + width);
            }
        }
    }
    return moves;
}

// Breaks the blocks on the four sides of cell i. Diagonal ones stay, and unbreakable ones are left
// alone.
void BoardModel::HitNeighbours(int i, Gains& gains) {
    const int x = i % width;
    const int y = i / width;
    const int around[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
    for (const auto& n : around) {
        if (n[0] < 0 || n[1] < 0 || n[0] >= width || n[1] >= height) {
            continue;
        }
        const size_t j = static_cast<size_t>(n[0] + n[1] * width);
        CellView& c = cells[j];
        if (c.kind == CellKind::Block && c.block != SpecialBlockType::Unbreakable && !hit[j]) {
            hit[j] = 1;
            gains.blocks[static_cast<size_t>(c.block)] += 1;
            // The broken block leaves an empty cell whose element stays as it was. The block type
            // is a mere filler, as it is read only while the kind is Block.
            c = CellView{CellKind::Empty, -1, SpecialBlockType::Marshmallow, false, c.element};
        }
    }
}

// Empties one cell and counts what was in it. A cell that is already empty returns at once, so
// overlapping blasts don't count it twice. Specials are only noted in `fired`; whether they go off
// is up to the caller.
void BoardModel::Clear(int i, Gains& gains, std::vector<int>& fired) {
    CellView& c = cells[static_cast<size_t>(i)];
    if (c.kind == CellKind::Empty || c.kind == CellKind::Hole || c.kind == CellKind::Collectable) {
        return;
    }
    if (c.kind == CellKind::Block) {
        if (c.block == SpecialBlockType::Unbreakable) {
            return;
        }
        gains.blocks[static_cast<size_t>(c.block)] += 1;
    } else {
        // A colour bomb has colour -1 and must not be used as an index; it still counts in
        // `cleared`.
        if (c.color >= 0) {
            gains.candies[static_cast<size_t>(c.color)] += 1;
        }
        if (IsSpecialKind(c.kind)) {
            fired.push_back(i);
        }
    }
    // The element under the cell loses one layer.
    switch (c.element) {
        case ElementType::Honey:
        case ElementType::Ice:
        case ElementType::Syrup1:
            gains.elements[static_cast<size_t>(c.element)] += 1;
            c.element = ElementType::None;
            break;
        // Double syrup takes two clears: the first counts as Syrup2 and leaves Syrup1, the second
        // counts as Syrup1 and leaves none.
        case ElementType::Syrup2:
            gains.elements[static_cast<size_t>(ElementType::Syrup2)] += 1;
            c.element = ElementType::Syrup1;
            break;
        case ElementType::None:
            break;
    }
    gains.cleared += 1;
    c.kind = CellKind::Empty;
    c.color = -1;
}

// Sets off a special at cell i. It comes as a separate value because the cell itself has been
// cleared by then. The targets are gathered in full before the first is cleared.
void BoardModel::Fire(int i, const CellView& special, std::mt19937_64& rng, Gains& gains) {
    const int x = i % width;
    const int y = i / width;
    std::vector<int> targets;
    if (special.kind == CellKind::Striped) {
        // The direction is drawn at random: a column gives `height` targets, a row `width`.
        const bool vertical = (rng() & 1) != 0;
        for (int k = 0; k < (vertical ? height : width); ++k) {
            targets.push_back(vertical ? x + k * width : k + y * width);
        }
    } else if (special.kind == CellKind::Wrapped) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                // The 3 by 3 square is cut off at the edges, so a corner cell gives four targets.
                if (x + dx >= 0 && y + dy >= 0 && x + dx < width && y + dy < height) {
                    targets.push_back(x + dx + (y + dy) * width);
                }
            }
        }
    } else if (special.kind == CellKind::ColorBomb) {
        const int8_t color = RandomColor(rng);
        for (int j = 0; j < width * height; ++j) {
            if (IsCandy(j) && cells[static_cast<size_t>(j)].color == color) {
                targets.push_back(j);
            }
        }
    }
    // Specials caught in the blast count as cleared; their own blasts are left out of the look-ahead.
    std::vector<int> fired;
    for (const int t : targets) {
        Clear(t, gains, fired);
        // Blocks beside a target are hit even if the target itself had nothing to clear.
        HitNeighbours(t, gains);
    }
}

// Finds the lines on the board, clears them, sets off specials caught in them and places new ones.
// Returns false, with the cells untouched, when there is no line. `swappedA` and `swappedB` are
// the cells of the player's swap, or -1 in a cascade.
bool BoardModel::Resolve(std::mt19937_64& rng, Gains& gains, int swappedA, int swappedB) {
    std::fill(marked.begin(), marked.end(), 0);
    bool any = false;
    // Runs along rows and columns.
    for (int pass = 0; pass < 2; ++pass) {
        const int outer = pass == 0 ? height : width;
        const int inner = pass == 0 ? width : height;
        for (int o = 0; o < outer; ++o) {
            int start = 0;
            while (start < inner) {
                const int first = pass == 0 ? start + o * width : o + start * width;
                if (!IsCandy(first)) {
                    ++start;
                    continue;
                }
                const int color = cells[static_cast<size_t>(first)].color;
                int end = start + 1;
                while (end < inner) {
                    const int j = pass == 0 ? end + o * width : o + end * width;
                    if (!IsCandy(j) || cells[static_cast<size_t>(j)].color != color) {
                        break;
                    }
                    ++end;
                }
                const int length = end - start;
                if (length >= 3) {
                    any = true;
                    for (int k = start; k < end; ++k) {
                        const int j = pass == 0 ? k + o * width : o + k * width;
                        // Bit 1 stands for a row run, 2 for a column run, 4 for a run of four and
                        // 8 for five or more. A cell in a row of four holds 5; one where two runs
                        // of three cross holds 3.
                        marked[static_cast<size_t>(j)] |= static_cast<char>(pass == 0 ? 1 : 2);
                        if (length >= 5) {
                            marked[static_cast<size_t>(j)] |= 8;
                        } else if (length == 4) {
                            marked[static_cast<size_t>(j)] |= 4;
                        }
                    }
                }
                // The next run starts where this one broke off, since a cell belongs to one run
                // per direction.
                start = end;
            }
        }
    }
    if (!any) {
        return false;
    }
    // The special a line makes stands where the player's candy landed, else in the line.
    std::vector<std::pair<int, CellView>> made;
    // New specials are made only at these two cells, so a cascade, which passes -1 twice, makes
    // none.
    for (const int landing : {swappedA, swappedB}) {
        if (landing < 0 || !marked[static_cast<size_t>(landing)]) {
            continue;
        }
        const char m = marked[static_cast<size_t>(landing)];
        // Copied before the clearing below wipes kind and colour; a striped or wrapped candy keeps
        // the colour of the line.
        CellView special = cells[static_cast<size_t>(landing)];
        // The order sets the rank: five in a line beats a crossing, and a crossing beats four. A
        // plain run of three makes nothing.
        if (m & 8) {
            special.kind = CellKind::ColorBomb;
            special.color = -1;
        } else if ((m & 1) && (m & 2)) {
            special.kind = CellKind::Wrapped;
        } else if (m & 4) {
            special.kind = CellKind::Striped;
        } else {
            continue;
        }
        made.emplace_back(landing, special);
    }
    std::fill(hit.begin(), hit.end(), 0);
    std::vector<int> fired;
    std::vector<CellKind> firedKinds;
    for (int i = 0; i < width * height; ++i) {
        if (marked[static_cast<size_t>(i)]) {
            // Read before Clear empties the cell. Clear notes the index under the same test, so
            // `fired` and `firedKinds` stay in step.
            const CellKind kind = cells[static_cast<size_t>(i)].kind;
            Clear(i, gains, fired);
            HitNeighbours(i, gains);
            if (IsSpecialKind(kind)) {
                firedKinds.push_back(kind);
            }
        }
    }
    // Specials caught in a line go off.
    for (size_t k = 0; k < fired.size() && k < firedKinds.size(); ++k) {
        CellView special;
        special.kind = firedKinds[k];
        Fire(fired[k], special, rng, gains);
    }
    // Placed only after the blasts, which would otherwise clear them again. The element is read
    // from the cell now, so the layer lost to the line stays lost.
    for (auto& [at, special] : made) {
        special.element = cells[static_cast<size_t>(at)].element;
        cells[static_cast<size_t>(at)] = special;
        gains.specialsMade += 1;
    }
    return true;
}

void BoardModel::Fall(std::mt19937_64& rng, Gains& gains) {
    const auto at = [this](int x, int y) -> CellView& { return cells[static_cast<size_t>(x + y * width)]; };
    for (int x = 0; x < width; ++x) {
        // As the game falls: each tile drops to the lowest free cell below it, through holes,
        // never past a block.
        for (int y = height - 1; y >= 0; --y) {
            // Going from the bottom up lets lower tiles make room first: with tiles in rows 0 and
            // 1 above three empty cells, row 1 drops to 4, then row 0 to 3.
            CellView& c = at(x, y);
            if (c.kind == CellKind::Empty || c.kind == CellKind::Hole || c.kind == CellKind::Block) {
                continue;
            }
            int target = -1;
            for (int r = y + 1; r < height; ++r) {
                const CellView& below = at(x, r);
                if (below.kind == CellKind::Block) {
                    break;
                }
                if (below.kind == CellKind::Empty) {
                    target = r;
                }
            }
            if (target < 0) {
                continue;
            }
            CellView& to = at(x, target);
            // Elements belong to cells, not tiles, so both are saved before the copying overwrites
            // them and then put back.
            const ElementType keep = to.element;
            to = c;
            to.element = keep;
            const ElementType left = c.element;
            c = CellView{};
            c.element = left;
        }
        // A collectable on the lowest cell of its column leaves the board.
        int bottom = height - 1;
        // Holes at the foot of a column don't count as its lowest cell. This runs once per column
        // and fall, so a collectable that moves into the bottom cell now leaves on a later fall.
        while (bottom >= 0 && at(x, bottom).kind == CellKind::Hole) {
            --bottom;
        }
        if (bottom >= 0 && at(x, bottom).kind == CellKind::Collectable) {
            gains.collectables[0] += 1;
            at(x, bottom).kind = CellKind::Empty;
            // The gap climbs by swaps until it meets a block, a hole or the top, moving the tiles
            // above it down by one. Only kind and colour travel; elements stay.
            for (int y = bottom; y > 0; --y) {
                if (at(x, y - 1).kind == CellKind::Block || at(x, y - 1).kind == CellKind::Hole) {
                    break;
                }
                std::swap(at(x, y).kind, at(x, y - 1).kind);
                std::swap(at(x, y).color, at(x, y - 1).color);
            }
        }
        // Refill from the top down to the first block.
        for (int y = 0; y < height; ++y) {
            CellView& c = at(x, y);
            if (c.kind == CellKind::Block) {
                // Nothing falls past a block, so empty cells below it stay empty: with a block in
                // row 3 only rows 0 to 2 are refilled.
                break;
            }
            if (c.kind == CellKind::Empty) {
                c.kind = CellKind::Candy;
                c.color = RandomColor(rng);
            }
        }
    }
}

void BoardModel::Play(const BotMove& move, std::mt19937_64& rng, Gains& gains) {
    const size_t a = static_cast<size_t>(move.from);
    const size_t b = static_cast<size_t>(move.to);
    if (move.combo) {
        // Copies, because the clearing below wipes both cells while their kinds and colours are
        // still needed.
        CellView first = cells[a];
        CellView second = cells[b];
        // Resolve, which otherwise resets `hit`, has not run yet on this path.
        std::fill(hit.begin(), hit.end(), 0);
        std::vector<int> fired;
        const bool bombA = first.kind == CellKind::ColorBomb;
        const bool bombB = second.kind == CellKind::ColorBomb;
        if (bombA && bombB) {
            for (int i = 0; i < width * height; ++i) {
                Clear(i, gains, fired);
            }
        } else if (bombA || bombB) {
            // Both cells are cleared first, so the loop doesn't count the partner again. A special
            // paired with a bomb lends only its colour; its own blast is not played.
            const CellView& other = bombA ? second : first;
            Clear(static_cast<int>(a), gains, fired);
            Clear(static_cast<int>(b), gains, fired);
            for (int i = 0; i < width * height; ++i) {
                if (IsCandy(i) && cells[static_cast<size_t>(i)].color == other.color) {
                    Clear(i, gains, fired);
                    HitNeighbours(i, gains);
                }
            }
        } else {
            Clear(static_cast<int>(a), gains, fired);
            Clear(static_cast<int>(b), gains, fired);
            // Both blasts start from the cell the player moved to, one after the other.
            Fire(static_cast<int>(b), first, rng, gains);
            Fire(static_cast<int>(b), second, rng, gains);
        }
        Fall(rng, gains);
    } else {
        std::swap(cells[a], cells[b]);
        std::swap(cells[a].element, cells[b].element);  // elements stay with their cells
        // The destination goes first, so its special is made before the one at the starting cell.
        if (Resolve(rng, gains, move.to, move.from)) {
            Fall(rng, gains);
        }
    }
    // Random refills can keep forming lines, so the cascade stops after 20 further rounds at the
    // latest.
    for (int pass = 0; pass < 20 && Resolve(rng, gains, -1, -1); ++pass) {
        Fall(rng, gains);
    }
}

}  // namespace Fondant::Bot
