// fondant-bot: plays levels headless through the gameplay scene, many seeds over worker
// processes, and prints one JSON line per level: the level designer's difficulty check.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "LevelSummary.h"
#include "Strategy.h"
#include "WorkerPool.h"
#include "engine/Paths.h"

namespace {

using namespace Fondant::Bot;

int Usage(std::ostream& out, int status) {
    out << "usage: fondant-bot [--levels LIST | --level N] [--runs R] [--seed S] [--strategy greedy|random]\n"
           "                   [--jobs J] [--think SECONDS] [--timeout SECONDS] [--table FILE]\n"
           "  --levels LIST   levels to play, e.g. 1-30 or 1,4,8-10, or all (every shipped level; default "
           "1)\n"
           "  --runs R        runs per level (default 100); run i of a level uses seed S + i\n"
           "  --seed S        first seed (default 1); --level N --seed S --runs 1 replays one run\n"
           "  --strategy      greedy (default) or random\n"
           "  --jobs J        worker processes (default: one per core)\n"
           "  --think SECONDS game time spent before each move on time-limited levels (default 1)\n"
           "  --timeout SECONDS  real time one run may take before it counts as hung (default 300)\n"
           "  --table FILE    also write the Markdown difficulty table to FILE\n"
           "Prints one JSON line per level. Failures carry the seed that replays them.\n";
    return status;
}

bool ParseInt(const std::string& text, long long& value) {
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    value = std::strtoll(text.c_str(), &end, 10);
    return end && *end == '\0';
}

// Every level file the game ships ("Levels/<n>.json"), in number order.
std::vector<int> ShippedLevels() {
    std::vector<int> levels;
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator(Lumo::Paths::ResourcesPath() / "Levels", error)) {
        const std::string stem = entry.path().stem().string();
        long long number = 0;
        if (entry.path().extension() == ".json" && ParseInt(stem, number) && number >= 1 &&
            number <= 100000 && std::to_string(number) == stem) {
            levels.push_back(static_cast<int>(number));
        }
    }
    std::sort(levels.begin(), levels.end());
    return levels;
}

bool ParseLevels(const std::string& text, std::vector<int>& levels) {
    if (text == "all") {
        const std::vector<int> shipped = ShippedLevels();
        levels.insert(levels.end(), shipped.begin(), shipped.end());
        return !shipped.empty();
    }
    size_t start = 0;
    while (start <= text.size()) {
        const size_t comma = text.find(',', start);
        const std::string part =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const size_t dash = part.find('-');
        long long first = 0;
        long long last = 0;
        if (dash == std::string::npos) {
            if (!ParseInt(part, first)) {
                return false;
            }
            last = first;
        } else if (!ParseInt(part.substr(0, dash), first) || !ParseInt(part.substr(dash + 1), last)) {
            return false;
        }
        if (first < 1 || last < first || last > 100000) {
            return false;
        }
        for (long long level = first; level <= last; ++level) {
            levels.push_back(static_cast<int>(level));
        }
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    return !levels.empty();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> levels;
    long long runs = 100;
    long long seed = 1;
    PoolSettings settings;
    settings.workers = static_cast<int>(std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN)));
    std::string tablePath;

    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            return Usage(std::cout, 0);
        }
        if (i + 1 >= argc) {
            std::cerr << "fondant-bot: " << arg << " needs a value\n";
            return Usage(std::cerr, 2);
        }
        const std::string value = argv[++i];
        long long number = 0;
        bool ok = true;
        if (arg == "--levels" || arg == "--level") {
            ok = ParseLevels(value, levels);
        } else if (arg == "--runs") {
            ok = ParseInt(value, runs) && runs >= 1 && runs <= 10000000;
        } else if (arg == "--seed") {
            ok = ParseInt(value, seed) && seed >= 0;
        } else if (arg == "--strategy") {
            settings.strategy = value;
            ok = Strategy::Make(value) != nullptr;
        } else if (arg == "--jobs") {
            ok = ParseInt(value, number) && number >= 1 && number <= 1024;
            settings.workers = static_cast<int>(number);
        } else if (arg == "--think" || arg == "--timeout") {
            char* end = nullptr;
            const double seconds = std::strtod(value.c_str(), &end);
            ok = !value.empty() && end && *end == '\0' && seconds >= 0 && seconds < 1e6;
            (arg == "--think" ? settings.thinkSeconds : settings.runTimeoutSeconds) = seconds;
        } else if (arg == "--table") {
            tablePath = value;
        } else {
            std::cerr << "fondant-bot: unknown option " << arg << "\n";
            return Usage(std::cerr, 2);
        }
        if (!ok) {
            std::cerr << "fondant-bot: bad value for " << arg << ": " << value << "\n";
            return Usage(std::cerr, 2);
        }
    }
    if (levels.empty()) {
        levels.push_back(1);
    }

    std::vector<Job> jobs;
    for (const int level : levels) {
        for (long long i = 0; i < runs; ++i) {
            jobs.push_back({level, static_cast<uint64_t>(seed + i)});
        }
    }
    std::vector<LevelSummary> summaries(levels.size());
    std::vector<long long> remaining(levels.size(), runs);
    for (size_t i = 0; i < levels.size(); ++i) {
        summaries[i].level = levels[i];
        summaries[i].strategy = settings.strategy;
    }
    size_t printed = 0;
    try {
        // Lines come out in level order, each as soon as that level and all before it are done.
        WorkerPool::Run(jobs, settings, [&](size_t jobIndex, const RunResult& result) {
            const size_t slot = jobIndex / static_cast<size_t>(runs);
            summaries[slot].Add(result);
            --remaining[slot];
            while (printed < summaries.size() && remaining[printed] == 0) {
                std::cout << summaries[printed].JsonLine() << std::endl;
                ++printed;
            }
        });
    } catch (const std::exception& error) {
        std::cerr << "fondant-bot: " << error.what() << "\n";
        return 1;
    }

    if (!tablePath.empty()) {
        char think[32];
        std::snprintf(think, sizeof think, "%g", settings.thinkSeconds);
        const std::string caption =
            "The " + settings.strategy + " bot's results, " + std::to_string(runs) +
            " runs per level (seeds " + std::to_string(seed) + " to " + std::to_string(seed + runs - 1) +
            ", " + think +
            " s of thought per move on timed levels), made by `fondant-bot --levels ... --runs " +
            std::to_string(runs) + " --strategy " + settings.strategy +
            " --table FILE`. Stars and what is left are over the won runs; a run with faults met a "
            "broken board (the bot's JSON lines say what and how to replay it) and counts as played.";
        // Written aside and moved into place, so a failed write leaves the old table whole.
        const std::filesystem::path target = tablePath;
        const std::filesystem::path aside = target.string() + ".tmp";
        std::error_code ignored;
        {
            std::ofstream table(aside, std::ios::trunc);
            table << LevelSummary::DifficultyTable(summaries, caption);
            if (!table.flush()) {
                std::cerr << "fondant-bot: cannot write " << aside.string() << "\n";
                std::filesystem::remove(aside, ignored);
                return 1;
            }
        }
        std::error_code error;
        std::filesystem::rename(aside, target, error);
        if (error) {
            std::cerr << "fondant-bot: cannot write " << tablePath << ": " << error.message() << "\n";
            std::filesystem::remove(aside, ignored);
            return 1;
        }
    }
    return 0;
}
