/*
 * Measures the edited level by running the levels program once per strategy, one run after
 * another. LevelChanged discards old figures, writes the level to a scratch file and marks a run
 * pending; Poll, called repeatedly with the current time, starts the run after a quiet spell,
 * collects its output and moves on to the next strategy. The index next ties the running tool to
 * its slot in figures. Times passed to LevelChanged and Poll must come from the same clock.
 */
#include "LiveDifficulty.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "common/Level.h"
#include "core/FileUtils.h"
#include "core/ObjectSerializer.h"

namespace Fondant::Editor {

// All or nothing: bad JSON, a missing key or a wrong type throws inside and yields nullopt, never
// a half-filled estimate.
std::optional<Bot::DifficultyEstimate> ParseEstimateLine(const std::string& text) {
    try {
        const nlohmann::json line = nlohmann::json::parse(text);
        Bot::DifficultyEstimate e;
        e.level = line.at("level").get<int>();
        e.strategy = line.at("strategy").get<std::string>();
        e.runs = line.at("runs").get<int>();
        e.wins = line.at("wins").get<int>();
        e.winRate = line.at("winRate").get<double>();
        e.interval = {line.at("low").get<double>(), line.at("high").get<double>()};
        e.best5MovesLeft = line.at("best5MovesLeft").get<double>();
        e.best15MovesLeft = line.at("best15MovesLeft").get<double>();
        e.timed = line.at("timed").get<bool>();
        e.stars = line.at("stars").get<std::array<int, 4>>();
        for (const auto& [goal, count] : line.at("openGoalsWhenLost").items()) {
            e.openGoals.emplace_back(goal, count.get<int>());
        }
        // Highest count first, ties by name: a=3, b=7, c=3 becomes b, a, c.
        std::sort(e.openGoals.begin(), e.openGoals.end(), [](const auto& a, const auto& b) {
            return a.second != b.second ? a.second > b.second : a.first < b.first;
        });
        e.failureCount = line.at("failureCount").get<int>();
        e.seconds = line.at("seconds").get<double>();
        e.done = line.at("done").get<bool>();
        return e;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

LiveDifficulty::LiveDifficulty(Settings s) : settings(std::move(s)), figures(settings.strategies.size()) {
    status = "waiting for the level";
}

LiveDifficulty::~LiveDifficulty() { Stop(); }

// The tool is killed before its input file is removed; an empty levelFile means none was ever
// written.
void LiveDifficulty::Stop() {
    tool.Kill();
    pending = false;
    if (!levelFile.empty()) {
        std::error_code ignored;
        std::filesystem::remove(levelFile, ignored);
    }
}

void LiveDifficulty::LevelChanged(const Game::Common::Level& level, double now, const std::string& problem) {
    // A run in progress is measuring the outdated level, so it ends before its figures are cleared
    // and its file is rewritten.
    tool.Kill();
    for (auto& figure : figures) {
        figure.reset();
    }
    next = 0;
    if (!problem.empty()) {
        pending = false;
        status = "cannot be measured: " + problem;
        return;
    }
    try {
        std::filesystem::create_directories(settings.scratch);
        levelFile = settings.scratch / "measured-level.json";
        Core::FileUtils::WriteTextFile(levelFile, Core::ObjectSerializer{}.Serialize(level));
    } catch (const std::exception& error) {
        pending = false;
        status = std::string("cannot be measured: ") + error.what();
        return;
    }
    pending = true;
    // Each edit restarts the quiet spell: with quietSeconds at 1, edits at 10.0 and 10.6 hold the
    // run back until a Poll at 11.6 or later.
    changedAt = now;
    status = "waiting for the edits to settle";
}

bool LiveDifficulty::Settled() const {
    if (pending || tool.Running() || figures.empty()) {
        return false;
    }
    for (const auto& figure : figures) {
        if (!figure || !figure->done) {
            return false;
        }
    }
    return true;
}

void LiveDifficulty::Start(size_t strategy) {
    next = strategy;
    const std::string& name = settings.strategies[strategy];
    std::vector<std::string> args = {settings.levelsProgram.string(), "estimate", levelFile.string(), "--progress",
                                     "--strategy", name};
    if (settings.jobs > 0) {
        args.push_back("--jobs");
        args.push_back(std::to_string(settings.jobs));
    }
    if (!tool.Start(args)) {
        pending = false;
        status = "cannot start " + settings.levelsProgram.filename().string();
        return;
    }
    status = "measuring with " + name;
}

void LiveDifficulty::Poll(double now) {
    if (!tool.Running()) {
        if (pending && now - changedAt >= settings.quietSeconds) {
            pending = false;
            Start(next);
        }
        return;
    }
    std::vector<std::string> lines;
    const bool ended = tool.Poll(lines);
    // Lines are stored before ended is tested, so figures arriving with the last poll still count.
    // Unparsable lines are skipped, and a later estimate replaces an earlier one.
    for (const std::string& line : lines) {
        if (auto e = ParseEstimateLine(line)) {
            figures[next] = std::move(*e);
        }
    }
    if (!ended) {
        return;
    }
    if (!figures[next] || !figures[next]->done) {
        status = "the estimate with " + settings.strategies[next] + " stopped without figures";
        return;
    }
    if (next + 1 < settings.strategies.size()) {
        Start(next + 1);
    } else {
        status = "settled";
    }
}

}  // namespace Fondant::Editor
