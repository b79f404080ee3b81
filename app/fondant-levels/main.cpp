// fondant-levels: checks level files with the game's own loader, and rewrites them in the
// layout the game writes.
#include <algorithm>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "ProgramHelp.h"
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

constexpr const char* ConfigurationStem = "game_configuration";

const Fondant::App::ProgramHelp& Help() {
    static const Fondant::App::ProgramHelp help{
        .name = "fondant-levels",
        .manSection = 1,
        .summary = "check Fondant level files and lay them out the way the game writes them",
        .synopsis = {"check [FILE|DIR]...", "format FILE|DIR..."},
        .description =
            {"check loads each level with the game's own loader and prints OK or the first problem of "
             "each file. Besides what stops the game from loading a level, it reports what would spoil "
             "it: a goal the board cannot meet, star thresholds out of order, no moves, a fixed candy "
             "that may start the level in a line. A directory means every .json file in it; with no "
             "argument it checks the game's own levels and configuration.",
             "format rewrites each file that loads in the layout the game writes; a file that does not "
             "load is left as it is and its problem printed."},
        .options = {},
        .sections = {},
        .examples = {{"fondant-levels check", "checks the game's own levels and configuration"},
                     {"fondant-levels check my-levels 7.json",
                      "checks every level in my-levels, then 7.json"},
                     {"fondant-levels format 7.json", "rewrites 7.json in the game's layout"}},
        .exitCodes = {{"0", "every file loaded (and, for check, plays as written)"},
                      {"1", "at least one file failed; its problem is printed"},
                      {"2", "an unknown command or option"}},
    };
    return help;
}

// Numbered level files sort by number (2 before 10), anything else after them by name.
bool LevelOrder(const fs::path& a, const fs::path& b) {
    const std::string sa = a.stem().string();
    const std::string sb = b.stem().string();
    const bool na = !sa.empty() && std::all_of(sa.begin(), sa.end(), ::isdigit);
    const bool nb = !sb.empty() && std::all_of(sb.begin(), sb.end(), ::isdigit);
    if (na != nb) {
        return na;
    }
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
        std::error_code ec;
        if (fs::is_directory(path, ec)) {
            std::vector<fs::path> found;
            for (const auto& entry : fs::directory_iterator(path, ec)) {
                if (entry.is_regular_file() && entry.path().extension() == ".json") {
                    found.push_back(entry.path());
                }
            }
            std::sort(found.begin(), found.end(), LevelOrder);
            files.insert(files.end(), found.begin(), found.end());
        } else {
            files.push_back(path);
        }
    }
    return files;
}

bool IsConfiguration(const fs::path& file) {
    return file.stem() == ConfigurationStem;
}

// The game opens level N from "Levels/N" and keeps its stars under the level's id, so the
// two must agree.
std::string IdProblem(const fs::path& file, const Level& level) {
    const std::string stem = file.stem().string();
    if (stem.empty() || !std::all_of(stem.begin(), stem.end(), ::isdigit)) {
        return {};
    }
    if (stem != std::to_string(level.id)) {
        return file.string() + ": member \"id\": is " + std::to_string(level.id) + " but the file is level " +
               stem;
    }
    return {};
}

// Empty when the file loads and plays as written; else the first problem.
std::string Check(const ObjectSerializer& serializer, const fs::path& file) {
    try {
        if (IsConfiguration(file)) {
            FileUtils::LoadJsonFileAt<GameConfiguration>(serializer, file);
            return {};
        }
        const Level level = FileUtils::LoadJsonFileAt<Level>(serializer, file);
        if (std::string problem = IdProblem(file, level); !problem.empty()) {
            return problem;
        }
        const std::vector<std::string> problems = LevelCheck::Problems(level);
        return problems.empty() ? std::string() : file.string() + ": " + problems.front();
    } catch (const std::exception& error) {
        return error.what();
    }
}

int CheckFiles(std::vector<std::string> arguments) {
    if (arguments.empty()) {
        const fs::path resources = Lumo::Paths::ResourcesPath();
        arguments = {(resources / (std::string(ConfigurationStem) + ".json")).string(),
                     (resources / "Levels").string()};
    }
    const std::vector<fs::path> files = CollectFiles(arguments);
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

}  // namespace

int main(int argc, char** argv) {
    const Fondant::App::ProgramHelp& help = Help();
    if (argc < 2) {
        return help.UsageError("a command is needed: check or format");
    }
    const std::string command = argv[1];
    if (const auto answered = help.AnswerStandardOption(command)) {
        return *answered;
    }
    const std::vector<std::string> arguments(argv + 2, argv + argc);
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
    if (!command.empty() && command.front() == '-') {
        return help.UnknownOption(command);
    }
    return help.UsageError("unknown command " + command);
}
