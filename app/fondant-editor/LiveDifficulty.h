#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Estimate.h"
#include "ToolProcess.h"

namespace Fondant::Game::Common {
class Level;
}

namespace Fondant::Editor {

// The difficulty of the level on screen, measured in the background by `fondant-levels
// estimate` on every core: first the greedy bot until its win rate is known within 3 points,
// then the search bot. A new edit cancels the runs of the old one (its processes are killed).
// The editor polls it once a frame; nothing here blocks.
class LiveDifficulty {
public:
    struct Settings {
        std::filesystem::path levelsProgram;  // the fondant-levels binary
        std::filesystem::path scratch;        // where the level under measure is written
        int jobs = 0;                         // 0: one per core
        double quietSeconds = 0.3;            // how long after an edit the runs start
        std::vector<std::string> strategies{"greedy", "search"};
    };

    explicit LiveDifficulty(Settings settings);
    ~LiveDifficulty();
    LiveDifficulty(const LiveDifficulty&) = delete;
    LiveDifficulty& operator=(const LiveDifficulty&) = delete;

    // The level changed (or was first shown): forget the old figures, measure anew once it has
    // been left alone for a moment. `problem` non-empty: the level cannot be played, say why.
    void LevelChanged(const Game::Common::Level& level, double now, const std::string& problem = {});
    // Reads what the running estimate has printed and starts the next one when due.
    void Poll(double now);
    void Stop();

    // The latest figures per strategy, in the order of Settings::strategies (none until its
    // first line).
    const std::vector<std::optional<Bot::DifficultyEstimate>>& Figures() const { return figures; }
    // What the panel says besides the figures: "waiting", "measuring greedy", a problem.
    const std::string& Status() const { return status; }
    bool Settled() const;

private:
    void Start(size_t strategy);

    Settings settings;
    std::filesystem::path levelFile;
    bool pending = false;
    double changedAt = 0;
    size_t next = 0;  // the strategy to measure next
    ToolProcess tool;
    std::vector<std::optional<Bot::DifficultyEstimate>> figures;
    std::string status;
};

// A DifficultyEstimate from one line of `estimate`; nullopt when the line is not one.
std::optional<Bot::DifficultyEstimate> ParseEstimateLine(const std::string& line);

}  // namespace Fondant::Editor
