#pragma once

// Helpers shared by the detectors and the board's match code.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "common/GameBoard.h"
#include "engine/Object.h"
#include "matches/Match.h"

namespace Fondant::Game::Common::MatchesLocal {

constexpr int ColourCount = 6;  // the colours of CandyColor

// A set of cells as bits. Cell (x, y) is bit x + y * stride, with stride = width + 2: the two
// spare bits at the end of every row stay clear, so a cell up to two columns past either side
// reads as "not there" instead of wrapping into the next row; rows above and below the board
// read as clear too. Most work on a board is then a few shifts over the whole board at once.
template <int Words>
class BoardBits {
public:
    static constexpr int Capacity = Words * 64;

    void Set(int bit) { words[bit >> 6] |= uint64_t{1} << (bit & 63); }
    bool Test(int bit) const {
        return bit >= 0 && bit < Capacity && ((words[bit >> 6] >> (bit & 63)) & 1) != 0;
    }
    // Test for a bit known to lie within the set.
    bool TestOnBoard(int bit) const { return ((words[bit >> 6] >> (bit & 63)) & 1) != 0; }
    bool Any() const {
        uint64_t any = 0;
        for (uint64_t word : words) {
            any |= word;
        }
        return any != 0;
    }
    int Count() const {
        int count = 0;
        for (uint64_t word : words) {
            count += __builtin_popcountll(word);
        }
        return count;
    }
    // Bit p of the result is bit p + k of this: the cell k bits further on, as seen from each
    // cell. Earlier: the cell k bits back.
    BoardBits Later(int k) const {
        BoardBits r;
        if constexpr (Words == 2) {
            r.Put(Wide() >> k);
        } else {
            const int skip = k >> 6;
            const int shift = k & 63;
            for (int w = 0; w + skip < Words; ++w) {
                const uint64_t low = words[w + skip];
                const uint64_t high = w + skip + 1 < Words ? words[w + skip + 1] : 0;
                r.words[w] = shift == 0 ? low : (low >> shift) | (high << (64 - shift));
            }
        }
        return r;
    }
    BoardBits Earlier(int k) const {
        BoardBits r;
        if constexpr (Words == 2) {
            r.Put(Wide() << k);
        } else {
            const int skip = k >> 6;
            const int shift = k & 63;
            for (int w = Words - 1; w - skip >= 0; --w) {
                const uint64_t high = words[w - skip];
                const uint64_t low = w - skip - 1 >= 0 ? words[w - skip - 1] : 0;
                r.words[w] = shift == 0 ? high : (high << shift) | (low >> (64 - shift));
            }
        }
        return r;
    }
    // Calls visit(bit) for every set bit, lowest first: cells in row order.
    template <class Visit>
    void ForEach(Visit&& visit) const {
        for (int w = 0; w < Words; ++w) {
            for (uint64_t word = words[w]; word != 0; word &= word - 1) {
                visit(w * 64 + __builtin_ctzll(word));
            }
        }
    }

    // The first Words words of a longer set laid out the same way.
    static BoardBits FromWords(const uint64_t* from) {
        BoardBits r;
        for (int w = 0; w < Words; ++w) {
            r.words[w] = from[w];
        }
        return r;
    }
    uint64_t Word(int w) const { return words[w]; }

    friend BoardBits operator&(BoardBits a, const BoardBits& b) {
        for (int w = 0; w < Words; ++w) {
            a.words[w] &= b.words[w];
        }
        return a;
    }
    friend BoardBits operator|(BoardBits a, const BoardBits& b) {
        for (int w = 0; w < Words; ++w) {
            a.words[w] |= b.words[w];
        }
        return a;
    }
    BoardBits& operator|=(const BoardBits& b) { return *this = *this | b; }
    // Every bit flipped, the spare ones too: only ever used in an AND with a set of cells.
    BoardBits operator~() const {
        BoardBits r;
        for (int w = 0; w < Words; ++w) {
            r.words[w] = ~words[w];
        }
        return r;
    }

private:
    // Two words shift as one 128-bit number: no branches on the distance.
    unsigned __int128 Wide() const { return (static_cast<unsigned __int128>(words[1]) << 64) | words[0]; }
    void Put(unsigned __int128 wide) {
        words[0] = static_cast<uint64_t>(wide);
        words[1] = static_cast<uint64_t>(wide >> 64);
    }

    uint64_t words[Words] = {};
};

// The board read into bit sets: one per candy colour (plain, striped and wrapped candies by
// their colour) and one of the cells that hold any tile object.
template <int Words>
struct BoardMasks {
    using Bits = BoardBits<Words>;
    static_assert(Words <= GameBoard::CellBits::Words, "the board keeps no more bits than these");

    int width = 0;
    int height = 0;
    int stride = 0;
    Bits colour[ColourCount];
    Bits present;

    // Every search looks at most three rows away, so that distance must stay inside the set.
    static bool Fits(int width, int height) {
        const int64_t stride = static_cast<int64_t>(width) + 2;
        return width > 0 && height > 0 && stride * height <= Bits::Capacity &&
               3 * stride + 3 < Bits::Capacity;
    }

    // The board must fit (Fits) and hold a full cell list.
    explicit BoardMasks(GameBoard& board)
        : width(board.Width()), height(board.Height()), stride(board.Width() + 2) {
        // p / stride for every bit of the set, without a division.
        rowMagic = (uint64_t{1} << 32) / static_cast<uint64_t>(stride) + 1;
        const GameBoard::CellBits& cells = board.CellMasks();
        for (int c = 0; c < ColourCount; ++c) {
            colour[c] = Bits::FromWords(cells.slot[c]);
        }
        present = Bits::FromWords(cells.present);
    }

    int RowOf(int bit) const { return static_cast<int>((static_cast<uint64_t>(bit) * rowMagic) >> 32); }
    // The cell index (x + y * width) of a bit that lies on the board.
    int CellOf(int bit) const {
        const int y = RowOf(bit);
        return bit - y * stride + y * width;
    }
    int BitOf(int x, int y) const { return x + y * stride; }
    // The colour of the candy at a bit, or -1.
    int ColourAt(int bit) const {
        for (int c = 0; c < ColourCount; ++c) {
            if (colour[c].Test(bit)) {
                return c;
            }
        }
        return -1;
    }

private:
    uint64_t rowMagic = 0;
};

// The board read once per detection pass: every detector looks at each cell many times. The
// colours sit in a grid with a margin of Margin cells of "no colour" all round, so a shape
// reaching past the edge needs no bounds test.
// How a detector reads the board: bit sets (boards up to the size they hold), or a grid of
// colours that serves any size. Both find the same matches in the same order; the grid is also
// what the tests hold the bit sets against.
enum class Reading { BitSets, Grid };

class BoardSnapshot {
public:
    static constexpr int Margin = 3;  // the farthest any shape looks from its anchor cell

    // The board remembers each tile object's kind, so reading a cell costs no component search.
    explicit BoardSnapshot(GameBoard& board, Reading reading = Reading::BitSets)
        : width(std::max(board.Width(), 0)), height(std::max(board.Height(), 0)), stride(width + 2 * Margin) {
        if (width == 0 || height == 0) {
            width = height = 0;
        }
        const bool full =
            width > 0 && board.tiles.size() >= static_cast<size_t>(width) * static_cast<size_t>(height);
        if (reading == Reading::BitSets && full && BoardMasks<2>::Fits(width, height)) {
            small.emplace(board);
        } else if (reading == Reading::BitSets && full && BoardMasks<4>::Fits(width, height)) {
            large.emplace(board);
        }
        if (small || large) {
            cells = board.tiles.data();
            return;
        }
        objects.resize(static_cast<size_t>(width * height), nullptr);
        colors.resize(static_cast<size_t>(stride * (height + 2 * Margin)), -1);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                Lumo::Object* tile = board.GetTile(x, y);
                objects[static_cast<size_t>(x + y * width)] = tile;
                colors[Padded(x, y)] = board.KindOf(tile).color;
            }
        }
    }

    // The board as bit sets, when it was read so (one of the two), and its cell list.
    const BoardMasks<2>* Small() const { return small ? &*small : nullptr; }
    const BoardMasks<4>* Large() const { return large ? &*large : nullptr; }
    Lumo::Object* const* Cells() const { return cells; }

    // The grid, when the board was read so.
    int Width() const { return width; }
    int Height() const { return height; }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    // -1 off the board and on cells that cannot take part in a match.
    int ColorAt(int x, int y) const { return Inside(x, y) ? colors[Padded(x, y)] : -1; }
    // The same for a cell at most Margin cells off the board.
    int ColorNear(int x, int y) const { return colors[Padded(x, y)]; }
    Lumo::Object* TileAt(int x, int y) const {
        return Inside(x, y) ? objects[static_cast<size_t>(x + y * width)] : nullptr;
    }

private:
    size_t Padded(int x, int y) const { return static_cast<size_t>((x + Margin) + (y + Margin) * stride); }

    int width;
    int height;
    int stride;
    std::optional<BoardMasks<2>> small;
    std::optional<BoardMasks<4>> large;
    Lumo::Object* const* cells = nullptr;
    std::vector<Lumo::Object*> objects;
    std::vector<int8_t> colors;
};

// The snapshot the board's match pass shares between its detectors, or a new one when a
// detector is asked on its own.
class SnapshotOf {
public:
    explicit SnapshotOf(GameBoard& board, Reading reading) {
        if (board.sharedSnapshot && reading == Reading::BitSets) {
            shared = board.sharedSnapshot;
        } else {
            own.emplace(board, reading);
        }
    }
    const BoardSnapshot& operator*() const { return shared ? *shared : *own; }

private:
    const BoardSnapshot* shared = nullptr;
    std::optional<BoardSnapshot> own;
};

// What the bits `dx` columns and `dy` rows away hold, seen from every cell.
template <int Words>
BoardBits<Words> Beside(const BoardBits<Words>& bits, int stride, int dx, int dy) {
    const int offset = dx + dy * stride;
    return dy > 0 || (dy == 0 && dx >= 0) ? bits.Later(offset) : bits.Earlier(-offset);
}

struct Offset {
    int dx;
    int dy;
};

// A T or L shape anchored at a cell: five cells that must share the anchor's colour, then the
// arms that grow outwards from the given start cells while the colour holds.
struct ShapePattern {
    Offset base[5];
    int armCount;
    Offset armStart[3];
    Offset armStep[3];
};

// The shapes on bit sets: for every pattern the cells where its five base cells share a colour,
// then the matches built cell by cell in the order of the grid scan.
template <int Words, size_t N>
void ShapesFromMasks(const BoardMasks<Words>& board, Lumo::Object* const* cells,
                     const ShapePattern (&patterns)[N], MatchType type, MatchList& result) {
    using Bits = BoardBits<Words>;
    const int stride = board.stride;
    Bits holds[N][ColourCount];
    Bits anchors;
    for (int c = 0; c < ColourCount; ++c) {
        const Bits& m = board.colour[c];
        // Every shape holds a line of three along a row and one along a column.
        if (!(m & m.Later(1) & m.Later(2)).Any() || !(m & m.Later(stride) & m.Later(2 * stride)).Any()) {
            continue;
        }
        for (size_t p = 0; p < N; ++p) {
            Bits all = m;
            for (const Offset& cell : patterns[p].base) {
                if (cell.dx != 0 || cell.dy != 0) {
                    all = all & Beside(m, stride, cell.dx, cell.dy);
                }
            }
            holds[p][c] = all;
            anchors |= all;
        }
    }
    anchors.ForEach([&](int bit) {
        const int color = board.ColourAt(bit);
        const Bits& m = board.colour[color];
        const int cell = board.CellOf(bit);
        for (size_t p = 0; p < N; ++p) {
            if (!holds[p][color].TestOnBoard(bit)) {
                continue;
            }
            const ShapePattern& pattern = patterns[p];
            int armLength[3] = {};
            size_t count = 5;
            for (int arm = 0; arm < pattern.armCount; ++arm) {
                const int step = pattern.armStep[arm].dx + pattern.armStep[arm].dy * stride;
                for (int at = bit + pattern.armStart[arm].dx + pattern.armStart[arm].dy * stride; m.Test(at);
                     at += step) {
                    ++armLength[arm];
                }
                count += static_cast<size_t>(armLength[arm]);
            }
            Match& match = result.Add(type);
            match.tiles.reserve(count);
            for (const Offset& base : pattern.base) {
                match.AddTile(cells[cell + base.dx + base.dy * board.width]);
            }
            for (int arm = 0; arm < pattern.armCount; ++arm) {
                const int step = pattern.armStep[arm].dx + pattern.armStep[arm].dy * board.width;
                int at = cell + pattern.armStart[arm].dx + pattern.armStart[arm].dy * board.width;
                for (int k = 0; k < armLength[arm]; ++k, at += step) {
                    match.AddTile(cells[at]);
                }
            }
        }
    });
}

// The shapes of `patterns` written over `result`.
template <size_t N>
void DetectShapesInto(GameBoard& board, const ShapePattern (&patterns)[N], MatchType type, Reading reading,
                      MatchList& result) {
    result.Clear();
    const SnapshotOf taken(board, reading);
    const BoardSnapshot& snapshot = *taken;
    if (const auto* masks = snapshot.Small()) {
        ShapesFromMasks(*masks, snapshot.Cells(), patterns, type, result);
        return;
    }
    if (const auto* masks = snapshot.Large()) {
        ShapesFromMasks(*masks, snapshot.Cells(), patterns, type, result);
        return;
    }
    for (int j = 0; j < snapshot.Height(); ++j) {
        for (int i = 0; i < snapshot.Width(); ++i) {
            const int color = snapshot.ColorNear(i, j);
            if (color < 0) {
                continue;
            }
            for (const ShapePattern& pattern : patterns) {
                bool holds = true;
                for (const Offset& cell : pattern.base) {
                    if (snapshot.ColorNear(i + cell.dx, j + cell.dy) != color) {
                        holds = false;
                        break;
                    }
                }
                if (!holds) {
                    continue;
                }
                Match& match = result.Add(type);
                for (const Offset& cell : pattern.base) {
                    match.AddTile(snapshot.TileAt(i + cell.dx, j + cell.dy));
                }
                for (int arm = 0; arm < pattern.armCount; ++arm) {
                    int x = i + pattern.armStart[arm].dx;
                    int y = j + pattern.armStart[arm].dy;
                    while (snapshot.ColorAt(x, y) == color) {
                        match.AddTile(snapshot.TileAt(x, y));
                        x += pattern.armStep[arm].dx;
                        y += pattern.armStep[arm].dy;
                    }
                }
            }
        }
    }
}

// The runs on bit sets: each starts where three of a colour follow one another and the cell
// before is not of it, and goes on as long as the colour does.
template <int Words>
void LinesFromMasks(const BoardMasks<Words>& board, Lumo::Object* const* cells, bool alongRows,
                    MatchList& result) {
    using Bits = BoardBits<Words>;
    const int step = alongRows ? 1 : board.stride;
    const int cellStep = alongRows ? 1 : board.width;
    Bits starts;
    for (const Bits& m : board.colour) {
        if (m.Any()) {
            starts |= m & m.Later(step) & m.Later(2 * step) & ~m.Earlier(step);
        }
    }
    if (!starts.Any()) {
        return;
    }
    // Rows come in bit order; columns are taken from the left, each from the top. A run takes
    // three bits at least, so the starts fit a third of the set.
    int order[Bits::Capacity / 3 + 1];
    int count = 0;
    starts.ForEach([&](int bit) { order[count++] = bit; });
    if (!alongRows) {
        const auto key = [&board](int bit) {
            const int y = board.RowOf(bit);
            return (bit - y * board.stride) * board.height + y;
        };
        std::sort(order, order + count, [&](int a, int b) { return key(a) < key(b); });
    }
    for (const int bit : std::span<const int>(order, static_cast<size_t>(count))) {
        const Bits& m = board.colour[board.ColourAt(bit)];
        size_t length = 0;
        while (m.Test(bit + static_cast<int>(length) * step)) {
            ++length;
        }
        Match& match = result.Add(alongRows ? MatchType::Horizontal : MatchType::Vertical);
        match.tiles.reserve(length);
        const int cell = board.CellOf(bit);
        for (size_t k = 0; k < length; ++k) {
            match.AddTile(cells[cell + static_cast<int>(k) * cellStep]);
        }
    }
}

// Straight runs of three or more along rows (alongRows) or columns, written over `result`;
// runs never overlap.
inline void DetectLinesInto(GameBoard& board, bool alongRows, Reading reading, MatchList& result) {
    result.Clear();
    const SnapshotOf taken(board, reading);
    const BoardSnapshot& snapshot = *taken;
    if (const auto* masks = snapshot.Small()) {
        LinesFromMasks(*masks, snapshot.Cells(), alongRows, result);
        return;
    }
    if (const auto* masks = snapshot.Large()) {
        LinesFromMasks(*masks, snapshot.Cells(), alongRows, result);
        return;
    }
    const int lines = alongRows ? snapshot.Height() : snapshot.Width();
    const int length = alongRows ? snapshot.Width() : snapshot.Height();
    auto colorAt = [&](int line, int pos) {
        return alongRows ? snapshot.ColorAt(pos, line) : snapshot.ColorAt(line, pos);
    };
    for (int line = 0; line < lines; ++line) {
        int pos = 0;
        while (pos < length - 2) {
            const int color = colorAt(line, pos);
            if (color < 0 || colorAt(line, pos + 1) != color || colorAt(line, pos + 2) != color) {
                ++pos;
                continue;
            }
            Match& match = result.Add(alongRows ? MatchType::Horizontal : MatchType::Vertical);
            while (pos < length && colorAt(line, pos) == color) {
                match.AddTile(alongRows ? snapshot.TileAt(pos, line) : snapshot.TileAt(line, pos));
                ++pos;
            }
        }
    }
}

inline std::vector<Match> DetectLines(GameBoard& board, bool alongRows, Reading reading = Reading::BitSets) {
    MatchList found;
    DetectLinesInto(board, alongRows, reading, found);
    return found.Take();
}

// The T and L detectors' patterns applied with a chosen reading (TshapedMatchDetector.cpp,
// LshapedMatchDetector.cpp).
std::vector<Match> DetectTShapes(GameBoard& board, Reading reading);
std::vector<Match> DetectLShapes(GameBoard& board, Reading reading);

}  // namespace Fondant::Game::Common::MatchesLocal
