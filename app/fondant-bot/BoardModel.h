#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "BoardView.h"

namespace Fondant::Bot {

// What a simulated move brought in: the same measures as GoalNeeds, counted up.
struct Gains {
    std::array<int, 6> candies{};
    std::array<int, 5> elements{};
    std::array<int, 3> blocks{};
    std::array<int, 2> collectables{};
    int cleared = 0;  // cells cleared, for score goals
    int specialsMade = 0;
};

// The rules of the board, on a copy of what a player sees and nothing else: swaps, lines,
// the special candies they make and fire, blocks and elements next to and under them, falls
// and a random refill. Close enough to the game to look a few moves ahead; the game itself
// still decides what a move really does.
class BoardModel {
public:
    BoardModel(const BoardView& view, std::vector<int8_t> colors);

    // Plays the swap and the cascade it starts, refilling from `rng`; adds what it cleared.
    void Play(const BotMove& move, std::mt19937_64& rng, Gains& gains);
    // Swaps that make a line or a combo on the current cells.
    std::vector<BotMove> Moves() const;
    const std::vector<CellView>& Cells() const { return cells; }

private:
    bool IsCandy(int i) const;
    bool Movable(int i) const;
    bool MakesLine(int i) const;
    void Clear(int i, Gains& gains, std::vector<int>& fired);
    void Fire(int i, const CellView& special, std::mt19937_64& rng, Gains& gains);
    void HitNeighbours(int i, Gains& gains);
    bool Resolve(std::mt19937_64& rng, Gains& gains, int swappedA, int swappedB);
    void Fall(std::mt19937_64& rng, Gains& gains);
    int8_t RandomColor(std::mt19937_64& rng) const;

    int width = 0;
    int height = 0;
    std::vector<CellView> cells;
    std::vector<int8_t> colors;
    std::vector<char> marked;
    std::vector<char> hit;
};

}  // namespace Fondant::Bot
