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

#include "engine/FileIo.h"
#include "engine/FileSystemCalls.h"
#include "LevelSummary.h"
#include "ProgramHelp.h"
#include "Progress.h"
#include "Shard.h"
#include "Strategy.h"
#include "WorkerPool.h"
#include "engine/Paths.h"

namespace {

using namespace Fondant::Bot;

// Built on the first call and shared by main and MergeShards, which also report usage errors
// through it. The defaults shown here are plain text: 100 runs and seed 1 are set again in main,
// so a change there must be made here too.
const Fondant::App::ProgramHelp& Help() {
    static const Fondant::App::ProgramHelp help{
        .name = "fondant-bot",
        .manSection = 1,
        .summary = "play Fondant levels headless and report how hard they are",
        .synopsis = {"[--levels LIST] [--runs R] [--seed S] [--strategy NAME] [--jobs J] [--think SECONDS] "
                     "[--timeout SECONDS] [--shard K/N] [--table FILE]",
                     "merge [--table FILE] FILE..."},
        .description =
            {"Plays each level many times through the game's own gameplay scene and pointer input, on "
             "worker processes, and prints one JSON line per level on standard output: runs, wins, win "
             "rate, stars, mean score, moves or seconds left on the won runs, the goals still open when "
             "lost, and every run that met a broken board with the options that replay it. Run i of a "
             "level uses seed S + i, so the same command prints the same lines.",
             "When standard error is a terminal, a progress line there shows the levels done, the runs "
             "per second and the time left; otherwise nothing but the results is written.",
             "A large sweep can be split over machines or the tasks of a batch array job: each task "
             "runs the same command with --shard K/N and its own K, and fondant-bot merge joins the "
             "shards' lines into the lines and table the whole sweep would have printed. Merge checks "
             "that the lines come from one sweep, with no shard missing or given twice."},
        .options = {{"--levels", "LIST",
                     "levels to play: 1-30, 1,4,8-10, or all for every level the game ships", "1"},
                    {"--level", "N", "the same as --levels", ""},
                    {"--runs", "R", "runs per level", "100"},
                    {"--seed", "S", "the first seed; --level N --seed S --runs 1 replays one run", "1"},
                    {"--strategy", "NAME",
                     "greedy (the best-looking swap), search (looks ahead on a model of the rules) or random",
                     "greedy"},
                    {"--jobs", "J", "worker processes", "one per core"},
                    {"--think", "SECONDS", "game time spent before each move on a time-limited level", "1"},
                    {"--timeout", "SECONDS", "real time one run may take before it counts as hung", "300"},
                    {"--shard", "K/N", "play only the K-th of N equal shares of the runs",
                     "1/1, all of them"},
                    {"--table", "FILE",
                     "also write the Markdown difficulty table to FILE, replacing it whole", ""}},
        .sections = {{"Merge",
                      {{"FILE...", "files of JSON lines printed by the shards; - reads standard input"},
                       {"--table FILE", "also write the merged difficulty table to FILE"}}}},
        .examples = {{"fondant-bot --levels 1-30 --runs 200 --table table.md",
                      "the difficulty table of the first 30 levels"},
                     {"fondant-bot --level 7 --seed 42 --runs 1", "replays run 42 of level 7"},
                     {"fondant-bot --levels all --runs 500 --shard $TASK/16 > shard-$TASK.jsonl",
                      "one of 16 tasks of an array job"},
                     {"fondant-bot merge --table table.md shard-*.jsonl",
                      "joins the tasks' lines into one set of lines and one table"}},
        .exitCodes = {{"0",
                       "every run was played (a run that met a broken board is reported in the results)"},
                      {"1",
                       "the sweep could not run or finish, the table could not be written, or the "
                       "lines to merge are unreadable or not from one sweep"},
                      {"2", "an unknown option or a bad value"}},
    };
    return help;
}

// Takes the whole text as a decimal number or fails: "12x" stops strtoll at the x, so *end is not
// the terminator. Zero and negative numbers pass, and a number too large for long long comes back
// clamped, so callers test the range themselves.
bool ParseInt(const std::string& text, long long& value) {
    // The empty text needs its own test: strtoll reads nothing from it and leaves end on the
    // terminator, which would pass as the number 0.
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
    // With the error code, a folder that cannot be opened gives an iterator already at its end
    // instead of an exception. The list then stays empty, which ParseLevels turns into a failure
    // for "all".
    for (const auto& entry :
         std::filesystem::directory_iterator(Lumo::Paths::ResourcesPath() / "Levels", error)) {
        const std::string stem = entry.path().stem().string();
        long long number = 0;
        // Turning the number back into text drops other spellings of it: "007" parses as 7, but
        // to_string gives "7", so that file is left out. The upper bound keeps the cast to int
        // exact.
        if (entry.path().extension() == ".json" && ParseInt(stem, number) && number >= 1 &&
            number <= 100000 && std::to_string(number) == stem) {
            levels.push_back(static_cast<int>(number));
        }
    }
    std::sort(levels.begin(), levels.end());
    return levels;
}

// Appends to levels, so repeated options add up and a level named twice is played twice. After a
// failure the list may already hold the parts before the bad one; main stops at that point and
// does not use it.
bool ParseLevels(const std::string& text, std::vector<int>& levels) {
    if (text == "all") {
        const std::vector<int> shipped = ShippedLevels();
        levels.insert(levels.end(), shipped.begin(), shipped.end());
        return !shipped.empty();
    }
    size_t start = 0;
    // The test is <= so that "1," still yields an empty last part, which ParseInt refuses.
    // "1,4,8-10" is cut into "1", "4" and "8-10" and adds 1, 4, 8, 9 and 10.
    while (start <= text.size()) {
        const size_t comma = text.find(',', start);
        const std::string part =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // The first dash splits the part, so "-5" fails on its empty first half, and "3--5" gives
        // a last level of -5, which is below the first and refused.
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
        // Tested before the loop, so a range such as 1-999999999 is refused before it fills the
        // list.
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

// The caption of the difficulty table: how the results were made.
std::string TableCaption(const LevelSummary& sample) {
    // %g prints 1 as "1" and 0.5 as "0.5", where std::to_string would give six decimals.
    char think[32];
    std::snprintf(think, sizeof think, "%g", sample.thinkSeconds);
    const std::string runs = std::to_string(sample.runs);
    return "The " + sample.strategy + " bot's results, " + runs + " runs per level (seeds " +
           std::to_string(sample.firstSeed) + " to " + std::to_string(sample.lastSeed) + ", " + think +
           " s of thought per move on timed levels), made by `fondant-bot --levels ... --runs " + runs +
           " --strategy " + sample.strategy +
           " --table FILE`. Stars and what is left are over the won runs; a run with faults met a "
           "broken board (the bot's JSON lines say what and how to replay it) and counts as played.";
}

// Replaced whole, so a failed write leaves the old table as it was.
bool WriteTable(const std::string& tablePath, const std::vector<LevelSummary>& summaries) {
    // The caption takes its strategy, runs and seeds from the first summary, so the list must not
    // be empty here; main tests for that before it calls.
    const std::string text = LevelSummary::DifficultyTable(summaries, TableCaption(summaries.front()));
    // A level designer's file, shared like the levels it describes.
    if (const auto failure = Lumo::ReplaceFile(Lumo::FileSystemCalls::System(), tablePath, text,
                                               Lumo::FileAccess::Shared)) {
        std::cerr << "fondant-bot: cannot write " << tablePath << ": " << failure->Message() << "\n";
        return false;
    }
    return true;
}

// Reads the sources to their end before merging and prints nothing until Shard::Merge has accepted
// the whole set, so refused shards leave standard output empty.
int MergeShards(int argc, char** argv) {
    const auto& help = Help();
    std::string tablePath;
    std::vector<std::string> files;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--table") {
            if (i + 1 >= argc) {
                return help.MissingValue(arg);
            }
            tablePath = argv[++i];
        } else if (arg.size() > 1 && arg.front() == '-') {
            return help.UnknownOption(arg);
        } else {
            // A lone - lands here as well, because the size test above does not take it for an
            // option; the loop below reads standard input for it.
            files.push_back(arg);
        }
    }
    if (files.empty()) {
        return help.UsageError("merge needs the files of the shards' lines");
    }
    std::vector<Shard::Source> sources;
    for (const std::string& file : files) {
        Shard::Source source{file == "-" ? "standard input" : file, {}};
        std::ifstream stream;
        if (file != "-") {
            stream.open(file);
            if (!stream) {
                std::cerr << "fondant-bot: cannot read " << file << "\n";
                return 1;
            }
        }
        std::istream& in = file == "-" ? std::cin : stream;
        for (std::string line; std::getline(in, line);) {
            source.lines.push_back(line);
        }
        // getline also fails at the ordinary end of the input, so the loop's end says nothing
        // about errors; bad() is what tells a broken read from a finished one.
        if (in.bad()) {
            std::cerr << "fondant-bot: cannot read " << file << "\n";
            return 1;
        }
        sources.push_back(std::move(source));
    }
    std::vector<LevelSummary> merged;
    try {
        merged = Shard::Merge(sources);
    } catch (const std::runtime_error& error) {
        std::cerr << "fondant-bot: " << error.what() << "\n";
        return 1;
    }
    for (const LevelSummary& summary : merged) {
        std::cout << summary.JsonLine() << "\n";
    }
    // Flushed now so that a full disk or a closed pipe shows in the stream's state, which the last
    // return turns into the exit code.
    std::cout.flush();
    if (!tablePath.empty() && !WriteTable(tablePath, merged)) {
        return 1;
    }
    return std::cout ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const auto& help = Help();
    // The word counts as the command just in first place; later on the line it is an unexpected
    // argument.
    if (argc >= 2 && std::string(argv[1]) == "merge") {
        return MergeShards(argc, argv);
    }
    std::vector<int> levels;
    long long runs = 100;
    long long seed = 1;
    Shard shard;
    PoolSettings settings;
    // sysconf gives -1 when it cannot tell the number of processors; max turns that into one
    // worker.
    settings.workers = static_cast<int>(std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN)));
    std::string tablePath;

    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (const auto answered = help.AnswerStandardOption(arg)) {
            return *answered;
        }
        static const std::vector<std::string> known = {"--levels",   "--level", "--runs",  "--seed",
                                                       "--strategy", "--jobs",  "--think", "--timeout",
                                                       "--table",    "--shard"};
        // Names are checked before the value is fetched, so a misspelt last option is reported as
        // unknown and not as lacking a value. The list and the chain below must agree: the final
        // else takes whatever name is left for --table.
        if (std::find(known.begin(), known.end(), arg) == known.end()) {
            return arg.size() > 1 && arg.front() == '-' ? help.UnknownOption(arg)
                                                        : help.UsageError("unexpected argument " + arg);
        }
        if (i + 1 >= argc) {
            return help.MissingValue(arg);
        }
        const std::string value = argv[++i];
        long long number = 0;
        bool ok = true;
        if (arg == "--levels" || arg == "--level") {
            ok = ParseLevels(value, levels);
        } else if (arg == "--runs") {
            ok = ParseInt(value, runs) && runs >= 1 && runs <= 10000000;
        } else if (arg == "--seed") {
            // Seeds are cast to uint64_t further down, where -1 would become a huge number, so
            // negative ones stop here.
            ok = ParseInt(value, seed) && seed >= 0;
        } else if (arg == "--strategy") {
            settings.strategy = value;
            // The strategy made here is dropped at once; it serves to test the name before a
            // worker starts. The pool receives the name itself.
            ok = Strategy::Make(value) != nullptr;
        } else if (arg == "--jobs") {
            ok = ParseInt(value, number) && number >= 1 && number <= 1024;
            settings.workers = static_cast<int>(number);
        } else if (arg == "--think" || arg == "--timeout") {
            char* end = nullptr;
            const double seconds = std::strtod(value.c_str(), &end);
            // NaN fails both comparisons and infinity fails the upper one, so these words, which
            // strtod accepts, are refused as well.
            ok = !value.empty() && end && *end == '\0' && seconds >= 0 && seconds < 1e6;
            (arg == "--think" ? settings.thinkSeconds : settings.runTimeoutSeconds) = seconds;
        } else if (arg == "--shard") {
            ok = Shard::Parse(value, shard);
        } else {
            tablePath = value;
        }
        if (!ok) {
            return help.BadValue(arg, value);
        }
    }
    if (levels.empty()) {
        levels.push_back(1);
    }

    // The whole sweep, level by level and seed by seed; this shard plays its slice of it.
    const size_t sweepRuns = levels.size() * static_cast<size_t>(runs);
    // A half-open range that may begin or end inside a level. Example for the lines below: 3
    // levels of 100 runs with a slice of firstRun 150 and endRun 300.
    const auto [firstRun, endRun] = shard.Range(sweepRuns);
    // Job i is run firstRun + i of the sweep; its slot is its level among this shard's levels.
    const size_t runsPerLevel = static_cast<size_t>(runs);
    // In the example 150 / 100 = 1, so the second level of the list becomes slot 0.
    const size_t firstLevelIndex = firstRun / runsPerLevel;
    const JobList jobs(endRun - firstRun, [&](size_t i) {
        const size_t run = firstRun + i;
        // In the example job 0 is run 150, the second level with seed + 50, and job 50 is run 200,
        // the third level with seed + 0. The seed follows from the place in the whole sweep, so
        // splitting the sweep does not change which runs are played.
        return Job{levels[run / runsPerLevel], static_cast<uint64_t>(seed) + run % runsPerLevel};
    });
    const auto jobSlot = [&](size_t i) { return (firstRun + i) / runsPerLevel - firstLevelIndex; };
    std::vector<LevelSummary> summaries;
    std::vector<long long> remaining;
    // The first condition keeps an empty slice from getting a summary for a level it plays no run
    // of.
    for (size_t levelIndex = firstLevelIndex; firstRun < endRun && levelIndex * runsPerLevel < endRun;
         ++levelIndex) {
        LevelSummary summary;
        summary.level = levels[levelIndex];
        summary.strategy = settings.strategy;
        summary.thinkSeconds = settings.thinkSeconds;
        if (shard.count > 1) {
            summary.shard = {static_cast<uint64_t>(shard.index), static_cast<uint64_t>(shard.count), sweepRuns};
        }
        summaries.push_back(summary);
        // Cuts the level's runs to the slice: in the example the second level has runs 150 to 199,
        // so 50 remain, and the third has its full 100.
        const size_t begin = std::max(firstRun, levelIndex * runsPerLevel);
        const size_t end = std::min(endRun, (levelIndex + 1) * runsPerLevel);
        remaining.push_back(static_cast<long long>(end - begin));
    }

    // Progress only for a person watching; a pipe or a log file gets the results alone.
    Progress progress(::isatty(STDERR_FILENO) ? stderr : nullptr, summaries.size(), jobs.size());
    // Counts the lines written and is also the slot of the next line due.
    size_t printed = 0;
    size_t runsDone = 0;
    try {
        progress.Update(0, 0);
        // Lines come out in level order, each as soon as that level and all before it are done.
        WorkerPool::Run(jobs, settings, [&](size_t jobIndex, const RunResult& result) {
            // The summaries and counters are changed without a lock, so this relies on Run calling
            // back for one result at a time.
            const size_t slot = jobSlot(jobIndex);
            summaries[slot].Add(result);
            --remaining[slot];
            ++runsDone;
            // A loop, since one result can release several lines: if slot 1 finishes first it
            // waits, and the last run of slot 0 then prints both.
            while (printed < summaries.size() && remaining[printed] == 0) {
                // Takes the progress line away first, so that on a terminal the JSON does not run
                // into it.
                progress.Clear();
                std::cout << summaries[printed].JsonLine() << std::endl;
                ++printed;
            }
            progress.Update(printed, runsDone);
        });
    } catch (const std::exception& error) {
        progress.Clear();
        std::cerr << "fondant-bot: " << error.what() << "\n";
        return 1;
    }
    progress.Clear();

    // A shard whose slice is empty has no summaries to caption; it writes no table and still ends
    // with 0.
    if (!tablePath.empty() && !summaries.empty() && !WriteTable(tablePath, summaries)) {
        return 1;
    }
    return 0;
}
