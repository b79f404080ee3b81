#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "common/Enumerations.h"

namespace Fondant::Game::Common {
class GameBoard;
}

namespace Lumo {
class Object;
}

namespace Fondant::Bot {

// What stands in one cell, as far as a player can tell from the screen.
enum class CellKind : uint8_t { Empty, Hole, Candy, Striped, Wrapped, ColorBomb, Block, Collectable };

// Plain, striped and wrapped candies: the kinds that have a colour and make lines.
inline bool IsCandyKind(CellKind kind) {
    return kind == CellKind::Candy || kind == CellKind::Striped || kind == CellKind::Wrapped;
}

inline bool IsSpecialKind(CellKind kind) {
    return kind == CellKind::Striped || kind == CellKind::Wrapped || kind == CellKind::ColorBomb;
}

struct CellView {
    CellKind kind = CellKind::Empty;
    int8_t color = -1;  // CandyColor of candies (plain, striped, wrapped), -1 otherwise
    Game::Common::SpecialBlockType block = Game::Common::SpecialBlockType::Marshmallow;
    bool destructable = false;
    Game::Common::ElementType element = Game::Common::ElementType::None;
};

// A swap the player may make: press on `from`, drag onto its neighbour `to` (cell indices).
struct BotMove {
    int from = -1;
    int to = -1;
    bool combo = false;  // two special candies, or a colour bomb with a candy
};

// What the goals still ask for, so a strategy can favour progress.
struct GoalNeeds {
    std::array<int, 6> candies{};       // per CandyColor
    std::array<int, 5> elements{};      // per ElementType
    std::array<int, 3> blocks{};        // per SpecialBlockType
    std::array<int, 2> collectables{};  // per CollectableType
    bool chocolate = false;             // all chocolate must go
    int score = 0;                      // points still missing for a score goal
};

// What each tile object shows, kept by object serial for the life of one engine (serials start
// again with a new engine): a board's tiles are pooled copies kept from run to run, each of one
// template for life, so their components are read once. A table of fixed size: a serial is
// never given twice, so an entry found is the object's own, and the memory stays flat.
class ObjectViews {
public:
    const CellView& Of(const Lumo::Object& object);

private:
    struct Entry {
        uint64_t serial = 0;
        CellView view;
    };
    static constexpr size_t Size = 4096;
    std::vector<Entry> table;
};

// A read-only snapshot of the board between moves: cells, usable swaps and open goals.
class BoardView {
public:
    int width = 0;
    int height = 0;
    std::vector<CellView> cells;
    std::vector<BotMove> moves;
    GoalNeeds needs;
    std::vector<int8_t> colors;  // the CandyColor values new candies are drawn from

    // Usable swaps are the board's own list of line-making swaps without blocks and iced
    // cells (the input refuses those), plus every pair its combo detector accepts.
    // With `kept`, tile objects already seen are not asked again.
    static BoardView Of(const Game::Common::GameBoard& board, ObjectViews* kept = nullptr);

    const CellView& At(int x, int y) const { return cells[static_cast<size_t>(x + y * width)]; }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

}  // namespace Fondant::Bot
