// fondant-levels: checks level files with the game's own loader, rewrites them in the layout
// the game writes, measures how hard one plays, compares two versions of one and proposes a
// level of a given difficulty.
#include <algorithm>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "Estimate.h"
#include "LevelDiff.h"
#include "LevelGenerator.h"
#include "ProgramHelp.h"
#include "Strategy.h"
#include "common/GameConfiguration.h"
#include "common/Level.h"
#include "common/LevelCheck.h"
#include "core/FileUtils.h"
#include "engine/Paths.h"

namespace {

namespace fs = std::filesystem;
using Fondant::Core::FileUtils;
using Fondant::Core::ObjectSerializer;
using Fondant::Game::Common::GameConfiguration;
using Fondant::Game::Common::Level;
using Fondant::Game::Common::LevelCheck;

// IsConfiguration compares a file's stem with this name to choose the type a file is loaded as,
// and CheckFiles adds ".json" to it to find the game's own configuration.
constexpr const char* ConfigurationStem = "game_configuration";

// Built on the first call and shared by everything below, which returns the status its error
// methods give as the exit code. The parsers compare option names as literals and do not read this
// table, so a new option or a changed default has to be entered both here and in ParseMeasure or
// Generate.
const Fondant::App::ProgramHelp& Help() {
    static const Fondant::App::ProgramHelp help{
        .name = "fondant-levels",
        .manSection = 1,
        .summary = "check Fondant level files and lay them out the way the game writes them",
        .synopsis = {"check [FILE|DIR]...", "format FILE|DIR...",
                     "estimate FILE [--runs N] [--jobs N] [--strategy NAME] [--seed S] [--progress]",
                     "diff A B [--runs N] [--jobs N] [--strategy NAME] [--seed S]",
                     "generate --target RATE [--seed N] [--like FILE] [--id N] [--runs N] [--jobs N] [--max-tries N] "
                     "[--json] [--out FILE]"},
        .description =
            {"check loads each level with the game's own loader and prints OK or the first problem of "
             "each file. Besides what stops the game from loading a level, it reports what would spoil "
             "it: a goal the board cannot meet, star thresholds out of order, no moves, a fixed candy "
             "that may start the level in a line. A directory means every .json file in it; with no "
             "argument it checks the game's own levels and configuration.",
             "format rewrites each file that loads in the layout the game writes; a file that does not "
             "load is left as it is and its problem printed.",
             "estimate plays the level many times through the game's own scene with the bot, on every "
             "core, and prints one JSON line: runs, wins, winRate with low and high (its 95 % interval), "
             "best5MovesLeft and best15MovesLeft (moves or seconds left over the best 5 % and 15 % of "
             "runs), stars (runs with 0 to 3 stars), mostOpenGoal and openGoalsWhenLost. Without --runs "
             "it stops once the interval is within 3 points either side. Run i uses seed S + i and the "
             "figures come from the first runs in seed order, so the same command prints the same line.",
             "diff prints the cells, goals, limits and other members that differ from A to B, then "
             "estimates both and says whether the change in win rate is significant (a two-proportion "
             "test at 95 %).",
             "generate proposes a level whose greedy win rate, measured over --runs runs (seeds 1 to N), is "
             "within 5 points of RATE (a percentage, 1 to 99). It draws a level from the seed (board size, "
             "holes, colours, moves or time, goals and their amounts, blockers and layers), or starts from "
             "the level of --like, and tunes its limit and then its goals' amounts with the bot as judge. "
             "The level goes to standard output in the game's layout (or to --out, written whole); the "
             "measured win rate and its 95 % interval go to standard error, as one JSON line with --json. "
             "The same arguments always give the same level. At most --max-tries levels are played; when "
             "none comes close enough it names the closest rate and prints no level."},
        .options = {{"--runs", "N", "estimate, diff: play exactly N runs; generate: runs per level judged",
                     "estimate, diff: until the interval is within 3 points; generate: 300"},
                    {"--jobs", "N", "estimate, diff: worker processes", "one per core"},
                    {"--strategy", "NAME", "estimate, diff: the bot's strategy: greedy, search or random", "greedy"},
                    {"--seed", "S", "estimate, diff: the first seed", "1"},
                    {"--progress", "", "estimate: also print a line (\"done\":false) as the runs come in", ""},
                    {"--target", "RATE", "generate: the greedy win rate wanted, in percent", "none; required"},
                    {"--like", "FILE", "generate: start from this level and tune its limit and goal amounts",
                     "a level drawn from --seed"},
                    {"--id", "N", "generate: the new level's id", "the --like level's, else 1"},
                    {"--max-tries", "N", "generate: levels played at most before giving up", "30"},
                    {"--json", "", "generate: the measured figures as one JSON line on standard error", ""},
                    {"--out", "FILE", "generate: write the level to FILE instead of standard output", ""}},
        .sections = {},
        .examples = {{"fondant-levels check", "checks the game's own levels and configuration"},
                     {"fondant-levels check my-levels 7.json",
                      "checks every level in my-levels, then 7.json"},
                     {"fondant-levels format 7.json", "rewrites 7.json in the game's layout"},
                     {"fondant-levels estimate 7.json", "the greedy bot's win rate of level 7, within 3 points"},
                     {"fondant-levels diff old/7.json 7.json", "what changed, and whether it plays differently"},
                     {"fondant-levels generate --target 60 --seed 4 > 31.json",
                      "a new level that greedy wins about 6 times in 10"},
                     {"fondant-levels generate --target 35 --seed 1 --like 30.json --id 31",
                      "level 30's board, made harder by its limit and goals"}},
        .exitCodes = {{"0", "every file loaded (and, for check, plays as written); diff: A and B do not differ "
                            "significantly"},
                      {"1", "at least one file failed; its problem is printed; diff: A and B differ significantly; "
                            "generate: no level came within 5 points of the target"},
                      {"2", "an unknown command or option"},
                      {"3", "diff, generate: a file does not load, or the runs could not be played"}},
    };
    return help;
}

// Numbered level files sort by number (2 before 10), anything else after them by name.
bool LevelOrder(const fs::path& a, const fs::path& b) {
    const std::string sa = a.stem().string();
    const std::string sb = b.stem().string();
    // The empty test is needed because all_of is true for an empty range, which would make an
    // empty stem count as a number.
    const bool na = !sa.empty() && std::all_of(sa.begin(), sa.end(), ::isdigit);
    const bool nb = !sb.empty() && std::all_of(sb.begin(), sb.end(), ::isdigit);
    if (na != nb) {
        return na;
    }
    // The digit count stands in for the value, so no conversion can overflow: "2" has one digit
    // and "10" two, hence 2 comes first. With equal counts the path comparison below settles it,
    // and inside one directory "12" and "15" compare digit by digit just as their values do.
    if (na && sa.size() != sb.size()) {
        return sa.size() < sb.size();
    }
    return a < b;
}

// Expands directories; an argument that is neither a file nor a directory stays as it is, so
// that the check reports it.
std::vector<fs::path> CollectFiles(const std::vector<std::string>& arguments) {
    std::vector<fs::path> files;
    for (const std::string& argument : arguments) {
        const fs::path path(argument);
        // With an error code, is_directory answers false for a missing path instead of throwing,
        // so that path reaches the else branch and is kept for the loader to report.
        std::error_code ec;
        if (fs::is_directory(path, ec)) {
            std::vector<fs::path> found;
            // Only the directory itself is read; files in its subdirectories are not collected.
            for (const auto& entry : fs::directory_iterator(path, ec)) {
                if (entry.is_regular_file() && entry.path().extension() == ".json") {
                    found.push_back(entry.path());
                }
            }
            // Directory iteration has no defined order, so each directory's files are sorted on
            // their own before they are appended. The arguments keep the order they were given in,
            // and a file named twice is handled twice.
            std::sort(found.begin(), found.end(), LevelOrder);
            files.insert(files.end(), found.begin(), found.end());
        } else {
            files.push_back(path);
        }
    }
    return files;
}

// Only the stem counts: the directory and the extension play no part. Check and FormatFiles must
// ask this before loading, because it decides between GameConfiguration and Level.
bool IsConfiguration(const fs::path& file) {
    return file.stem() == ConfigurationStem;
}

// The game opens level N from "Levels/N" and keeps its stars under the level's id, so the
// two must agree.
std::string IdProblem(const fs::path& file, const Level& level) {
    const std::string stem = file.stem().string();
    // A name that is not a number, such as bonus.json, claims no level number, so any id is
    // accepted for it.
    if (stem.empty() || !std::all_of(stem.begin(), stem.end(), ::isdigit)) {
        return {};
    }
    // Compared as text, not as numbers: 7.json with id 7 passes, while 07.json with id 7 is
    // reported, since "07" is not "7".
    if (stem != std::to_string(level.id)) {
        return file.string() + ": member \"id\": is " + std::to_string(level.id) + " but the file is level " +
               stem;
    }
    return {};
}

// Empty when the file loads and plays as written; else the first problem.
std::string Check(const ObjectSerializer& serializer, const fs::path& file) {
    // A loader's exception becomes the returned text, so one bad file does not stop CheckFiles
    // from going on to the next.
    try {
        if (IsConfiguration(file)) {
            // The loaded value is dropped; the call is made only for the exception it throws when
            // the configuration does not load.
            FileUtils::LoadJsonFileAt<GameConfiguration>(serializer, file);
            return {};
        }
        const Level level = FileUtils::LoadJsonFileAt<Level>(serializer, file);
        // The id comes before the board, so a level with both kinds of problem shows the id
        // mismatch and LevelCheck is not run until that is settled.
        if (std::string problem = IdProblem(file, level); !problem.empty()) {
            return problem;
        }
        const std::vector<std::string> problems = LevelCheck::Problems(level);
        return problems.empty() ? std::string() : file.string() + ": " + problems.front();
    } catch (const std::exception& error) {
        return error.what();
    }
}

// Takes its arguments by value because an empty list is replaced by the game's own configuration
// and its Levels directory. Every file is checked even after a failure, and the status is 1 if at
// least one failed.
int CheckFiles(std::vector<std::string> arguments) {
    if (arguments.empty()) {
        const fs::path resources = Lumo::Paths::ResourcesPath();
        arguments = {(resources / (std::string(ConfigurationStem) + ".json")).string(),
                     (resources / "Levels").string()};
    }
    const std::vector<fs::path> files = CollectFiles(arguments);
    // Reached when the directories named hold no .json file. It counts as a failure, so a script
    // that points at the wrong directory does not get status 0.
    if (files.empty()) {
        std::cout << "no level files found\n";
        return 1;
    }
    const ObjectSerializer serializer;
    int failed = 0;
    for (const fs::path& file : files) {
        const std::string problem = Check(serializer, file);
        if (problem.empty()) {
            std::cout << file.string() << ": OK\n";
        } else {
            std::cout << problem << "\n";
            ++failed;
        }
    }
    if (failed > 0) {
        std::cout << failed << " of " << files.size() << " files failed\n";
        return 1;
    }
    return 0;
}

// Unlike check, this has no default list, so running it without arguments cannot rewrite the
// game's own levels. A file that fails is reported and counted, and the rest are still rewritten.
int FormatFiles(const std::vector<std::string>& arguments) {
    if (arguments.empty()) {
        return Help().UsageError("format needs at least one file");
    }
    const ObjectSerializer serializer;
    int failed = 0;
    for (const fs::path& file : CollectFiles(arguments)) {
        try {
            if (IsConfiguration(file)) {
                const auto configuration = FileUtils::LoadJsonFileAt<GameConfiguration>(serializer, file);
                FileUtils::SaveJsonFileAt(serializer, file, configuration);
            } else {
                // The load has to finish before the save starts: when it throws, the save is
                // skipped and the file on disk keeps its content. The configuration branch above
                // relies on the same order.
                const auto level = FileUtils::LoadJsonFileAt<Level>(serializer, file);
                FileUtils::SaveJsonFileAt(serializer, file, level);
            }
            std::cout << file.string() << ": formatted\n";
        } catch (const std::exception& error) {
            std::cout << error.what() << "\n";
            ++failed;
        }
    }
    return failed > 0 ? 1 : 0;
}

// What ParseMeasure fills and Measure reads. Options that are not given leave the defaults of
// EstimateSettings in place, and the files stay in command line order, which is what makes the
// first one A and the second B in diff.
struct MeasureArgs {
    std::vector<std::string> files;
    Fondant::Bot::EstimateSettings settings;
    bool progress = false;
};

// Parses the options estimate and diff share; a usage status when they are wrong.
std::optional<int> ParseMeasure(const std::vector<std::string>& arguments, MeasureArgs& args) {
    const auto& help = Help();
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        if (arg == "--progress") {
            args.progress = true;
            continue;
        }
        if (arg == "--runs" || arg == "--jobs" || arg == "--strategy" || arg == "--seed") {
            // This test must come before the increment below, which would otherwise read past the
            // end when the option is the last argument.
            if (i + 1 >= arguments.size()) {
                return help.MissingValue(arg);
            }
            // Advancing the loop's own index consumes the value, so it is not taken for a file on
            // the next pass. The value may begin with a dash: in "--seed -5" the -5 is read as the
            // seed and then refused by the range check.
            const std::string& value = arguments[++i];
            if (arg == "--strategy") {
                // The strategy is made only to learn whether the name is known; what is kept in
                // the settings is the name.
                if (!Fondant::Bot::Strategy::Make(value)) {
                    return help.BadValue(arg, value);
                }
                args.settings.strategy = value;
                continue;
            }
            char* end = nullptr;
            const long long number = std::strtoll(value.c_str(), &end, 10);
            // The bounds for runs and jobs also keep the casts to int below within range. A seed
            // may go up to 1000000000000, which does not fit 32 bits, so it is stored as uint64_t.
            const long long most = arg == "--seed" ? 1000000000000LL : arg == "--jobs" ? 1024 : 10000000;
            // strtoll stops at the first character it cannot use, so "12x" leaves end on the x and
            // is refused. An empty value needs its own test: it parses as 0 with end on the
            // terminator, which would pass for --seed, where 0 is allowed. A number too large for
            // long long is clamped to the largest one and so fails the upper bound.
            if (value.empty() || !end || *end != '\0' || number < (arg == "--seed" ? 0 : 1) || number > most) {
                return help.BadValue(arg, value);
            }
            if (arg == "--runs") {
                args.settings.runs = static_cast<int>(number);
            } else if (arg == "--jobs") {
                args.settings.jobs = static_cast<int>(number);
            } else {
                args.settings.firstSeed = static_cast<uint64_t>(number);
            }
            continue;
        }
        // A lone "-" does not count as an option; it goes on to the file list.
        if (arg.size() > 1 && arg.front() == '-') {
            return help.UnknownOption(arg);
        }
        args.files.push_back(arg);
    }
    return std::nullopt;
}

// Takes a share from 0 to 1, not a percentage: 0.534 becomes "53.4 %".
std::string Percent(double share) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %%", share * 100);
    return text;
}

// With a win rate of 0.6, an interval of 0.545 to 0.654 and 300 runs, the name "greedy" gives
// "greedy: 60.0 % [54.5 %, 65.4 %] over 300 runs".
std::string RateLine(const std::string& name, const Fondant::Bot::DifficultyEstimate& e) {
    return name + ": " + Percent(e.winRate) + " [" + Percent(e.interval.low) + ", " + Percent(e.interval.high) +
           "] over " + std::to_string(e.runs) + " runs";
}

// Runs both estimate and diff: parse, check the file count, load every level, and only then play,
// so a second file that does not load is found before time is spent on the first.
int Measure(const std::string& command, const std::vector<std::string>& arguments) {
    const auto& help = Help();
    MeasureArgs args;
    if (const auto status = ParseMeasure(arguments, args)) {
        return *status;
    }
    const size_t wanted = command == "estimate" ? 1 : 2;
    if (args.files.size() != wanted) {
        return help.UsageError(command == "estimate" ? "estimate needs one level file" : "diff needs two level files");
    }
    // For diff, status 1 already means a significant difference, so its failures use 3; estimate
    // has no such result and uses 1.
    const int failed = command == "estimate" ? 1 : 3;
    const ObjectSerializer serializer;
    std::vector<Level> levels;
    for (const std::string& file : args.files) {
        try {
            levels.push_back(FileUtils::LoadJsonFileAt<Level>(serializer, file));
        } catch (const std::exception& error) {
            std::cerr << error.what() << "\n";
            return failed;
        }
        // Problems here are only warnings and do not stop the measurement. They go to standard
        // error so that standard output carries nothing but the results.
        for (const std::string& problem : LevelCheck::Problems(levels.back())) {
            std::cerr << file << ": " << problem << " (measured anyway)\n";
        }
    }
    try {
        if (command == "estimate") {
            Fondant::Bot::Estimate::ProgressHandler onProgress;
            if (args.progress) {
                onProgress = [](const Fondant::Bot::DifficultyEstimate& e) {
                    // endl flushes each line, so a program reading through a pipe sees the
                    // progress as it happens and not when the buffer fills.
                    std::cout << e.JsonLine() << std::endl;
                };
            }
            const auto e = Fondant::Bot::Estimate::Run(levels[0], args.settings, onProgress);
            // With --progress the handler has the printing to itself, and the returned estimate is
            // not printed again here.
            if (!args.progress) {
                std::cout << e.JsonLine() << "\n";
            }
            return 0;
        }
        const Fondant::Editor::LevelDiff diff = Fondant::Editor::LevelDiff::Between(levels[0], levels[1]);
        std::cout << args.files[0] << " -> " << args.files[1] << "\n";
        if (diff.Empty()) {
            std::cout << "no member differs\n";
        }
        for (const auto* part : {&diff.cells, &diff.goals, &diff.limits, &diff.other}) {
            for (const std::string& line : *part) {
                std::cout << "  " << line << "\n";
            }
        }
        // Both levels are played with the same settings, so the strategy and the first seed are
        // equal and the level is what differs between the two estimates.
        const auto a = Fondant::Bot::Estimate::Run(levels[0], args.settings);
        const auto b = Fondant::Bot::Estimate::Run(levels[1], args.settings);
        // The test gets wins and runs rather than the two rates, because without --runs each
        // estimate may stop after a different number of runs.
        const auto test = Fondant::Bot::ProportionTest::Of(a.wins, a.runs, b.wins, b.runs);
        char change[96];
        // The difference is a share and is shown in percentage points with its sign: 0.052 prints
        // as "+5.2 points".
        std::snprintf(change, sizeof change, "%+.1f points (z = %.2f)", test.difference * 100, test.z);
        std::cout << "win rate (" << args.settings.strategy << ")\n  " << RateLine("A", a) << "\n  "
                  << RateLine("B", b) << "\n  change " << change << ": "
                  << (test.significant ? "significant at 95 %" : "not significant at 95 %") << "\n";
        return test.significant ? 1 : 0;
    } catch (const std::exception& error) {
        std::cerr << "fondant-levels: " << error.what() << "\n";
        return failed;
    }
}


// The numeric value of an option, or a usage status.
std::optional<int> NumberOption(const std::string& option, const std::string& value, long long least, long long most,
                                long long& number) {
    char* end = nullptr;
    number = std::strtoll(value.c_str(), &end, 10);
    // The same rules as in ParseMeasure, with the bounds passed in. The number has been written by
    // now even if it is refused, so callers must look at the returned status before using it.
    if (value.empty() || !end || *end != '\0' || number < least || number > most) {
        return Help().BadValue(option, value);
    }
    return std::nullopt;
}

// Turns a target rate into a level: parse the options, load the --like level if there is one, let
// LevelGenerator search with the bot as judge, then measure the level found once more and print
// it. Only the level goes to standard output; figures and errors go to standard error, so the
// output can be redirected straight into a file.
int Generate(const std::vector<std::string>& arguments) {
    const auto& help = Help();
    Fondant::Editor::GenerateSettings settings;
    Fondant::Bot::EstimateSettings estimate;
    estimate.runs = 300;
    // Optional, so that an option left out can be told from one that was given: a missing target
    // is an error, and a missing id falls back to other sources.
    std::optional<long long> target;
    std::optional<long long> id;
    std::string like;
    std::string out;
    bool json = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        if (arg == "--json") {
            json = true;
            continue;
        }
        const bool numeric = arg == "--target" || arg == "--seed" || arg == "--runs" || arg == "--jobs" ||
                             arg == "--id" || arg == "--max-tries";
        if (!numeric && arg != "--like" && arg != "--out") {
            if (arg.size() > 1 && arg.front() == '-') {
                return help.UnknownOption(arg);
            }
            return help.UsageError("generate takes no file; start from one with --like FILE");
        }
        if (i + 1 >= arguments.size()) {
            return help.MissingValue(arg);
        }
        const std::string& value = arguments[++i];
        if (arg == "--like") {
            like = value;
            continue;
        }
        if (arg == "--out") {
            out = value;
            continue;
        }
        long long number = 0;
        // Only the seed may be 0. The upper bounds are chosen per option, with the last one,
        // 1000000, left for --id; all but the seed's fit an int, which the casts below depend on.
        const long long least = arg == "--seed" ? 0 : 1;
        const long long most = arg == "--target"  ? 99
                               : arg == "--seed"  ? 1000000000000LL
                               : arg == "--jobs"  ? 1024
                               : arg == "--runs"  ? 100000
                               : arg == "--max-tries" ? 1000
                                                  : 1000000;
        if (const auto status = NumberOption(arg, value, least, most, number)) {
            return *status;
        }
        if (arg == "--target") {
            target = number;
        } else if (arg == "--seed") {
            // This seed goes to the generator, not to the bot. The estimate keeps its default
            // first seed, so every level tried is judged on the same series of runs, whatever
            // --seed says.
            settings.seed = static_cast<uint64_t>(number);
        } else if (arg == "--runs") {
            estimate.runs = static_cast<int>(number);
        } else if (arg == "--jobs") {
            estimate.jobs = static_cast<int>(number);
        } else if (arg == "--id") {
            id = number;
        } else {
            settings.maxTries = static_cast<int>(number);
        }
    }
    if (!target) {
        return help.UsageError("generate needs --target RATE (a percentage, 1 to 99)");
    }
    // The option is in percent while the generator and the judge work with shares from 0 to 1: 60
    // becomes 0.6.
    settings.target = static_cast<double>(*target) / 100;
    const ObjectSerializer serializer;
    std::optional<Level> start;
    if (!like.empty()) {
        try {
            start = FileUtils::LoadJsonFileAt<Level>(serializer, like);
        } catch (const std::exception& error) {
            std::cerr << error.what() << "\n";
            return 3;
        }
    }
    // --id wins, then the id of the --like level, then 1. With "--like 30.json --id 31" the result
    // is level 31; without --id it keeps the id stored in 30.json.
    const int levelId = static_cast<int>(id ? *id : start ? start->id : 1);
    const auto began = std::chrono::steady_clock::now();
    Fondant::Editor::GenerateResult result;
    try {
        result = Fondant::Editor::LevelGenerator::Run(
            settings,
            [&estimate](const Level& level) {
                const auto e = Fondant::Bot::Estimate::Run(level, estimate);
                // A rate from failed or missing runs cannot be compared with those of other levels
                // and would mislead the search. Throwing ends the whole search and leads to status
                // 3 below instead of scoring the level.
                if (e.failureCount > 0 || e.runs < estimate.runs) {
                    throw std::runtime_error("the bot met a broken board or could not play every run");
                }
                return Fondant::Editor::Verdict{e.winRate, e.wonScores};
            },
            start, levelId);
        // Without this, a search that played nothing would fall through to status 1, which stands
        // for levels that were played but came out too far from the target.
        if (result.tries == 0) {
            throw std::runtime_error("no level was played");
        }
    } catch (const std::exception& error) {
        std::cerr << "fondant-levels: " << error.what() << "\n";
        return 3;
    }
    // The closest level is in the result too, but it is not printed: standard output stays empty
    // and only the message is shown.
    if (!result.reached) {
        std::cerr << "fondant-levels: " << result.message << "\n";
        return 1;
    }
    // The thresholds came from the judged runs; the stars shown are those of the level as printed.
    Fondant::Bot::DifficultyEstimate e;
    try {
        e = Fondant::Bot::Estimate::Run(result.level, estimate);
    } catch (const std::exception& error) {
        std::cerr << "fondant-levels: " << error.what() << "\n";
        return 3;
    }
    // Covers the search and the final measurement, but not the writing of the level that follows.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const std::string text = serializer.Serialize(result.level);
    if (!out.empty()) {
        try {
            FileUtils::WriteTextFile(out, text);
        } catch (const std::exception& error) {
            std::cerr << error.what() << "\n";
            return 3;
        }
    } else {
        // Flushed so that the level is out before the figures are written to standard error.
        std::cout << text << std::flush;
    }
    if (json) {
        // The ordered variant keeps the members in the order JsonLine wrote them and puts the
        // three added below at the end; a plain json object would sort them by name.
        nlohmann::ordered_json line = nlohmann::ordered_json::parse(e.JsonLine());
        line["target"] = settings.target;
        line["tries"] = result.tries;
        // Rounded to milliseconds: 12.34567 becomes 12.346.
        line["seconds"] = std::round(seconds * 1000) / 1000;
        std::cerr << line.dump() << "\n";
    } else {
        char summary[256];
        std::snprintf(summary, sizeof summary, "target %lld %%, %d tries, %.1f s", *target, result.tries, seconds);
        std::cerr << RateLine("greedy", e) << " (" << summary << ")\n";
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const Fondant::App::ProgramHelp& help = Help();
    if (argc < 2) {
        return help.UsageError("a command is needed: check, format, estimate, diff or generate");
    }
    const std::string command = argv[1];
    // Asked before anything else is parsed, so a standard option in the command's place is
    // answered whatever follows it.
    if (const auto answered = help.AnswerStandardOption(command)) {
        return *answered;
    }
    const std::vector<std::string> arguments(argv + 2, argv + argc);
    // These commands and generate take options of their own, so they must be dispatched before the
    // loop below, which refuses every argument that starts with a dash.
    if (command == "estimate" || command == "diff") {
        return Measure(command, arguments);
    }
    if (command == "generate") {
        return Generate(arguments);
    }
    // Runs for check, format and unknown commands alike, so a stray option is reported before any
    // file is read or rewritten, and also before an unknown command name is.
    for (const std::string& argument : arguments) {
        // A file whose name starts with a dash is still reachable as ./-name.
        if (argument.size() > 1 && argument.front() == '-') {
            return help.UnknownOption(argument);
        }
    }
    if (command == "check") {
        return CheckFiles(arguments);
    }
    if (command == "format") {
        return FormatFiles(arguments);
    }
    // A dashed word in the command's place that was not answered above is reported as an option,
    // not as a command.
    if (!command.empty() && command.front() == '-') {
        return help.UnknownOption(command);
    }
    return help.UsageError("unknown command " + command);
}
