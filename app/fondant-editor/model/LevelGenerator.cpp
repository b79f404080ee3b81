/*
 * Designs levels from a seed and tunes them until a judge's win rate lands near a target.
 * LevelRecipe::Draw turns a seed into plain choices, BuildLevel lays these out as a board with
 * goals, and Tuned derives variants with another limit or other goal amounts. LevelGenerator::Run
 * feeds such variants to the judge, letting SearchKnob pick the next value, and keeps the closest
 * level seen. SetStarThresholds then sets that level's stars from the scores of the judge's won
 * games. Draws come from seeded engines in a fixed order, so adding, dropping or moving one
 * changes what existing seeds produce.
 */
#include "LevelGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <tuple>
#include <utility>

#include "common/GameState.h"
#include "core/EnumNames.h"
#include "core/ObjectSerializer.h"

namespace Fondant::Editor {

using namespace Game::Common;

namespace {

// The generator's own draws: a fixed engine and plain modulo, so a seed gives the same level
// with any standard library.
class Draws {
public:
    explicit Draws(uint64_t seed) : engine(seed) {}
    // For n of 1 or less the engine does not advance, so such a call leaves the draws after it
    // unshifted.
    int Below(int n) { return n <= 1 ? 0 : static_cast<int>(engine() % static_cast<uint64_t>(n)); }
    // Both ends are included: Between(6, 16) has eleven outcomes.
    int Between(int low, int high) { return low + Below(high - low + 1); }
    bool OneIn(int n) { return Below(n) == 0; }

private:
    std::mt19937_64 engine;
};

// The SplitMix64 step: neighbouring inputs, such as the consecutive recipe seeds Run passes, come
// out unrelated. Unsigned overflow wraps by definition, so the result is the same on each
// platform.
uint64_t Mixed(uint64_t value) {
    value += 0x9e3779b97f4a7c15ULL;
    value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ULL;
    value = (value ^ (value >> 27)) * 0x94d049bb133111ebULL;
    return value ^ (value >> 31);
}

// The test for a cell that may still be painted. Holes, blocks, fruit, cells with an element and
// null tiles all fail it, which keeps later pieces from overwriting earlier ones.
bool IsPlainCandy(const LevelTile* tile) {
    const auto* candy = dynamic_cast<const CandyTile*>(tile);
    return candy && candy->type == CandyType::RandomCandy && candy->elementType == ElementType::None;
}

void MakeHole(Level& level, int x, int y) {
    if (x >= 0 && y >= 0 && x < level.width && y < level.height) {
        level.tiles[static_cast<size_t>(x + y * level.width)] = std::make_unique<HoleTile>();
    }
}

// Both a cell and its mirror across the board's middle column.
void MakeHoles(Level& level, int x, int y) {
    MakeHole(level, x, y);
    MakeHole(level, level.width - 1 - x, y);
}

// Pattern 1 takes the four corners, 2 takes three cells at each corner, 3 notches both sides over
// the three middle rows, and 4 splits the top down the middle. Other values, 0 among them, leave
// the board full.
void PlaceHoles(Level& level, int pattern) {
    const int w = level.width;
    const int h = level.height;
    switch (pattern) {
        case 1:
            MakeHoles(level, 0, 0);
            MakeHoles(level, 0, h - 1);
            break;
        case 2:
            for (const int y : {0, h - 1}) {
                MakeHoles(level, 0, y);
                MakeHoles(level, 1, y);
            }
            MakeHoles(level, 0, 1);
            MakeHoles(level, 0, h - 2);
            break;
        case 3:
            for (int y = h / 2 - 1; y <= h / 2 + 1; ++y) {
                MakeHoles(level, 0, y);
            }
            break;
        case 4:
            // Two columns of candies meet only below the split, so the top plays as two boards.
            for (int y = 0; y < h / 2 - 1; ++y) {
                // The mirror makes the split fit either parity: width 9 gives column 4 alone,
                // width 8 gives columns 3 and 4. With height 9 it covers rows 0 to 2.
                MakeHoles(level, (w - 1) / 2, y);
            }
            break;
        default:
            break;
    }
}

constexpr int TopRow = 4;  // a region of the generator's own, for fruit

// Cells of the left half (and the middle column) in the order a region fills them; each comes
// with its mirror, so the pieces lie symmetrically.
std::vector<std::pair<int, int>> RegionOrder(const Level& level, int region, Draws& draws) {
    const int w = level.width;
    const int h = level.height;
    std::vector<std::tuple<int, int, int, int>> keyed;  // rank, tie-break, x, y
    for (int y = 0; y < h; ++y) {
        // Half the columns, rounded up, so that an odd width includes its middle column; the
        // caller adds the mirrored cells.
        for (int x = 0; x < (w + 1) / 2; ++x) {
            int rank = 0;
            switch (region) {
                case 0:
                    // Distance from the middle row, doubled to stay in integers. With height 8,
                    // rows 3 and 4 both rank 1 and fill first.
                    rank = std::abs(2 * y - (h - 1));
                    break;
                case 1:
                    rank = h - 1 - y;
                    break;
                case 2:
                    // Distance to the nearest edge. The right edge needs no term because cells
                    // there are reached as mirrors of the left half.
                    rank = std::min({x, y, h - 1 - y});
                    break;
                case TopRow:
                    rank = y;
                    break;
                default:
                    // Region 3 ends up here: equal ranks leave the order to the random tie-break,
                    // which scatters the pieces.
                    break;
            }
            // Each cell takes one draw whatever its rank, so the number of draws depends on the
            // board's size and not on the region. Should two tie-breaks be equal, x and y still
            // settle the order.
            keyed.emplace_back(rank, draws.Below(1 << 20), x, y);
        }
    }
    std::sort(keyed.begin(), keyed.end());
    std::vector<std::pair<int, int>> cells;
    for (const auto& [rank, tie, x, y] : keyed) {
        cells.emplace_back(x, y);
    }
    return cells;
}

// Changes up to `count` plain candies (with their mirrors) in the region's order; returns how
// many cells it changed.
template <class Change>
int PaintPieces(Level& level, int count, int region, Draws& draws, Change change) {
    // The result can differ from `count`, so callers that set a goal should use what is returned.
    // With count 3, two pairs give 4, while a middle cell and a pair give exactly 3; a board that
    // runs out of plain candies gives fewer.
    int painted = 0;
    for (const auto& [x, y] : RegionOrder(level, region, draws)) {
        if (painted >= count) {
            break;
        }
        const int mirror = level.width - 1 - x;
        const size_t at = static_cast<size_t>(x + y * level.width);
        const size_t mirrored = static_cast<size_t>(mirror + y * level.width);
        // Both cells have to be free, or the pair is skipped whole; painting one side alone would
        // break the symmetry.
        if (!IsPlainCandy(level.tiles[at].get()) || !IsPlainCandy(level.tiles[mirrored].get())) {
            continue;
        }
        if (mirror != x && painted + 2 > count + 1) {
            continue;  // a pair would overshoot by two; a middle cell may still come
        }
        // `change` gets the owning pointer itself, so it may alter the tile in place, as elements
        // do, or replace it, as blocks and fruit do.
        change(level.tiles[at]);
        ++painted;
        // A cell of the middle column is its own mirror and counts once.
        if (mirror != x) {
            change(level.tiles[mirrored]);
            ++painted;
        }
    }
    return painted;
}

std::unique_ptr<LevelTile> Block(SpecialBlockType type) {
    auto block = std::make_unique<SpecialBlockTile>();
    block->type = type;
    return block;
}

// Layers of an element the board holds; two-layer syrup also counts as one-layer syrup.
int LayersOf(const Level& level, ElementType type) {
    int layers = 0;
    for (const auto& tile : level.tiles) {
        if (!tile || dynamic_cast<const HoleTile*>(tile.get())) {
            continue;
        }
        layers += tile->elementType == type ||
                  (type == ElementType::Syrup1 && tile->elementType == ElementType::Syrup2);
    }
    return layers;
}

int BlocksOf(const Level& level, SpecialBlockType type) {
    return static_cast<int>(std::count_if(level.tiles.begin(), level.tiles.end(), [type](const auto& tile) {
        const auto* block = dynamic_cast<const SpecialBlockTile*>(tile.get());
        return block && block->type == type;
    }));
}

// Rounds to the nearest whole and never goes below 1: 7 at 85 % is 5.95 and gives 6, while 1 at 10
// % stays 1.
int Scaled(int amount, int percent) {
    return std::max(1, static_cast<int>(std::lround(amount * percent / 100.0)));
}

// Nearest multiple of `step`, but at least one step: with step 100, 3040 gives 3000 and 20 gives
// 100.
int RoundedToStep(int value, int step) {
    return std::max(step, static_cast<int>(std::lround(static_cast<double>(value) / step)) * step);
}

const Core::ObjectSerializer& Serializer() {
    static const Core::ObjectSerializer serializer;
    return serializer;
}

}  // namespace

LevelRecipe LevelRecipe::Draw(uint64_t seed) {
    Draws draws(Mixed(seed));
    LevelRecipe r;
    r.seed = seed;
    static constexpr LevelTheme themes[] = {
        LevelTheme::Score,       LevelTheme::Candy,     LevelTheme::Honey,
        LevelTheme::Ice,         LevelTheme::Syrup,     LevelTheme::DoubleSyrup,
        LevelTheme::Marshmallow, LevelTheme::Chocolate, LevelTheme::Fruit};
    r.theme = themes[draws.Below(9)];
    // The repeated entry is a weight: four of the ten draws give 9 x 9.
    static constexpr std::pair<int, int> sizes[] = {{9, 9}, {9, 9}, {9, 9}, {9, 9},   {8, 8},
                                                    {8, 9}, {9, 8}, {7, 9}, {10, 10}, {9, 10}};
    std::tie(r.width, r.height) = sizes[draws.Below(10)];
    r.holePattern = draws.Below(5);
    // The second draw happens only when the first fails, so four colours come up 1 time in 8, six
    // also 1 in 8 (7/8 of 1/7), and five in the remaining three quarters.
    r.colors = draws.OneIn(8) ? 4 : draws.OneIn(7) ? 6 : 5;
    const bool mayBeTimed = r.theme == LevelTheme::Score || r.theme == LevelTheme::Candy ||
                            r.theme == LevelTheme::Honey || r.theme == LevelTheme::Ice ||
                            r.theme == LevelTheme::Fruit;
    // Themes that cannot be timed skip the draw, so their later draws sit one place earlier in the
    // sequence.
    r.limitType = mayBeTimed && draws.OneIn(5) ? LimitType::Time : LimitType::Moves;
    // Just a starting point: Run searches the limit outward from here.
    r.limit = r.limitType == LimitType::Time ? 90 : 22;
    r.region = draws.Below(4);
    switch (r.theme) {
        case LevelTheme::Score:
            r.amount = 500 * draws.Between(6, 16);
            break;
        case LevelTheme::Candy:
            r.amount = 5 * draws.Between(4, 8);
            break;
        case LevelTheme::Honey:
        case LevelTheme::Ice:
        case LevelTheme::Syrup:
            r.pieces = draws.Between(8, 20);
            break;
        case LevelTheme::DoubleSyrup:
        case LevelTheme::Marshmallow:
            r.pieces = draws.Between(6, 14);
            break;
        case LevelTheme::Chocolate:
            r.pieces = draws.Between(2, 8);
            // Half of the chocolate levels are sent to the bottom rows and the rest keep the
            // region drawn above, which may be the bottom too: 5 in 8 altogether.
            r.region = draws.OneIn(2) ? 1 : r.region;
            break;
        case LevelTheme::Fruit:
            r.pieces = draws.Between(1, 2);
            r.amount = draws.Between(2, 5);
            break;
    }
    // Extra blocks as obstacles for half the levels of the other themes. They bring no goal of
    // their own, and the two themes already built on blocks go without.
    if (r.theme != LevelTheme::Marshmallow && r.theme != LevelTheme::Chocolate && draws.OneIn(2)) {
        r.marshmallows = draws.Between(2, 8);
    }
    return r;
}

Level BuildLevel(const LevelRecipe& recipe) {
    // A different stream from the one Draw uses for the same seed, so placing pieces does not
    // replay the draws that chose the recipe.
    Draws draws(Mixed(recipe.seed ^ 0x5eedULL));
    Level level;
    level.id = recipe.id;
    level.width = std::clamp(recipe.width, 3, 12);
    level.height = std::clamp(recipe.height, 3, 12);
    for (int i = 0; i < level.width * level.height; ++i) {
        level.tiles.push_back(std::make_unique<CandyTile>());
    }
    // Holes come before any piece: PaintPieces skips them, whereas punching them afterwards could
    // remove pieces a goal already counts.
    PlaceHoles(level, recipe.holePattern);
    level.limitType = recipe.limitType;
    level.limit = std::max(1, recipe.limit);

    // A colour set of the seed's, so generated levels do not all share one palette.
    std::vector<CandyColor> all;
    for (const auto& member : EnumMembers(CandyColor{})) {
        all.push_back(member.value);
    }
    // Takes a run of neighbouring colours that wraps round the end. If the enumeration had six
    // members, first 4 with four colours would pick 4, 5, 0, 1, which the sort below puts as 0, 1,
    // 4, 5.
    const int first = draws.Below(static_cast<int>(all.size()));
    for (int i = 0; i < std::clamp(recipe.colors, 3, 6); ++i) {
        level.availableColors.push_back(all[static_cast<size_t>(first + i) % all.size()]);
    }
    std::sort(level.availableColors.begin(), level.availableColors.end());

    // Returns the number of cells painted, which becomes the goal's amount, so the goal asks for
    // exactly what lies on the board even when PaintPieces lands above or below recipe.pieces.
    const auto element = [&](ElementType type) {
        return PaintPieces(level, recipe.pieces, recipe.region, draws,
                           [type](std::unique_ptr<LevelTile>& tile) { tile->elementType = type; });
    };
    const auto blocks = [&](SpecialBlockType type, int count, int region) {
        return PaintPieces(level, count, region, draws,
                           [type](std::unique_ptr<LevelTile>& tile) { tile = Block(type); });
    };
    const auto elementGoal = [&](ElementType type, int amount) {
        auto goal = std::make_unique<CollectElementGoal>();
        goal->elementType = type;
        goal->amount = amount;
        level.goals.push_back(std::move(goal));
    };
    switch (recipe.theme) {
        case LevelTheme::Score: {
            auto goal = std::make_unique<ReachScoreGoal>();
            goal->score = std::max(100, recipe.amount);
            level.goals.push_back(std::move(goal));
            break;
        }
        case LevelTheme::Candy: {
            const size_t colours = level.availableColors.size();
            const size_t count = draws.OneIn(2) ? 1 : 2;
            const size_t from = static_cast<size_t>(draws.Below(static_cast<int>(colours)));
            // Two goals never share a colour, because the palette has at least three entries and
            // the second goal takes the next one along.
            for (size_t i = 0; i < count; ++i) {
                auto goal = std::make_unique<CollectCandyGoal>();
                goal->candyType = level.availableColors[(from + i) % colours];
                goal->amount = std::max(1, recipe.amount);
                level.goals.push_back(std::move(goal));
            }
            break;
        }
        case LevelTheme::Honey:
            elementGoal(ElementType::Honey, element(ElementType::Honey));
            break;
        case LevelTheme::Ice:
            elementGoal(ElementType::Ice, element(ElementType::Ice));
            break;
        case LevelTheme::Syrup:
            elementGoal(ElementType::Syrup1, element(ElementType::Syrup1));
            break;
        case LevelTheme::DoubleSyrup:
            elementGoal(ElementType::Syrup2, element(ElementType::Syrup2));
            break;
        case LevelTheme::Marshmallow: {
            auto goal = std::make_unique<CollectSpecialBlockGoal>();
            goal->specialBlockType = SpecialBlockType::Marshmallow;
            goal->amount = blocks(SpecialBlockType::Marshmallow, recipe.pieces, recipe.region);
            level.goals.push_back(std::move(goal));
            break;
        }
        case LevelTheme::Chocolate:
            // The count is dropped here because the goal carries no amount. Tuned therefore leaves
            // this goal alone, and changing the percentage has no effect on such a level.
            blocks(SpecialBlockType::Chocolate, std::max(1, recipe.pieces), recipe.region);
            level.goals.push_back(std::make_unique<DestroyAllChocolateGoal>());
            break;
        case LevelTheme::Fruit: {
            // Fruit starts in the top row and the refill brings the rest.
            const int placed =
                PaintPieces(level, recipe.pieces, TopRow, draws, [](std::unique_ptr<LevelTile>& tile) {
                    auto fruit = std::make_unique<CollectableTile>();
                    fruit->type = CollectableType::Cherry;
                    tile = std::move(fruit);
                });
            auto goal = std::make_unique<CollectCollectableGoal>();
            goal->collectableType = CollectableType::Cherry;
            // At least as many as were placed: with pieces 2, a middle cell and then a pair put
            // down 3, so a recipe amount of 2 is raised to 3.
            goal->amount = std::max({1, placed, recipe.amount});
            level.goals.push_back(std::move(goal));
            level.collectableChance = 10;
            break;
        }
    }
    // Runs after the theme's own pieces, so these blocks take cells still plain and cannot cover
    // anything a goal needs.
    if (recipe.marshmallows > 0) {
        blocks(SpecialBlockType::Marshmallow, recipe.marshmallows, 3);
    }
    // The empty test has to come first, as front() needs an element. The second test catches a
    // goal that a freshly reset GameState already meets, which would leave nothing to play for.
    if (level.goals.empty() || level.goals.front()->IsComplete([] {
            GameState start;
            start.Reset();
            return start;
        }())) {
        // The theme found no room on this board: a score goal keeps the level playable.
        level.goals.clear();
        auto goal = std::make_unique<ReachScoreGoal>();
        goal->score = 3000;
        level.goals.push_back(std::move(goal));
    }
    // Placeholders that keep the stars in rising order until SetStarThresholds has real scores to
    // work from.
    level.score1 = 1000;
    level.score2 = 2000;
    level.score3 = 3000;
    level.awardSpecialCandies = true;
    level.awardedSpecialCandyType = AwardedSpecialCandyType::Striped;
    for (const auto& member : EnumMembers(BoosterType{})) {
        level.availableBoosters[member.value] = true;
    }
    return level;
}

// Amounts are scaled from `base`, never from an earlier result, so percentages do not pile up: an
// amount of 20 tried at 90 and then at 80 gives 18 and then 16.
Level Tuned(const Level& base, int limit, int amountPercent) {
    Level level = base;
    level.limit = std::max(1, limit);
    for (size_t i = 0; i < level.goals.size(); ++i) {
        // `level` is a copy of `base`, so the goals at one index have the same type; that is what
        // allows the static_casts on `from` after a dynamic_cast on `goal`. A null goal fails each
        // cast and is passed over.
        const Goal* from = base.goals[i].get();
        Goal* goal = level.goals[i].get();
        if (auto* score = dynamic_cast<ReachScoreGoal*>(goal)) {
            score->score = std::max(
                100,
                RoundedToStep(Scaled(static_cast<const ReachScoreGoal*>(from)->score, amountPercent), 100));
        } else if (auto* candy = dynamic_cast<CollectCandyGoal*>(goal)) {
            candy->amount = Scaled(static_cast<const CollectCandyGoal*>(from)->amount, amountPercent);
        } else if (auto* element = dynamic_cast<CollectElementGoal*>(goal)) {
            // The layers on the board cap the amount, so the goal stays reachable: 12 honey cells
            // asked for at 150 % remain 12. Different percentages can thus yield the same level,
            // which Run's cache then answers without a try.
            const int most = std::max(1, LayersOf(base, element->elementType));
            element->amount =
                std::min(most, Scaled(static_cast<const CollectElementGoal*>(from)->amount, amountPercent));
        } else if (auto* block = dynamic_cast<CollectSpecialBlockGoal*>(goal)) {
            int amount = Scaled(static_cast<const CollectSpecialBlockGoal*>(from)->amount, amountPercent);
            // Chocolate has no cap from the starting board; other blocks cannot be asked for
            // beyond their count there.
            if (block->specialBlockType != SpecialBlockType::Chocolate) {
                amount = std::min(std::max(1, BlocksOf(base, block->specialBlockType)), amount);
            }
            block->amount = amount;
        } else if (auto* fruit = dynamic_cast<CollectCollectableGoal*>(goal)) {
            fruit->amount = Scaled(static_cast<const CollectCollectableGoal*>(from)->amount, amountPercent);
        }
    }
    return level;
}

void SetStarThresholds(Level& level, std::vector<int> wonScores) {
    // With no won game to go by, the existing thresholds stay and are only pushed apart to at
    // least 100 points.
    if (wonScores.empty()) {
        level.score2 = std::max(level.score2, level.score1 + 100);
        level.score3 = std::max(level.score3, level.score2 + 100);
        return;
    }
    std::sort(wonScores.begin(), wonScores.end());
    // The index rounds down: among ten scores, 0.83 picks index 7, 0.5 index 4 and 0 the lowest.
    const auto at = [&](double share) {
        return wonScores[static_cast<size_t>(share * static_cast<double>(wonScores.size() - 1))];
    };
    const auto hundreds = [](double score) { return static_cast<int>(score) / 100 * 100; };
    // The stars stand apart on the score bar: the first at most 45 % of the way, the second
    // between 60 % and 72 % of the third.
    const int three = std::max(300, hundreds(at(0.83)));
    // Say the lowest won score is 3210, the middle one 5000 and the upper pick 10000. The first
    // star becomes 3200, under its cap of 4500, and the second is lifted from 5000 to 6000.
    const int one = std::max(100, std::min(hundreds(at(0)), hundreds(three * 0.45)));
    const int two = std::clamp(hundreds(at(0.5)), hundreds(three * 0.6), hundreds(three * 0.72));
    level.score1 = one;
    // Rounding to hundreds can make low thresholds meet, so each is forced 100 above the last; the
    // smallest possible set is 100, 200, 300.
    level.score2 = std::max(one + 100, two);
    level.score3 = std::max(level.score2 + 100, three);
}

namespace {

// Reached means a rate within tolerance; TooHard and TooEasy mean the range ended before the
// target was crossed. SteppedOver means neighbouring values lie on either side of it, and Spent
// that no more rates could be had.
enum class KnobOutcome { Reached, TooHard, TooEasy, SteppedOver, Spent };

struct KnobResult {
    KnobOutcome outcome = KnobOutcome::Spent;
    int hard = 0;  // on SteppedOver: the value just too hard
    int easy = 0;  // and the one next to it, just too easy
};

// Walks one knob whose win rate rises with its value (`rising`) or falls with it: outward from
// the start until the target is bracketed, then by the secant between the bracket's ends.
KnobResult SearchKnob(int start, int lowest, int highest, int step, bool rising,
                      const std::function<std::optional<double>(int)>& rateAt, double target,
                      const std::function<bool(double)>& within) {
    std::optional<std::pair<int, double>> hard;  // too hard, nearest the easy side
    std::optional<std::pair<int, double>> easy;  // too easy, nearest the hard side
    const int easier = rising ? 1 : -1;          // the direction in which the level gets easier
    int value = std::clamp(start, lowest, highest);
    while (true) {
        const auto rate = rateAt(value);
        if (!rate) {
            return {KnobOutcome::Spent};
        }
        if (within(*rate)) {
            return {KnobOutcome::Reached};
        }
        if (*rate < target) {
            // Multiplying by `easier` lets one comparison serve rising and falling knobs: the end
            // is replaced only when the new value lies closer to the other side.
            if (!hard || (value - hard->first) * easier > 0) {
                hard = std::make_pair(value, *rate);
            }
        } else if (!easy || (easy->first - value) * easier > 0) {
            easy = std::make_pair(value, *rate);
        }
        if (hard && easy) {
            // Judged rates need not be perfectly monotone, so the ends may even cross; a gap of
            // zero or less also stops here.
            const int gap = (easy->first - hard->first) * easier;
            if (gap <= step) {
                return {KnobOutcome::SteppedOver, hard->first, easy->first};
            }
            // Interpolates between the ends: hard 20 at 30 %, easy 30 at 70 % and target 50 % give
            // a share of 0.5 and next value 25. The floor on the divisor guards against two nearly
            // equal rates.
            const double share = (target - hard->second) / std::max(1e-6, easy->second - hard->second);
            const int guess = static_cast<int>(std::lround(share * gap / step)) * step;
            // The guess is held a step away from both ends, so each pass tries a new value and
            // narrows the bracket; otherwise a lopsided guess could return an end again and loop
            // forever.
            value = hard->first + easier * std::clamp(guess, step, gap - step);
        } else if (hard) {
            const int edge = rising ? highest : lowest;
            if (value == edge) {
                return {KnobOutcome::TooHard};
            }
            // Strides grow with the value, so a distant target is bracketed in few tries: 22 goes
            // to 33, then 49. The clamp makes the walk land on the edge exactly, where the test
            // above ends it.
            value = std::clamp(value + easier * std::max(step, RoundedToStep(std::abs(value) / 2, step)),
                               lowest, highest);
        } else {
            const int edge = rising ? lowest : highest;
            if (value == edge) {
                return {KnobOutcome::TooEasy};
            }
            // Towards harder the stride is a third, so 22 goes to 15.
            value = std::clamp(value - easier * std::max(step, RoundedToStep(std::abs(value) / 3, step)),
                               lowest, highest);
        }
    }
}

}  // namespace

GenerateResult LevelGenerator::Run(const GenerateSettings& settings, const Judge& judge,
                                   const std::optional<Level>& like, int id) {
    GenerateResult result;
    // Larger than any distance between two rates from 0 to 1, so the first verdict is kept
    // whatever it is.
    double closest = 2;
    std::map<std::string, double> judged;  // the judge is deterministic: never ask twice
    const double target = settings.target;
    const std::function<bool(double)> within = [&](double rate) {
        // The small slack admits a rate right on the border: 0.55 - 0.5 comes out slightly above
        // 0.05 in floating point.
        return std::fabs(rate - target) <= settings.tolerance + 1e-9;
    };

    // Judges one level, keeps it when it is the closest so far; nullopt once the tries are spent.
    const auto measure = [&](const Level& level) -> std::optional<double> {
        const std::string text = Serializer().Serialize(level);
        // Looked up before the try count, so a level already judged still gets its rate once the
        // tries are spent.
        if (const auto it = judged.find(text); it != judged.end()) {
            return it->second;
        }
        if (result.tries >= settings.maxTries) {
            return std::nullopt;
        }
        ++result.tries;
        Verdict verdict = judge(level);
        judged[text] = verdict.winRate;
        // Level and verdict are replaced together, since the message and the star thresholds rely
        // on both describing the same level. On a tie the earlier one stays.
        if (std::fabs(verdict.winRate - target) < closest) {
            closest = std::fabs(verdict.winRate - target);
            result.level = level;
            result.verdict = std::move(verdict);
        }
        return judged[text];
    };

    // A given level is the only design to tune; drawing others would abandon it.
    const int designs = like ? 1 : std::max(1, settings.maxDesigns);
    for (int design = 0; design < designs && !result.reached && result.tries < settings.maxTries; ++design) {
        Level base;
        if (like) {
            base = *like;
        } else {
            // Gives each seed a block of a thousand: seed 7 uses 7000, 7001 and so on, apart from
            // seed 8 as long as there are at most 1000 designs.
            LevelRecipe recipe = LevelRecipe::Draw(settings.seed * 1000 + static_cast<uint64_t>(design));
            recipe.id = id;
            base = BuildLevel(recipe);
        }
        base.id = id;
        const bool timed = base.limitType == LimitType::Time;
        const int step = timed ? SecondsStep : 1;
        const int lowest = timed ? MinSeconds : MinMoves;
        const int highest = timed ? MaxSeconds : MaxMoves;

        // The limit first: more moves or seconds make any level easier. Where it alone cannot
        // land on the target, the goals' amounts take over at a fixed limit, and so on by turns,
        // each turn inside the range the last one left.
        int limit = RoundedToStep(base.limit, step);
        int percent = 100;
        int limitLow = lowest;
        int limitHigh = highest;
        int percentLow = MinAmountPercent;
        int percentHigh = MaxAmountPercent;
        bool byLimit = true;
        bool easier = true;  // which way the last limit turn sent the amounts
        KnobResult outcome;
        for (int turn = 0; turn < MaxTurns; ++turn) {
            if (byLimit) {
                outcome = SearchKnob(
                    limit, limitLow, limitHigh, step, true,
                    [&](int value) { return measure(Tuned(base, value, percent)); }, target, within);
            } else {
                // Larger amounts make the level harder, hence a falling knob, moved in steps of 5
                // percentage points.
                outcome = SearchKnob(
                    percent, percentLow, percentHigh, 5, false,
                    [&](int value) { return measure(Tuned(base, limit, value)); }, target, within);
            }
            if (outcome.outcome == KnobOutcome::Reached || outcome.outcome == KnobOutcome::Spent) {
                break;
            }
            if (byLimit) {
                // Hold the limit where the level is just too hard and ask for less.
                limit = outcome.outcome == KnobOutcome::SteppedOver ? outcome.hard
                        : outcome.outcome == KnobOutcome::TooHard   ? limitHigh
                                                                    : limitLow;
                // If 20 moves are too hard and 21 too easy, the limit stays at 20 and the amounts
                // start at 90 %, with 100 % as the upper bound. That bound was already judged at
                // 20 moves, so meeting it again costs no try.
                easier = outcome.outcome != KnobOutcome::TooEasy;
                percentLow = easier ? MinAmountPercent : percent;
                percentHigh = easier ? percent : MaxAmountPercent;
                percent = std::clamp(percent + (easier ? -10 : 25), percentLow, percentHigh);
            } else {
                if (outcome.outcome != KnobOutcome::SteppedOver) {
                    break;  // the goals cannot go further this way: the design cannot make it
                }
                // Keep the amount just past the target and move the limit back towards it: fewer
                // moves or seconds when the goals went easier, more when they went harder.
                percent = easier ? outcome.easy : outcome.hard;
                // The held limit with the new percentage was judged in the turn just ended, so the
                // next search starts from a cached rate and moves on from there.
                limitLow = easier ? lowest : limit;
                limitHigh = easier ? limit : highest;
            }
            byLimit = !byLimit;
        }
        // SearchKnob stops at the first rate within tolerance, so that level is nearer than all
        // before it and is the one `measure` has kept.
        result.reached = outcome.outcome == KnobOutcome::Reached;
    }
    if (!result.reached) {
        char text[256];
        // Rates and tolerance are fractions and are scaled to percent for the text; snprintf cuts
        // the message off rather than overrun the buffer.
        std::snprintf(text, sizeof text,
                      "could not bring the win rate within %.0f points of %.0f %%: the closest was %.1f %% "
                      "after %d tries",
                      settings.tolerance * 100, target * 100, result.verdict.winRate * 100, result.tries);
        result.message = text;
    }
    // Done for the closest level even when the target was missed, so the caller gets ordered
    // thresholds either way.
    SetStarThresholds(result.level, result.verdict.wonScores);
    return result;
}

}  // namespace Fondant::Editor
