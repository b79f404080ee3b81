#pragma once

// Helpers shared by the detectors and the board's match code.

#include <cstdint>
#include <vector>

#include "common/GameBoard.h"
#include "engine/Object.h"
#include "matches/Match.h"

namespace Fondant::Game::Common::MatchesLocal {

// The board read once per detection pass: every detector looks at each cell many times.
class BoardSnapshot {
public:
    // The board remembers each tile object's kind, so reading a cell costs no component search.
    explicit BoardSnapshot(GameBoard& board) : width(board.Width()), height(board.Height()) {
        const size_t count = static_cast<size_t>(width > 0 && height > 0 ? width * height : 0);
        objects.resize(count, nullptr);
        colors.resize(count, -1);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                Lumo::Object* tile = board.GetTile(x, y);
                objects[Index(x, y)] = tile;
                colors[Index(x, y)] = board.KindOf(tile).color;
            }
        }
    }

    int Width() const { return width; }
    int Height() const { return height; }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    // -1 off the board and on cells that cannot take part in a match.
    int ColorAt(int x, int y) const { return Inside(x, y) ? colors[Index(x, y)] : -1; }
    Lumo::Object* TileAt(int x, int y) const { return Inside(x, y) ? objects[Index(x, y)] : nullptr; }

private:
    size_t Index(int x, int y) const { return static_cast<size_t>(x + y * width); }

    int width;
    int height;
    std::vector<Lumo::Object*> objects;
    std::vector<int8_t> colors;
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
    const BoardSnapshot snapshot(board);
    std::vector<Match> result;
    for (int j = 0; j < snapshot.Height(); ++j) {
        for (int i = 0; i < snapshot.Width(); ++i) {
            const int color = snapshot.ColorAt(i, j);
            if (color < 0) {
                continue;
            }
            for (const ShapePattern& pattern : patterns) {
                bool holds = true;
                for (const Offset& cell : pattern.base) {
                    if (snapshot.ColorAt(i + cell.dx, j + cell.dy) != color) {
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
    const BoardSnapshot snapshot(board);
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
