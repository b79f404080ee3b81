#pragma once

#include "Strategy.h"

namespace Fondant::Bot {

struct BotMove;
struct Gains;
struct GoalNeeds;

// Looks ahead on a model of the rules (BoardModel), not on the scene: every usable swap is
// played a few times on copies of the board with different refills, the best few are played
// once more with the model's own best follow-up, and the swap whose outcomes close the goals
// most is taken. The greedy value of the swap breaks near ties, so the search keeps what greedy
// knows of the board (combos, specials, collectables' paths).
class SearchStrategy : public Strategy {
public:
    static constexpr std::string_view StrategyName = "search";
    std::string_view Name() const override { return StrategyName; }
    size_t Choose(const BoardView& view, std::mt19937_64& rng) const override;

    // How much a move's gains close the open goals (public for tests).
    static double Progress(const GoalNeeds& needs, const Gains& gains);

    static constexpr int Rollouts = 3;    // refills tried per swap
    static constexpr int Finalists = 3;   // swaps looked at one move deeper
};

}  // namespace Fondant::Bot
