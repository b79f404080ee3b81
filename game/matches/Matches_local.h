#pragma once

// Helpers shared by the detectors and the board's match code.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "common/GameBoard.h"
#include "engine/Object.h"
#include "matches/Match.h"

namespace Fondant::Game::Common::MatchesLocal {

// The board read once per detection pass: every detector looks at each cell many times. The
// colours sit in a grid with a margin of Margin cells of "no colour" all round, so a shape
// reaching past the edge needs no bounds test.
class BoardSnapshot {
public:
    static constexpr int Margin = 3;  // the farthest any shape looks from its anchor cell

    // The board remembers each tile object's kind, so reading a cell costs no component search.
    explicit BoardSnapshot(GameBoard& board)
        : width(std::max(board.Width(), 0)), height(std::max(board.Height(), 0)), stride(width + 2 * Margin) {
        if (width == 0 || height == 0) {
            width = height = 0;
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
    std::vector<Lumo::Object*> objects;
    std::vector<int8_t> colors;
};

// The snapshot the board's match pass shares between its detectors, or a new one when a
// detector is asked on its own.
class SnapshotOf {
public:
    explicit SnapshotOf(GameBoard& board) {
        if (board.sharedSnapshot) {
            shared = board.sharedSnapshot;
        } else {
            own.emplace(board);
        }
    }
    const BoardSnapshot& operator*() const { return shared ? *shared : *own; }

private:
    const BoardSnapshot* shared = nullptr;
    std::optional<BoardSnapshot> own;
};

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

template <size_t N>
std::vector<Match> DetectShapes(GameBoard& board, const ShapePattern (&patterns)[N], MatchType type) {
    const SnapshotOf taken(board);
    const BoardSnapshot& snapshot = *taken;
    std::vector<Match> result;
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
                Match match;
                match.type = type;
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
                result.push_back(std::move(match));
            }
        }
    }
    return result;
}

// Straight runs of three or more along rows (alongRows) or columns; runs never overlap.
inline std::vector<Match> DetectLines(GameBoard& board, bool alongRows) {
    const SnapshotOf taken(board);
    const BoardSnapshot& snapshot = *taken;
    const int lines = alongRows ? snapshot.Height() : snapshot.Width();
    const int length = alongRows ? snapshot.Width() : snapshot.Height();
    auto colorAt = [&](int line, int pos) {
        return alongRows ? snapshot.ColorAt(pos, line) : snapshot.ColorAt(line, pos);
    };
    std::vector<Match> result;
    for (int line = 0; line < lines; ++line) {
        int pos = 0;
        while (pos < length - 2) {
            const int color = colorAt(line, pos);
            if (color < 0 || colorAt(line, pos + 1) != color || colorAt(line, pos + 2) != color) {
                ++pos;
                continue;
            }
            Match match;
            match.type = alongRows ? MatchType::Horizontal : MatchType::Vertical;
            while (pos < length && colorAt(line, pos) == color) {
                match.AddTile(alongRows ? snapshot.TileAt(pos, line) : snapshot.TileAt(line, pos));
                ++pos;
            }
            result.push_back(std::move(match));
        }
    }
    return result;
}

}  // namespace Fondant::Game::Common::MatchesLocal
