/*
 * Accumulates the runs of one level, writes them as a JSON line, reads such lines back, joins
 * shards and prints a table. Runs enter through Add; JsonLine prints rounded means for readers and
 * also the raw totals, from which FromJsonLine rebuilds a summary. Merge adds a summary with a
 * separate seed range, and DifficultyTable formats the finished ones. The counts must agree with
 * one another, since FromJsonLine checks them before it returns a summary.
 */
#include "LevelSummary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace Fondant::Bot {

namespace {

double Rounded(double value, int digits) {
    const double scale = std::pow(10.0, digits);
    return std::round(value * scale) / scale;
}

}  // namespace

void LevelSummary::Add(const RunResult& result) {
    // The first run sets both ends, because the initial 0 would win every min; this has to come
    // before runs is raised.
    firstSeed = runs == 0 ? result.seed : std::min(firstSeed, result.seed);
    lastSeed = runs == 0 ? result.seed : std::max(lastSeed, result.seed);
    ++runs;
    timed = timed || result.timed;
    if (result.won) {
        ++wins;
        limitLeftTotal += result.limitLeft;
    }
    stars[static_cast<size_t>(result.won ? std::clamp(result.stars, 0, 3) : 0)] += 1;
    scoreTotal += result.score;
    movesTotal += result.movesMade;
    // One run can bring several failures, so failures.size() may exceed the number of faulty runs;
    // runs - cleanRuns gives that number.
    for (const auto& failure : result.failures) {
        failures.push_back({result.seed, failure});
    }
    if (result.failures.empty()) {
        ++cleanRuns;
        cleanWins += result.won ? 1 : 0;
    }
    if (!result.won) {
        for (const auto& goal : result.openGoals) {
            auto it = std::find_if(openGoals.begin(), openGoals.end(),
                                   [&](const auto& entry) { return entry.first == goal; });
            if (it == openGoals.end()) {
                openGoals.emplace_back(goal, 1);
                // Sorting is needed for a new goal alone; raising a count leaves the text order as
                // it is.
                std::sort(openGoals.begin(), openGoals.end());
            } else {
                ++it->second;
            }
        }
    }
}

std::string LevelSummary::JsonLine(size_t maxFailures) const {
    nlohmann::ordered_json line;
    line["level"] = level;
    line["strategy"] = strategy;
    line["runs"] = runs;
    line["wins"] = wins;
    line["winRate"] = Rounded(WinRate(), 4);
    line["stars"] = stars;
    line["meanScore"] = Rounded(runs ? scoreTotal / runs : 0, 1);
    // The key name carries `timed` to FromJsonLine, so it is written even when no run was won and
    // its value is null.
    const char* leftKey = timed ? "meanSecondsLeft" : "meanMovesLeft";
    if (wins > 0) {
        line[leftKey] = Rounded(limitLeftTotal / wins, 2);
    } else {
        line[leftKey] = nullptr;
    }
    line["meanMovesMade"] = Rounded(runs ? movesTotal / runs : 0, 2);
    nlohmann::ordered_json open = nlohmann::ordered_json::object();
    for (const auto& [goal, count] : openGoals) {
        open[goal] = count;
    }
    line["openGoalsWhenLost"] = open;
    // Runs that met a fault of the game are in the totals above; this is the rate without them.
    line["cleanRuns"] = cleanRuns;
    line["cleanWinRate"] = Rounded(cleanRuns ? static_cast<double>(cleanWins) / cleanRuns : 0, 4);
    // 25 failures with a limit of 20 give failureCount 25 and 20 entries; reading that line back
    // sets unlistedFailures to 5, and writing it again still says 25.
    line["failureCount"] = failures.size() + static_cast<size_t>(unlistedFailures);
    // By seed, so the same runs print the same line however the workers shared them out.
    std::vector<RunFailure> sorted = failures;
    // Stable, so several failures of one seed keep the order in which they were added.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const RunFailure& a, const RunFailure& b) { return a.seed < b.seed; });
    nlohmann::ordered_json listed = nlohmann::ordered_json::array();
    for (size_t i = 0; i < sorted.size() && i < maxFailures; ++i) {
        nlohmann::ordered_json entry;
        entry["seed"] = sorted[i].seed;
        entry["what"] = sorted[i].what;
        entry["replay"] = "--level " + std::to_string(level) + " --seed " + std::to_string(sorted[i].seed) +
                          " --runs 1 --strategy " + strategy;
        listed.push_back(entry);
    }
    line["failures"] = listed;
    line["seeds"] = {firstSeed, lastSeed};
    line["thinkSeconds"] = thinkSeconds;
    // Pairs that begin with a string become a JSON object, while the two seeds above become an
    // array.
    line["totals"] = {{"score", scoreTotal},
                      {"limitLeft", limitLeftTotal},
                      {"movesMade", movesTotal},
                      {"cleanWins", cleanWins}};
    if (shard[1] > 0) {
        line["shard"] = shard;
    }
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Means and rates are not read, as they follow from the counts and totals. at() throws on a
// missing key and get() on a wrong type, and both end in the catch below as a runtime_error.
LevelSummary LevelSummary::FromJsonLine(const std::string& text) {
    LevelSummary s;
    try {
        const nlohmann::json line = nlohmann::json::parse(text);
        s.level = line.at("level").get<int>();
        s.strategy = line.at("strategy").get<std::string>();
        s.runs = line.at("runs").get<int>();
        s.wins = line.at("wins").get<int>();
        s.stars = line.at("stars").get<std::array<int, 4>>();
        s.timed = line.contains("meanSecondsLeft");
        s.cleanRuns = line.at("cleanRuns").get<int>();
        const auto& seeds = line.at("seeds");
        s.firstSeed = seeds.at(0).get<uint64_t>();
        s.lastSeed = seeds.at(1).get<uint64_t>();
        s.thinkSeconds = line.at("thinkSeconds").get<double>();
        const auto& totals = line.at("totals");
        s.scoreTotal = totals.at("score").get<double>();
        s.limitLeftTotal = totals.at("limitLeft").get<double>();
        s.movesTotal = totals.at("movesMade").get<double>();
        s.cleanWins = totals.at("cleanWins").get<int>();
        for (const auto& [goal, count] : line.at("openGoalsWhenLost").items()) {
            s.openGoals.emplace_back(goal, count.get<int>());
        }
        std::sort(s.openGoals.begin(), s.openGoals.end());
        for (const auto& failure : line.at("failures")) {
            s.failures.push_back({failure.at("seed").get<uint64_t>(), failure.at("what").get<std::string>()});
        }
        s.unlistedFailures = line.at("failureCount").get<int>() - static_cast<int>(s.failures.size());
        if (line.contains("shard")) {
            s.shard = line.at("shard").get<std::array<uint64_t, 3>>();
        }
    } catch (const nlohmann::json::exception& error) {
        throw std::runtime_error(std::string("not a line of fondant-bot: ") + error.what());
    }
    const int starred = s.stars[0] + s.stars[1] + s.stars[2] + s.stars[3];
    // Each run sits in one star slot and the seeds are consecutive: seeds 101 to 200 must come
    // with 100 runs and stars that sum to 100. Clean wins may not exceed clean runs, and in a
    // shard K must lie in 1..N.
    if (s.runs < 1 || s.wins < 0 || s.wins > s.runs || starred != s.runs || s.cleanRuns < 0 ||
        s.cleanRuns > s.runs || s.cleanWins < 0 || s.cleanWins > s.cleanRuns || s.unlistedFailures < 0 ||
        s.lastSeed < s.firstSeed || s.lastSeed - s.firstSeed + 1 != static_cast<uint64_t>(s.runs) ||
        (s.shard[1] > 0 && (s.shard[0] < 1 || s.shard[0] > s.shard[1]))) {
        throw std::runtime_error("the counts of level " + std::to_string(s.level) + " do not add up");
    }
    return s;
}

// Both checks come before the first change, so the summary is untouched when they throw.
void LevelSummary::Merge(const LevelSummary& part) {
    // thinkSeconds can be compared exactly because the JSON library writes doubles so that they
    // read back unchanged.
    if (part.level != level || part.strategy != strategy || part.thinkSeconds != thinkSeconds) {
        throw std::runtime_error("level " + std::to_string(part.level) + " was played with other settings (" +
                                 part.strategy + " strategy) than level " + std::to_string(level) + " (" +
                                 strategy + ")");
    }
    // Seeds 1 to 100 and 101 to 200 pass, while 100 to 200 would share one seed with 1 to 100.
    // Whole spans are compared: once 1 to 100 and 201 to 300 are joined, 101 to 200 counts as
    // overlapping, so parts have to be merged in seed order.
    if (part.firstSeed <= lastSeed && firstSeed <= part.lastSeed) {
        throw std::runtime_error("level " + std::to_string(level) + ": seeds " +
                                 std::to_string(part.firstSeed) + " to " + std::to_string(part.lastSeed) +
                                 " are there twice (the same shard given twice?)");
    }
    firstSeed = std::min(firstSeed, part.firstSeed);
    lastSeed = std::max(lastSeed, part.lastSeed);
    runs += part.runs;
    wins += part.wins;
    for (size_t i = 0; i < stars.size(); ++i) {
        stars[i] += part.stars[i];
    }
    timed = timed || part.timed;
    scoreTotal += part.scoreTotal;
    limitLeftTotal += part.limitLeftTotal;
    movesTotal += part.movesTotal;
    cleanRuns += part.cleanRuns;
    cleanWins += part.cleanWins;
    failures.insert(failures.end(), part.failures.begin(), part.failures.end());
    unlistedFailures += part.unlistedFailures;
    for (const auto& [goal, count] : part.openGoals) {
        auto it = std::find_if(openGoals.begin(), openGoals.end(),
                               [&](const auto& entry) { return entry.first == goal; });
        if (it == openGoals.end()) {
            openGoals.emplace_back(goal, count);
        } else {
            it->second += count;
        }
    }
    // Appended goals may be out of place, so the text order is restored once at the end.
    std::sort(openGoals.begin(), openGoals.end());
}

std::string LevelSummary::DifficultyTable(const std::vector<LevelSummary>& levels,
                                          const std::string& caption) {
    std::string table = caption + "\n\n" +
                        "| Level | Limit | Runs | Win rate | Won with 0★ / 1★ / 2★ / 3★ | Mean score | "
                        "Mean left (won) | Runs with faults |\n"
                        "|---:|:---|---:|---:|:---:|---:|---:|---:|\n";
    char row[256];
    for (const LevelSummary& s : levels) {
        const std::string left =
            s.wins ? std::to_string(std::lround(s.limitLeftTotal / s.wins)) + (s.timed ? " s" : " moves")
                   : "-";
        // stars[0] holds the lost runs as well.
        const int wonWithNoStar = s.stars[0] - (s.runs - s.wins);
        std::snprintf(row, sizeof row, "| %d | %s | %d | %.1f %% | %d / %d / %d / %d | %.0f | %s | %d |\n",
                      s.level, s.timed ? "time" : "moves", s.runs, 100 * s.WinRate(), wonWithNoStar,
                      s.stars[1], s.stars[2], s.stars[3], s.runs ? s.scoreTotal / s.runs : 0, left.c_str(),
                      s.runs - s.cleanRuns);
        table += row;
    }
    return table;
}

}  // namespace Fondant::Bot
