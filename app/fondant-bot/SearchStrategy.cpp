/*
 * Scores every usable swap by playing it on copies of a board model and measuring how far the
 * gains close the open goals. The average over the rollouts plus a small greedy term ranks the
 * swaps; the leaders then get a bonus for their best second move, judged against the needs that
 * remain after the first. All random draws come from the caller's generator, so the same view and
 * generator state lead to the same choice.
 */
#include "SearchStrategy.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "BoardModel.h"
#include "BoardView.h"
#include "GreedyStrategy.h"

namespace Fondant::Bot {

namespace {

// Points as the game's configuration gives them: 20 a candy, and a special made now is worth the
// row or square it clears later.
int PointsOf(const Gains& gains) { return gains.cleared * 20 + gains.specialsMade * 200; }

// Each open goal counts what a move brings towards it, as a share of what it still needs.
double Share(int got, int need) { return need > 0 ? std::min(got, need) / static_cast<double>(need) : 0; }

// Floors each need at zero, so a surplus for one goal cannot offset another. The chocolate goal is
// carried over unchanged.
GoalNeeds After(const GoalNeeds& needs, const Gains& gains) {
    GoalNeeds left = needs;
    for (size_t i = 0; i < left.candies.size(); ++i) {
        left.candies[i] = std::max(0, left.candies[i] - gains.candies[i]);
    }
    for (size_t i = 0; i < left.elements.size(); ++i) {
        left.elements[i] = std::max(0, left.elements[i] - gains.elements[i]);
    }
    for (size_t i = 0; i < left.blocks.size(); ++i) {
        left.blocks[i] = std::max(0, left.blocks[i] - gains.blocks[i]);
    }
    // Both kinds of collectable form one pool, spent on the needs in order: needs of 1 and 2 with
    // 2 gained become 0 and 1.
    const int fruit = gains.collectables[0] + gains.collectables[1];
    int given = fruit;
    for (int& need : left.collectables) {
        const int used = std::min(need, given);
        need -= used;
        given -= used;
    }
    left.score = std::max(0, left.score - PointsOf(gains));
    return left;
}

}  // namespace

// Averages the shares over the open goals. With 10 candies of one color and 1000 points needed,
// clearing 5 of that color gives 0.5 + 0.1 + 0.01 for the candies cleared, divided by 2 open
// goals: 0.305.
double SearchStrategy::Progress(const GoalNeeds& needs, const Gains& gains) {
    double value = 0;
    int open = 0;
    for (size_t i = 0; i < needs.candies.size(); ++i) {
        value += Share(gains.candies[i], needs.candies[i]);
        open += needs.candies[i] > 0;
    }
    for (size_t i = 0; i < needs.elements.size(); ++i) {
        int got = gains.elements[i];
        // The top syrup layer uncovers the single one, which a Syrup1 goal then counts.
        if (i == static_cast<size_t>(Game::Common::ElementType::Syrup1)) {
            got += 0;
        }
        value += Share(got, needs.elements[i]);
        open += needs.elements[i] > 0;
    }
    for (size_t i = 0; i < needs.blocks.size(); ++i) {
        value += Share(gains.blocks[i], needs.blocks[i]);
        open += needs.blocks[i] > 0;
    }
    // This goal has no remaining amount to take a share of, so each block adds a fixed step with
    // no cap.
    if (needs.chocolate) {
        value += 0.15 * gains.blocks[static_cast<size_t>(Game::Common::SpecialBlockType::Chocolate)];
        ++open;
    }
    // Collectables weigh double but count as one open goal, which favors moves that bring them in.
    const int fruitNeed = needs.collectables[0] + needs.collectables[1];
    value += 2 * Share(gains.collectables[0] + gains.collectables[1], fruitNeed);
    open += fruitNeed > 0;
    value += Share(PointsOf(gains), needs.score);
    open += needs.score > 0;
    // A special made now is goals cleared later.
    value += 0.04 * gains.specialsMade + 0.002 * gains.cleared;
    return open > 0 ? value / open : value;
}

size_t SearchStrategy::Choose(const BoardView& view, std::mt19937_64& rng) const {
    const size_t count = view.moves.size();
    if (count == 1) {
        return 0;
    }
    std::vector<int8_t> colors;
    for (const CellView& cell : view.cells) {
        if (cell.color >= 0 && std::find(colors.begin(), colors.end(), cell.color) == colors.end()) {
            colors.push_back(cell.color);
        }
    }
    const BoardModel start(view, view.colors.empty() ? colors : view.colors);
    std::vector<double> value(count, 0);
    std::vector<int> greedy(count, 0);
    // Starting at 1 keeps the division below valid when no swap has a positive greedy value.
    int bestGreedy = 1;
    for (size_t i = 0; i < count; ++i) {
        greedy[i] = GreedyStrategy::Value(view, view.moves[i]);
        bestGreedy = std::max(bestGreedy, greedy[i]);
    }
    std::vector<BoardModel> after;
    std::vector<Gains> firstGains;
    for (size_t i = 0; i < count; ++i) {
        double total = 0;
        for (int r = 0; r < Rollouts; ++r) {
            BoardModel model = start;
            Gains gains;
            model.Play(view.moves[i], rng, gains);
            total += Progress(view.needs, gains);
        }
        // The best greedy swap gains 0.05 at most, enough to settle close averages but not a clear
        // lead.
        value[i] = total / Rollouts + 0.05 * greedy[i] / bestGreedy;
    }
    // The finalists: one more move, the model's own best by immediate progress.
    std::vector<size_t> order(count);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return value[a] > value[b]; });
    const size_t finalists = std::min<size_t>(Finalists, count);
    for (size_t k = 0; k < finalists; ++k) {
        const size_t i = order[k];
        // The first move is drawn afresh here, so the follow-ups belong to one new outcome and not
        // to a rollout above.
        BoardModel model = start;
        Gains gains;
        model.Play(view.moves[i], rng, gains);
        const GoalNeeds left = After(view.needs, gains);
        // Stays 0 when the model has no follow-up move, so a dead end earns no bonus.
        double best = 0;
        for (const BotMove& next : model.Moves()) {
            BoardModel deeper = model;
            Gains more;
            deeper.Play(next, rng, more);
            best = std::max(best, Progress(left, more));
        }
        value[i] += 0.5 * best;
    }
    // The order predates the bonus, so the finalists are compared again: 0.40 with a follow-up of
    // 0.1 ends at 0.45 and loses to 0.38 with 0.3, which ends at 0.53. On a tie the earlier rank
    // stays.
    size_t choice = order[0];
    for (size_t k = 0; k < finalists; ++k) {
        if (value[order[k]] > value[choice]) {
            choice = order[k];
        }
    }
    return choice;
}

}  // namespace Fondant::Bot
