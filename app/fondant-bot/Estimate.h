#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "BotRunner.h"

namespace Fondant::Game::Common {
class Level;
}

namespace Fondant::Bot {

// A share with its 95 % interval (Wilson's score interval, which stays inside 0..1 and is
// honest for levels won almost always or almost never).
struct Interval {
    double low = 0;
    double high = 1;
    double HalfWidth() const { return (high - low) / 2; }
    static Interval Wilson(int successes, int trials);
};

// How hard a level plays for one strategy, from the first `runs` seeds.
struct DifficultyEstimate {
    int level = 0;
    std::string strategy;
    int runs = 0;
    int wins = 0;
    double winRate = 0;
    Interval interval;
    bool timed = false;
    // Moves (or seconds) left, averaged over the best 5 % and 15 % of runs: won runs first, by
    // what they had left; a lost run counts as nothing left.
    double best5MovesLeft = 0;
    double best15MovesLeft = 0;
    std::array<int, 4> stars{};  // runs with 0, 1, 2, 3 stars (a lost run has 0)
    std::vector<std::pair<std::string, int>> openGoals;  // lost runs per goal left open, most first
    std::vector<int> wonScores;                          // the score of each won run, in seed order
    int failureCount = 0;                                // runs that met a broken board
    double seconds = 0;                                  // real time the estimate took
    bool done = false;                                   // false on the lines shown while it runs

    // The goal most often left open in lost runs, or empty.
    std::string MostOpenGoal() const { return openGoals.empty() ? std::string() : openGoals.front().first; }
    // {"level":..,"strategy":..,"runs":..,"wins":..,"winRate":..,"low":..,"high":..,
    //  "best5MovesLeft":..,"best15MovesLeft":..,"timed":..,"stars":[..],"mostOpenGoal":..,
    //  "openGoalsWhenLost":{..},"failureCount":..,"seconds":..,"done":..} on one line.
    std::string JsonLine() const;

    static DifficultyEstimate Of(const std::vector<RunResult>& runs, const std::string& strategy);
};

struct EstimateSettings {
    std::string strategy = "greedy";
    int jobs = 0;   // worker processes; 0: one per core
    int runs = 0;   // a fixed number of runs; 0: until the interval is within halfWidth
    double halfWidth = 0.03;
    int minRuns = 100;   // never stop on fewer, so a lucky start does not look settled
    int maxRuns = 20000;  // the interval is always within ±3 points long before this
    uint64_t firstSeed = 1;
    double thinkSeconds = 1.0;
    double runTimeoutSeconds = 300;
    std::filesystem::path scratchRoot = std::filesystem::temp_directory_path();
    // How often, in real seconds, `onProgress` hears of the runs so far.
    double progressSeconds = 0.25;
};

// Plays a level (held in memory, not necessarily shipped) many times through the real scene on
// worker processes and sums it up. Run i uses seed firstSeed + i, and the estimate is made from
// the first runs in seed order, so the same level and settings always give the same figures.
class Estimate {
public:
    using ProgressHandler = std::function<void(const DifficultyEstimate&)>;
    // `cancelled` is asked between results; once it answers true the runs stop and what came in
    // so far is returned, with done false.
    static DifficultyEstimate Run(const Game::Common::Level& level, const EstimateSettings& settings,
                                  const ProgressHandler& onProgress = {},
                                  const std::function<bool()>& cancelled = {});
};

// Whether two win rates differ more than chance explains: the two-proportion z test at 95 %
// with the pooled rate.
struct ProportionTest {
    double difference = 0;  // rate B - rate A
    double z = 0;
    bool significant = false;
    static ProportionTest Of(int winsA, int runsA, int winsB, int runsB);
};

}  // namespace Fondant::Bot
