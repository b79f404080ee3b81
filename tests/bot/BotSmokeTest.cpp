// The bot plays a few runs of a few levels without finding a broken board, and a run replays
// from its seed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BoardView.h"
#include "GreedyStrategy.h"
#include "LevelSummary.h"
#include "WorkerPool.h"

using namespace Fondant::Bot;

namespace {

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) {
        text += "\n  " + line;
    }
    return text;
}

// The engine is one per process and a worker is a fork of this one, so this process never
// makes an engine: every run goes through the worker pool.
std::vector<RunResult> Play(const std::vector<Job>& jobs, const std::string& strategy = "greedy",
                            int workers = 2) {
    PoolSettings settings;
    settings.workers = workers;
    settings.strategy = strategy;
    std::vector<RunResult> results(jobs.size());
    std::vector<int> reported(jobs.size(), 0);
    WorkerPool::Run(jobs, settings, [&](size_t index, const RunResult& result) {
        if (index < jobs.size()) {
            results[index] = result;
            ++reported[index];
        }
    });
    EXPECT_EQ(reported, std::vector<int>(jobs.size(), 1)) << "every job is reported once";
    return results;
}

}  // namespace

TEST(BotSmoke, FewRunsOfFewLevelsFindNoBrokenBoard) {
    // A plain level, a blocker level and a timed level, with both strategies.
    for (const char* strategy : {"greedy", "random"}) {
        std::vector<Job> jobs;
        for (const int level : {1, 3, 5}) {
            for (uint64_t seed = 1; seed <= 2; ++seed) {
                jobs.push_back({level, seed});
            }
        }
        const std::vector<RunResult> results = Play(jobs, strategy);
        for (size_t i = 0; i < jobs.size(); ++i) {
            const RunResult& result = results[i];
            EXPECT_TRUE(result.failures.empty()) << "level " << jobs[i].level << " seed " << jobs[i].seed
                                                 << " " << strategy << ":" << Joined(result.failures);
            EXPECT_EQ(result.level, jobs[i].level);
            EXPECT_EQ(result.seed, jobs[i].seed);
            EXPECT_GT(result.movesMade, 0) << "level " << jobs[i].level << " seed " << jobs[i].seed;
            EXPECT_GE(result.limitLeft, 0);
        }
    }
}

TEST(BotSmoke, ARunReplaysFromItsSeedWhateverRanBefore) {
    // A replay from the command line is the first run of a fresh worker; in a long run the
    // same seed came after other runs on the same engine.
    const std::vector<RunResult> later = Play({{3, 8}, {5, 2}, {1, 7}}, "greedy", 1);
    const std::vector<RunResult> fresh = Play({{1, 7}}, "greedy", 1);
    EXPECT_EQ(fresh[0].score, later[2].score);
    EXPECT_EQ(fresh[0].movesMade, later[2].movesMade);
    EXPECT_EQ(fresh[0].won, later[2].won);
    EXPECT_EQ(fresh[0].limitLeft, later[2].limitLeft);
    EXPECT_EQ(fresh[0].frames, later[2].frames);
    EXPECT_EQ(fresh[0].failures, later[2].failures);
}

TEST(BotSmoke, AnUnknownStrategyOrLevelIsAFailureNotACrash) {
    const std::vector<RunResult> clever = Play({{1, 1}}, "clever", 1);
    ASSERT_EQ(clever[0].failures.size(), 1u);
    EXPECT_NE(clever[0].failures[0].find("unknown strategy"), std::string::npos) << clever[0].failures[0];
    const std::vector<RunResult> missing = Play({{9999, 1}}, "greedy", 1);
    ASSERT_FALSE(missing[0].failures.empty());
    EXPECT_NE(missing[0].failures[0].find("cannot start"), std::string::npos) << missing[0].failures[0];
}

// A scratch root of the test's own, so that what a killed worker leaves behind shows.
class BotPoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings.workers = 2;
        settings.scratchRoot = std::filesystem::temp_directory_path() /
                               ("fondant-test-bot-scratch-" + std::to_string(::getpid()));
        std::filesystem::remove_all(settings.scratchRoot);
        std::filesystem::create_directories(settings.scratchRoot);
    }
    void TearDown() override { std::filesystem::remove_all(settings.scratchRoot); }

    std::vector<RunResult> Run(const std::vector<Job>& jobs) {
        std::vector<RunResult> results(jobs.size());
        std::vector<int> reported(jobs.size(), 0);
        WorkerPool::Run(jobs, settings, [&](size_t index, const RunResult& result) {
            results[index] = result;
            ++reported[index];
        });
        EXPECT_EQ(reported, std::vector<int>(jobs.size(), 1)) << "each job is reported once";
        EXPECT_TRUE(std::filesystem::is_empty(settings.scratchRoot))
            << "the killed workers' files are gone too";
        return results;
    }

    static std::vector<Job> Seeds(uint64_t count) {
        std::vector<Job> jobs;
        for (uint64_t seed = 1; seed <= count; ++seed) {
            jobs.push_back({1, seed});
        }
        return jobs;
    }

    static RunResult Won(const RunRequest& request) {
        RunResult result;
        result.level = request.level;
        result.seed = request.seed;
        result.won = true;
        return result;
    }

    PoolSettings settings;
};

// The default limit of minutes: no quick run can be mistaken for a hung one, however slow the
// machine.
TEST_F(BotPoolTest, ACrashedRunIsReportedAndItsWorkerReplaced) {
    settings.play = [](const RunRequest& request) {
        if (request.seed == 2) {
            std::abort();
        }
        return Won(request);
    };
    const std::vector<RunResult> results = Run(Seeds(6));
    for (const RunResult& result : results) {
        if (result.seed == 2) {
            ASSERT_EQ(result.failures.size(), 1u);
            EXPECT_NE(result.failures[0].find("crashed"), std::string::npos) << result.failures[0];
        } else {
            EXPECT_TRUE(result.won && result.failures.empty()) << "seed " << result.seed;
        }
    }
}

// Every run hangs for good, so a short limit is certain to pass; more jobs than workers means
// the killed workers must be replaced for the last one to run at all.
TEST_F(BotPoolTest, AHungRunIsKilledReportedAndItsWorkerReplaced) {
    settings.runTimeoutSeconds = 0.2;
    settings.play = [](const RunRequest& request) -> RunResult {
        ::sleep(60);
        return Won(request);
    };
    const std::vector<RunResult> results = Run(Seeds(3));
    for (const RunResult& result : results) {
        ASSERT_EQ(result.failures.size(), 1u) << "seed " << result.seed;
        EXPECT_NE(result.failures[0].find("did not finish within 0.2 s"), std::string::npos)
            << result.failures[0];
        EXPECT_FALSE(result.won);
    }
}

TEST(BotPool, ResultLinesSurviveTheTrip) {
    RunResult result;
    result.level = 12;
    result.seed = 99;
    result.won = true;
    result.stars = 2;
    result.score = 4321;
    result.timed = true;
    result.limitLeft = 17;
    result.movesMade = 23;
    result.frames = 321;
    result.openGoals = {"Collect 20 red candies"};
    result.failures = {"tile 'A' stands in two cells", "tabs\tand\nnewlines"};
    size_t index = 0;
    RunResult back;
    ASSERT_TRUE(WorkerPool::DecodeResult(WorkerPool::EncodeResult(5, result), index, back));
    EXPECT_EQ(index, 5u);
    EXPECT_EQ(back.level, 12);
    EXPECT_EQ(back.seed, 99u);
    EXPECT_TRUE(back.won && back.timed);
    EXPECT_EQ(back.stars, 2);
    EXPECT_EQ(back.score, 4321);
    EXPECT_EQ(back.limitLeft, 17);
    EXPECT_EQ(back.movesMade, 23);
    EXPECT_EQ(back.frames, 321);
    EXPECT_EQ(back.openGoals, result.openGoals);
    EXPECT_EQ(back.failures, (std::vector<std::string>{"tile 'A' stands in two cells", "tabs and newlines"}));
    EXPECT_FALSE(WorkerPool::DecodeResult("R\t5\t12", index, back)) << "a cut line is refused";
}

TEST(BotStrategy, GreedyPrefersSpecialsAndCombosOverPlainLines) {
    BoardView view;
    view.width = 5;
    view.height = 2;
    const auto candy = [](int color) {
        CellView cell;
        cell.kind = CellKind::Candy;
        cell.color = static_cast<int8_t>(color);
        return cell;
    };
    // R R G R R
    // B B R B G
    view.cells = {candy(4), candy(4), candy(1), candy(4), candy(4),
                  candy(0), candy(0), candy(4), candy(0), candy(1)};
    const BotMove five{2, 7, false};   // R up into the gap: five in a row, a colour bomb
    const BotMove plain{6, 7, false};  // no line of four or more
    EXPECT_GT(GreedyStrategy::Value(view, five), GreedyStrategy::Value(view, plain));

    view.cells[0].kind = CellKind::ColorBomb;
    view.cells[0].color = -1;
    view.cells[1].kind = CellKind::Striped;
    const BotMove combo{0, 1, true};
    EXPECT_GT(GreedyStrategy::Value(view, combo), GreedyStrategy::Value(view, five));
}

TEST(BotReport, OneJsonLinePerLevelWithSeedsThatReplay) {
    LevelSummary summary;
    summary.level = 4;
    summary.strategy = "greedy";
    RunResult won;
    won.won = true;
    won.stars = 3;
    won.score = 5000;
    won.limitLeft = 6;
    RunResult lost;
    lost.seed = 42;
    lost.score = 1000;
    lost.failures = {"negative limit: -1"};
    summary.Add(won);
    summary.Add(lost);
    const std::string line = summary.JsonLine();
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_NE(line.find("\"winRate\":0.5"), std::string::npos) << line;
    EXPECT_NE(line.find("\"stars\":[1,0,0,1]"), std::string::npos) << line;
    EXPECT_NE(line.find("\"meanMovesLeft\":6.0"), std::string::npos) << line;
    EXPECT_NE(line.find("\"replay\":\"--level 4 --seed 42 --runs 1 --strategy greedy\""), std::string::npos)
        << line;
}

TEST(BotStrategy, GreedyValueOfAMoveIgnoresWhatWasValuedBefore) {
    // The valuation keeps its scratch marks between calls: a mark left from a larger board, or
    // from a move whose lines touched other cells, would count cells this move never clears.
    const auto cell = [](CellKind kind, int color) {
        CellView c;
        c.kind = kind;
        c.color = static_cast<int8_t>(color);
        c.destructable = true;
        return c;
    };
    const CellView chocolate = [] {
        CellView c;
        c.kind = CellKind::Block;
        c.block = Fondant::Game::Common::SpecialBlockType::Chocolate;
        c.destructable = true;
        return c;
    }();
    // A small board: R R G R / C B R C, the R moved up makes four in a row beside chocolate.
    BoardView small;
    small.width = 4;
    small.height = 2;
    small.cells = {cell(CellKind::Candy, 4), cell(CellKind::Candy, 4), cell(CellKind::Candy, 1),
                   cell(CellKind::Candy, 4), chocolate,                cell(CellKind::Candy, 0),
                   cell(CellKind::Candy, 4), chocolate};
    const BotMove up{2, 6, false};
    const int first = GreedyStrategy::Value(small, up);

    // A larger board of one colour: every move matches long lines over most of it.
    BoardView large;
    large.width = 9;
    large.height = 9;
    large.cells.assign(81, cell(CellKind::Candy, 2));
    for (int i = 0; i < 81; i += 7) {
        large.cells[static_cast<size_t>(i)] = chocolate;
    }
    for (int from = 0; from + 1 < 81; ++from) {
        GreedyStrategy::Value(large, {from, from + 1, false});
    }
    EXPECT_EQ(GreedyStrategy::Value(small, up), first);
    EXPECT_EQ(first, 160 + 4 * 10 + 2 * 25) << "a line of four: four candies and two chocolates beside";
}
