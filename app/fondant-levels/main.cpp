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

int Usage(std::ostream& out, int status) {
    out << "usage: fondant-levels check [FILES or DIRS]\n"
           "       fondant-levels format FILES\n"
           "  check   loads each level with the game's loader, looks for goals it cannot meet and\n"
           "          other design slips, and prints OK or the first problem;\n"
           "          a directory means every .json file in it; no argument means the game's own\n"
           "          levels and configuration. Exit status 1 when any file fails.\n"
           "  format  rewrites each file that loads in the layout the game writes.\n";
    return status;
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
        return Usage(std::cerr, 2);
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
    if (argc < 2) {
        return Usage(std::cerr, 2);
    }
    const std::string command = argv[1];
    const std::vector<std::string> arguments(argv + 2, argv + argc);
    if (command == "check") {
        return CheckFiles(arguments);
    }
    if (command == "format") {
        return FormatFiles(arguments);
    }
    if (command == "--help" || command == "-h" || command == "help") {
        return Usage(std::cout, 0);
    }
    return Usage(std::cerr, 2);
}
