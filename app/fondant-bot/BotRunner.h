#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BoardView.h"

namespace Lumo {
class HeadlessEngine;
}

namespace Fondant::Bot {

struct RunRequest {
    int level = 1;
    uint64_t seed = 1;
    std::string strategy = "greedy";
    // Seconds of game time the bot lets pass before each move on a time-limited level.
    double thinkSeconds = 1.0;
};

struct RunResult {
    int level = 0;
    uint64_t seed = 0;
    bool won = false;
    int stars = 0;  // 0 on a lost level
    int score = 0;
    bool timed = false;
    int limitLeft = 0;  // moves or seconds left when the level ended
    int movesMade = 0;
    double gameSeconds = 0;              // virtual time the run took
    int64_t frames = 0;                  // engine frames the run took, loading included
    std::vector<std::string> openGoals;  // the goals not complete when the level ended
    std::vector<std::string> failures;
};

// Plays levels on a headless engine through the real gameplay scene and pointer input. The
// engine is a singleton, so a process holds one runner; it replays the scene for every run.
class BotRunner {
public:
    // The player's files go to `dataDir` (a scratch directory), never to the real profile.
    explicit BotRunner(const std::filesystem::path& dataDir);
    ~BotRunner();
    BotRunner(const BotRunner&) = delete;
    BotRunner& operator=(const BotRunner&) = delete;

    RunResult Run(const RunRequest& request);

    // Swaps the bot made since the runner was made (the benchmark's cost per move).
    int64_t MovesMade() const { return totalMoves; }

    // How long the bot waits, in game seconds, before it calls the board stuck.
    static constexpr double LockedLimitSeconds = 60;

private:
    std::unique_ptr<Lumo::HeadlessEngine> host;
    ObjectViews objectViews;  // of this runner's engine
    int64_t totalMoves = 0;
};

}  // namespace Fondant::Bot
