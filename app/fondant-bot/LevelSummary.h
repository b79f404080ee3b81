#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "BotRunner.h"

namespace Fondant::Bot {

struct RunFailure {
    uint64_t seed = 0;
    std::string what;
};

// The runs of one level added up: the bot's one-line report and a row of the difficulty table.
class LevelSummary {
public:
    int level = 0;
    std::string strategy;
    int runs = 0;
    int wins = 0;
    std::array<int, 4> stars{};  // runs with 0, 1, 2, 3 stars (a lost run has 0)
    bool timed = false;
    double scoreTotal = 0;
    double limitLeftTotal = 0;  // over the won runs
    double movesTotal = 0;
    int cleanRuns = 0;  // runs without any failure, and the wins among them
    int cleanWins = 0;
    uint64_t firstSeed = 0;  // the seeds played, first and last
    uint64_t lastSeed = 0;
    double thinkSeconds = 0;
    std::vector<RunFailure> failures;
    int unlistedFailures = 0;  // failures a JSON line counted but did not list
    // Set on the lines of a shard: which share of how large a sweep they are, so that a merge
    // can tell when a shard is missing. {K, N, runs of the whole sweep}; N is 0 otherwise.
    std::array<uint64_t, 3> shard{};
    // Lost runs per goal still open at the end, by goal text (the same whatever order runs end in).
    std::vector<std::pair<std::string, int>> openGoals;

    void Add(const RunResult& result);
    double WinRate() const { return runs ? static_cast<double>(wins) / runs : 0; }

    // {"level":..,"strategy":..,"runs":..,"wins":..,"winRate":..,"stars":[..],"meanScore":..,
    //  "meanMovesLeft" or "meanSecondsLeft" (won runs),"meanMovesMade":..,
    //  "openGoalsWhenLost":{"goal text":runs,..},"cleanRuns":..,"cleanWinRate":..,"failureCount":..,
    //  "failures":[{"seed":..,"what":..,"replay":..}],"seeds":[first,last],"thinkSeconds":..,
    //  "totals":{..}[,"shard":[K,N,sweep runs]]} on one line; at most `maxFailures` listed. The totals let
    //  lines of the same level from several shards be added up exactly.
    std::string JsonLine(size_t maxFailures = 20) const;

    // Reads a line JsonLine wrote; throws std::runtime_error naming what is wrong.
    static LevelSummary FromJsonLine(const std::string& line);
    // Adds the runs of `part`, the same level played with other seeds; throws std::runtime_error
    // when the two cannot belong to one sweep (another strategy, overlapping seeds).
    void Merge(const LevelSummary& part);

    // A Markdown table with one row per level, for the README, under `caption`.
    static std::string DifficultyTable(const std::vector<LevelSummary>& levels, const std::string& caption);
};

}  // namespace Fondant::Bot
