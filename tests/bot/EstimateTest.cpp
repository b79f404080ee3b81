// The difficulty estimate: its interval holds what a long run of other seeds finds, it stops
// where it says it does, and the statistics behind it match hand-computed figures.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

#include "Estimate.h"
#include "WorkerPool.h"
#include "common/Level.h"
#include "core/FileUtils.h"
#include "core/ObjectSerializer.h"
#include "engine/Paths.h"

using namespace Fondant::Bot;
using Fondant::Game::Common::Level;

namespace {

// Plays shipped levels through Estimate::Run to check the interval, the independence from the
// number of workers, and cancelling. The other tests play nothing: they hand made-up runs to
// DifficultyEstimate::Of, and plain counts to Interval::Wilson and ProportionTest::Of. The
// expected figures there are fixed numbers, so a change to a formula or to the ranking shows up
// without any play.
Level Shipped(int number) {
    return Fondant::Core::FileUtils::LoadJsonFileAt<Level>(
        Fondant::Core::ObjectSerializer{},
        Lumo::Paths::ResourcesPath() / "Levels" / (std::to_string(number) + ".json"));
}

// A lost run gets no stars whatever is passed, but keeps its moves left, which the ranking test
// needs.
RunResult Result(bool won, int left, int stars = 1, std::vector<std::string> open = {}) {
    RunResult r;
    r.level = 7;
    r.won = won;
    r.limitLeft = left;
    r.stars = won ? stars : 0;
    r.openGoals = std::move(open);
    return r;
}

}  // namespace

TEST(Estimate, IntervalHoldsTheRateOfALongRunWithOtherSeeds) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // Thousands of runs prove a statistic, not memory safety, and cost minutes under a
    // sanitizer; the other estimate tests take the same paths there.
    GTEST_SKIP() << "a statistical check, run in the plain builds";
#endif
    // An easy, a middling and a hard-for-greedy level.
    for (const int number : {1, 8, 4}) {
        const Level level = Shipped(number);
        // The number of runs is left unset here, so the estimate decides for itself when to stop;
        // the checks on half width and minRuns test that decision.
        EstimateSettings quick;
        quick.jobs = 4;
        const DifficultyEstimate estimate = Estimate::Run(level, quick);
        ASSERT_TRUE(estimate.done);
        EXPECT_LE(estimate.interval.HalfWidth(), 0.03) << "level " << number;
        EXPECT_GE(estimate.runs, quick.minRuns);
        EXPECT_EQ(estimate.failureCount, 0) << "level " << number;

        EstimateSettings longRun = quick;
        longRun.runs = 1200;
        // Starts far up the seed range, so that the reference rests on other seeds than the
        // estimate it judges.
        longRun.firstSeed = 100001;
        const DifficultyEstimate reference = Estimate::Run(level, longRun);
        ASSERT_EQ(reference.runs, 1200);
        // The reference is a sample too, but with 1200 runs its standard error is at most
        // sqrt(0.25 / 1200), about 0.014.
        EXPECT_GE(reference.winRate, estimate.interval.low) << "level " << number << ": " << estimate.JsonLine();
        EXPECT_LE(reference.winRate, estimate.interval.high) << "level " << number << ": " << estimate.JsonLine();
    }
}

TEST(Estimate, SameSettingsGiveTheSameFiguresWhateverTheWorkers) {
    const Level level = Shipped(3);
    EstimateSettings one;
    one.jobs = 1;
    one.runs = 40;
    // Copied from the first settings, so that only the number of workers differs.
    EstimateSettings many = one;
    many.jobs = 4;
    const DifficultyEstimate a = Estimate::Run(level, one);
    const DifficultyEstimate b = Estimate::Run(level, many);
    EXPECT_EQ(a.runs, 40);
    // Exact equality, so the order in which workers finish must not reach the figures.
    EXPECT_EQ(a.wins, b.wins);
    EXPECT_EQ(a.stars, b.stars);
    EXPECT_EQ(a.best5MovesLeft, b.best5MovesLeft);
}

TEST(Estimate, ACancelledEstimateStopsAtOnceAndSaysSo) {
    const Level level = Shipped(4);
    EstimateSettings settings;
    settings.jobs = 2;
    int heard = 0;
    // The last callback asks for a stop from the first time it is called, so the only progress
    // report is the final one.
    const DifficultyEstimate e =
        Estimate::Run(level, settings, [&](const DifficultyEstimate&) { ++heard; }, [&] { return true; });
    EXPECT_FALSE(e.done);
    EXPECT_LT(e.runs, settings.minRuns);
    EXPECT_EQ(heard, 1) << "the last word is always heard";
}

TEST(Estimate, BestShareFiguresRankWonRunsFirst) {
    // 20 runs: 5 % is one run, 15 % three. Lost runs count as nothing left, however many moves
    // they stopped with.
    std::vector<RunResult> runs;
    // i % 4 is 0 for 0, 4, 8 and 12, so four lost runs miss the cherries and twelve the points.
    for (int i = 0; i < 16; ++i) {
        runs.push_back(Result(false, 30, 0, {i % 4 == 0 ? "Collect 3 Cherry" : "Reach 5000 points"}));
    }
    runs.push_back(Result(true, 2, 1));
    runs.push_back(Result(true, 9, 3));
    runs.push_back(Result(true, 4, 2));
    runs.push_back(Result(true, 1, 1));
    const DifficultyEstimate e = DifficultyEstimate::Of(runs, "greedy");
    EXPECT_EQ(e.runs, 20);
    EXPECT_EQ(e.wins, 4);
    EXPECT_DOUBLE_EQ(e.best5MovesLeft, 9);
    // The three best are the wins with 9, 4 and 2 left, a mean of 5. Had lost runs kept their 30,
    // both figures would be 30.
    EXPECT_DOUBLE_EQ(e.best15MovesLeft, (9 + 4 + 2) / 3.0);
    // Indexed by stars: 16 losses at 0, two wins with one star, one with two and one with three.
    EXPECT_EQ(e.stars, (std::array<int, 4>{16, 2, 1, 1}));
    EXPECT_EQ(e.MostOpenGoal(), "Reach 5000 points");
    EXPECT_EQ(e.openGoals.at(1), (std::pair<std::string, int>{"Collect 3 Cherry", 4}));
}

TEST(Estimate, WilsonIntervalMatchesHandFigures) {
    struct Case {
        int wins, runs;
        double low, high;
    };
    // For 0 wins in 10 the upper end is 1.96² / (10 + 1.96²) = 3.8416 / 13.8416 = 0.2775, so a
    // level never won may still be winnable.
    for (const Case& c : {Case{5, 10, 0.2366, 0.7634}, Case{0, 10, 0.0, 0.2775}, Case{10, 10, 0.7225, 1.0},
                          Case{600, 1000, 0.5693, 0.6299}}) {
        const Interval i = Interval::Wilson(c.wins, c.runs);
        EXPECT_NEAR(i.low, c.low, 5e-5) << c.wins << "/" << c.runs;
        EXPECT_NEAR(i.high, c.high, 5e-5) << c.wins << "/" << c.runs;
    }
    // Without runs there is no rate to divide out, and the interval is the whole range from 0 to
    // 1.
    EXPECT_EQ(Interval::Wilson(0, 0).low, 0);
    EXPECT_EQ(Interval::Wilson(0, 0).high, 1);
}

TEST(Estimate, TwoProportionTestMatchesHandFigures) {
    // z = (pB - pA) / sqrt(p (1 - p) (1/nA + 1/nB)) with the pooled p; significant past 1.96.
    struct Case {
        int winsA, runsA, winsB, runsB;
        double z;
        bool significant;
    };
    // For 50 and 65 of 100 the pooled p is 0.575, and z = 0.15 / sqrt(0.244375 * 0.02) = 2.1456. A
    // lower rate in B makes z negative, and significance goes by its size. When all runs are won
    // the root is 0, and z must come out as 0 rather than 0 / 0.
    for (const Case& c : {Case{50, 100, 65, 100, 2.1456, true}, Case{50, 100, 60, 100, 1.4213, false},
                          Case{300, 1000, 250, 1000, -2.5039, true}, Case{40, 80, 40, 80, 0, false},
                          Case{100, 100, 50, 50, 0, false}, Case{520, 1000, 480, 1000, -1.7889, false}}) {
        const ProportionTest t = ProportionTest::Of(c.winsA, c.runsA, c.winsB, c.runsB);
        EXPECT_NEAR(t.z, c.z, 5e-4) << c.winsA << "/" << c.runsA << " vs " << c.winsB << "/" << c.runsB;
        EXPECT_EQ(t.significant, c.significant) << c.winsA << "/" << c.runsA << " vs " << c.winsB << "/" << c.runsB;
    }
}
