#pragma once

#include <memory>
#include <random>
#include <string_view>

namespace Fondant::Bot {

class BoardView;

// Picks the next swap from the usable ones of a board view.
class Strategy {
public:
    virtual ~Strategy() = default;
    virtual std::string_view Name() const = 0;
    // The index into view.moves of the swap to make; view.moves is never empty here.
    // `rng` is the bot's own generator, so the choice never disturbs the game's random stream.
    virtual size_t Choose(const BoardView& view, std::mt19937_64& rng) const = 0;

    // "random", "greedy" or "search"; null for any other name.
    static std::unique_ptr<Strategy> Make(std::string_view name);
};

}  // namespace Fondant::Bot
