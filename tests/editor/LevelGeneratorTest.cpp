// The level generator's pieces: drawn levels the checker accepts, the two knobs it turns, the
// star thresholds, and the search against judges whose answers are known.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "LevelGenerator.h"
#include "common/Goal.h"
#include "common/LevelCheck.h"
#include "core/ObjectSerializer.h"

using namespace Fondant::Editor;
using namespace Fondant::Game::Common;

namespace {

// Levels are compared through their serialized text, which covers every member the serializer
// writes without a comparison for each goal and tile class.
std::string Text(const Level& level) {
    static const Fondant::Core::ObjectSerializer serializer;
    return serializer.Serialize(level);
}

// A judge like the bot in shape: more moves win more, a bigger goal amount wins less.
LevelGenerator::Judge Smooth(int* calls = nullptr) {
    return [calls](const Level& level) {
        if (calls) {
            ++*calls;
        }
        int amount = 0;
        for (const auto& goal : level.goals) {
            if (const auto* element = dynamic_cast<const CollectElementGoal*>(goal.get())) {
                amount += element->amount;
            } else if (const auto* candy = dynamic_cast<const CollectCandyGoal*>(goal.get())) {
                // Candies count a third of an element, in whole numbers: 30 candies add 10, and 2
                // add nothing.
                amount += candy->amount / 3;
            }
        }
        // With a limit of 20 and 12 honey this is (20 - 14 - 3.6) / 4 = 0.6, which the curve below
        // turns into a win rate of about 0.65. At x = 0 the rate is one half, and it stays between
        // 0 and 1 for any level.
        const double x = (level.limit - 14 - 0.3 * amount) / 4.0;
        return Verdict{1 / (1 + std::exp(-x)), {1200, 2500, 3100, 4800}};
    };
}

// The tests below rely on goals[0] being a CollectElementGoal whose amount is the number of honey
// pieces, and cast it without a check for that reason.
Level Honeyed(int honey, int limit) {
    LevelRecipe recipe;
    recipe.theme = LevelTheme::Honey;
    recipe.pieces = honey;
    recipe.limit = limit;
    return BuildLevel(recipe);
}

}  // namespace

TEST(LevelGeneratorTest, DrawnLevelsLoadPassTheCheckerAndRepeatForTheirSeed) {
    std::set<LevelTheme> themes;
    for (uint64_t seed = 0; seed < 300; ++seed) {
        const LevelRecipe recipe = LevelRecipe::Draw(seed);
        themes.insert(recipe.theme);
        const Level level = BuildLevel(recipe);
        ASSERT_EQ(level.tiles.size(), static_cast<size_t>(level.width * level.height)) << seed;
        EXPECT_EQ(LevelCheck::Problems(level), std::vector<std::string>{}) << "seed " << seed;
        // The recipe is drawn again as well as built again, so both steps have to depend on the
        // seed alone.
        EXPECT_EQ(Text(level), Text(BuildLevel(LevelRecipe::Draw(seed)))) << seed;
        // Pieces lie symmetrically about the middle column.
        for (int y = 0; y < level.height; ++y) {
            for (int x = 0; x < level.width; ++x) {
                const LevelTile* a = level.TileAt(x, y);
                // In a board nine columns wide, column 2 is compared with column 6 and the middle
                // column with itself.
                const LevelTile* b = level.TileAt(level.width - 1 - x, y);
                // Both tiles must exist before the next check, since typeid on a dereferenced null
                // pointer throws. The typeid check compares the actual classes of the tiles, not
                // their declared type.
                ASSERT_TRUE(a && b);
                EXPECT_EQ(typeid(*a), typeid(*b)) << "seed " << seed << " at " << x << "," << y;
                EXPECT_EQ(a->elementType, b->elementType) << "seed " << seed << " at " << x << "," << y;
            }
        }
    }
    // All nine themes have to turn up among the 300 seeds, so a theme that is never drawn fails
    // here.
    EXPECT_EQ(themes.size(), 9u);
    EXPECT_NE(Text(BuildLevel(LevelRecipe::Draw(1))), Text(BuildLevel(LevelRecipe::Draw(2))));
}

TEST(LevelGeneratorTest, TuningSetsTheLimitAndScalesGoalsWithinWhatTheBoardHolds) {
    // The level ends up with one goal of each kind that is scaled: 12 honey, 30 candies and 3000
    // points, in that order. The casts in the loop depend on the order.
    Level base = Honeyed(12, 20);
    auto candy = std::make_unique<CollectCandyGoal>();
    candy->amount = 30;
    base.goals.push_back(std::move(candy));
    auto score = std::make_unique<ReachScoreGoal>();
    score->score = 3000;
    base.goals.push_back(std::move(score));
    ASSERT_EQ(dynamic_cast<const CollectElementGoal&>(*base.goals[0]).amount, 12);

    struct Case {
        int percent;
        int honey;
        int candies;
        int points;
    };
    // Honey stops at the 12 pieces on the board, so 200 % leaves it at 12 while the candies double
    // to 60. At 1 % the amounts stay at least 1 and the score at least 100. At 133 % the 39.9
    // candies become 40 and the 3990 points become 4000.
    for (const Case c : {Case{100, 12, 30, 3000}, Case{50, 6, 15, 1500}, Case{200, 12, 60, 6000},
                         Case{1, 1, 1, 100}, Case{133, 12, 40, 4000}}) {
        const Level tuned = Tuned(base, 27, c.percent);
        EXPECT_EQ(tuned.limit, 27);
        EXPECT_EQ(dynamic_cast<const CollectElementGoal&>(*tuned.goals[0]).amount, c.honey) << c.percent;
        EXPECT_EQ(dynamic_cast<const CollectCandyGoal&>(*tuned.goals[1]).amount, c.candies) << c.percent;
        EXPECT_EQ(dynamic_cast<const ReachScoreGoal&>(*tuned.goals[2]).score, c.points) << c.percent;
        EXPECT_EQ(LevelCheck::Problems(tuned), std::vector<std::string>{}) << c.percent;
    }
    // The cells are never touched.
    Level cellsOnly = Tuned(base, base.limit, 100);
    // With the level's own limit and 100 % the whole text has to come back unchanged, goals
    // included.
    EXPECT_EQ(Text(cellsOnly), Text(base));
}

TEST(LevelGeneratorTest, StarThresholdsFollowTheWonScoresAndAlwaysRise) {
    Level level = Honeyed(10, 20);
    std::vector<int> scores;
    // 901 scores, evenly spread. The second star is their middle value, 5500, and the third, 8400,
    // has 740 of them below it.
    for (int s = 1000; s <= 10000; s += 10) {
        scores.push_back(s);
    }
    SetStarThresholds(level, scores);
    EXPECT_EQ(level.score1, 1000);
    EXPECT_EQ(level.score2, 5500);
    EXPECT_EQ(level.score3, 8400);
    // Wins that all score about the same still get stars apart on the bar.
    SetStarThresholds(level, {4050, 4120, 4200, 4260, 4380});
    // The third star takes the middle score, 4200. The wins lie within 330 points of each other,
    // so the lower two are set 1200 apart beneath it and not among the scores.
    EXPECT_EQ(level.score1, 1800);
    EXPECT_EQ(level.score2, 3000);
    EXPECT_EQ(level.score3, 4200);
    SetStarThresholds(level, {120, 120, 120});
    // Very low wins leave no room below them, so the thresholds climb in steps of 100 and the
    // upper two lie above every score won.
    EXPECT_EQ(level.score1, 100);
    EXPECT_EQ(level.score2, 200);
    EXPECT_EQ(level.score3, 300);
    // Without a single win there is no score to follow, so only the rising order is asked for.
    SetStarThresholds(level, {});
    EXPECT_LT(level.score1, level.score2);
    EXPECT_LT(level.score2, level.score3);
}

TEST(LevelGeneratorTest, SearchReachesEachTargetAndRepeatsForItsSeed) {
    for (const double target : {0.1, 0.35, 0.6, 0.85, 0.97}) {
        for (const uint64_t seed : {1u, 7u}) {
            GenerateSettings settings;
            settings.target = target;
            settings.seed = seed;
            const GenerateResult result = LevelGenerator::Run(settings, Smooth(), std::nullopt, 42);
            ASSERT_TRUE(result.reached) << target << " " << seed << ": " << result.message;
            // The small addend keeps a rate that lies exactly on the 0.05 tolerance from failing
            // through floating point rounding.
            EXPECT_NEAR(result.verdict.winRate, target, 0.05 + 1e-9);
            // Judges the returned level afresh. A search that handed back one level with the
            // verdict of another would pass the check above and fail here.
            EXPECT_NEAR(Smooth()(result.level).winRate, target, 0.05 + 1e-9) << "the level kept is the one judged";
            EXPECT_EQ(result.level.id, 42);
            EXPECT_EQ(LevelCheck::Problems(result.level), std::vector<std::string>{});
            EXPECT_LE(result.tries, settings.maxTries);
            EXPECT_EQ(Text(result.level),
                      Text(LevelGenerator::Run(settings, Smooth(), std::nullopt, 42).level));
        }
    }
}

TEST(LevelGeneratorTest, ALikeLevelKeepsItsBoardAndTheGoalsTakeOverWhereTheLimitStepsOver) {
    const Level like = Honeyed(16, 20);
    // Each move jumps the win rate past the target, so only a smaller honey goal lands on it.
    const LevelGenerator::Judge stepped = [](const Level& level) {
        const int honey = dynamic_cast<const CollectElementGoal&>(*level.goals[0]).amount;
        // With all 16 honey the rate is 0.2 below 24 moves and 0.8 from there on, both too far
        // from 0.5. Below 24 moves, 9 honey give 0.2 + 7 * 0.04 = 0.48 and 8 give 0.52. From 24
        // moves on, less honey only leads further away, and the cap holds the rate at 1.
        const double rate = (level.limit >= 24 ? 0.8 : 0.2) + (16 - honey) * 0.04;
        return Verdict{std::min(rate, 1.0), {}};
    };
    GenerateSettings settings;
    settings.target = 0.5;
    const GenerateResult result = LevelGenerator::Run(settings, stepped, like, 31);
    ASSERT_TRUE(result.reached) << result.message;
    EXPECT_NEAR(result.verdict.winRate, 0.5, 0.05 + 1e-9);
    EXPECT_LT(dynamic_cast<const CollectElementGoal&>(*result.level.goals[0]).amount, 16);
    // Equal sizes are required first, because the loop indexes both lists by the same number.
    ASSERT_EQ(result.level.tiles.size(), like.tiles.size());
    for (size_t i = 0; i < like.tiles.size(); ++i) {
        EXPECT_EQ(typeid(*result.level.tiles[i]), typeid(*like.tiles[i])) << i;
        EXPECT_EQ(result.level.tiles[i]->elementType, like.tiles[i]->elementType) << i;
    }
    EXPECT_EQ(result.level.id, 31);
}

TEST(LevelGeneratorTest, AnUnreachableTargetStopsWithinItsTriesAndNamesTheClosestRate) {
    // The judge gives the same rate whatever the level is, 0 against a target of 0.6 and 1 against
    // 0.3, so no change of limit or goals can help and the search has to give up by itself.
    for (const double never : {0.0, 1.0}) {
        int calls = 0;
        GenerateSettings settings;
        settings.target = never == 0 ? 0.6 : 0.3;
        settings.maxTries = 12;
        const GenerateResult result = LevelGenerator::Run(
            settings,
            [&calls, never](const Level&) {
                ++calls;
                return Verdict{never, {}};
            },
            Honeyed(10, 20), 5);
        EXPECT_FALSE(result.reached);
        EXPECT_LE(calls, 12);
        // One try is one call of the judge, also when the search fails.
        EXPECT_EQ(result.tries, calls);
        EXPECT_NE(result.message.find(never == 0 ? "closest was 0.0 %" : "closest was 100.0 %"),
                  std::string::npos)
            << result.message;
    }
}
