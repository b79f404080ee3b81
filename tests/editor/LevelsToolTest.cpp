// fondant-levels estimate, diff and generate, run as a designer runs them: one JSON line, an exit
// status that says whether two versions play differently, and a proposed level near its target.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "EditorModel.h"
#include "common/Level.h"
#include "common/LevelCheck.h"
#include "core/FileUtils.h"
#include "core/ObjectSerializer.h"
#include "engine/Paths.h"

namespace fs = std::filesystem;
using Fondant::Editor::EditorModel;
using Fondant::Game::Common::Level;
using Fondant::Game::Common::LevelCheck;

namespace {

// A status of -1 means that the tool did not start or did not exit by itself, for example because
// a signal ended it. Anything else is its own exit status.
struct Outcome {
    int status = -1;
    std::string out;
};

// `errors` says where standard error goes: away, or into the output with "2>&1".
Outcome RunTool(const std::string& arguments, const std::string& errors = "2>/dev/null") {
    Outcome outcome;
    // popen hands the line to a shell, which is what makes the redirection in errors work.
    FILE* pipe = ::popen((std::string(FONDANT_LEVELS_PROGRAM) + " " + arguments + " " + errors).c_str(), "r");
    if (!pipe) {
        return outcome;
    }
    char buffer[4096];
    // Reads to the end before closing, since a tool whose output is no longer read could block on
    // a full pipe or be ended by a signal. fread gives 0 at the end, which stops the loop.
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) {
        outcome.out.append(buffer, n);
    }
    const int status = ::pclose(pipe);
    // pclose returns a wait status and not the exit code, so the code has to be taken out of it,
    // and only if the tool exited normally.
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

// Gives each test a folder of its own for what the tool writes. The shipped level is only read,
// and changed versions of it go into the folder.
class LevelsToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("fondant-levels-tool-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        shipped = (Lumo::Paths::ResourcesPath() / "Levels" / "29.json").string();  // cherries and a melon in 32 moves
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
    std::string shipped;
};

}  // namespace

TEST_F(LevelsToolTest, EstimatePrintsOneLineWithTheFiguresADesignerReads) {
    const Outcome o = RunTool("estimate " + shipped + " --runs 24 --jobs 2");
    ASSERT_EQ(o.status, 0) << o.out;
    // Exactly one line break means that the whole output is the one JSON object, so it can be
    // parsed as it is.
    ASSERT_EQ(std::count(o.out.begin(), o.out.end(), '\n'), 1) << o.out;
    const auto line = nlohmann::json::parse(o.out);
    EXPECT_EQ(line["runs"], 24);
    for (const char* member : {"winRate", "low", "high", "best5MovesLeft", "best15MovesLeft", "stars"}) {
        EXPECT_TRUE(line.contains(member)) << member;
    }
    EXPECT_LE(line["low"].get<double>(), line["winRate"].get<double>());
    EXPECT_GE(line["high"].get<double>(), line["winRate"].get<double>());
    // A level that cannot be read gives 1, an argument the tool does not accept gives 2.
    EXPECT_EQ(RunTool("estimate " + (dir / "none.json").string()).status, 1);
    EXPECT_EQ(RunTool("estimate " + shipped + " --strategy clever").status, 2);
}

TEST_F(LevelsToolTest, DiffExitsOneOnlyWhenTheWinRateChangesSignificantly) {
    // The changed version is made with the editor's own model, so only the limit differs. Going
    // from 32 moves to 16 makes a difference that 200 runs can show.
    EditorModel fewer = EditorModel::Open(shipped);
    fewer.SetLimit(fewer.Current().limitType, 16);
    const fs::path b = dir / "29.json";
    ASSERT_TRUE(fewer.Save(b).saved);

    const Outcome changed = RunTool("diff " + shipped + " " + b.string() + " --runs 200 --jobs 4");
    EXPECT_EQ(changed.status, 1) << changed.out;
    EXPECT_NE(changed.out.find("limit: 32 Moves -> 16 Moves"), std::string::npos) << changed.out;
    EXPECT_NE(changed.out.find("significant at 95 %"), std::string::npos) << changed.out;
    // "not significant at 95 %" would contain the phrase looked for above, so its absence has to
    // be checked as well.
    EXPECT_EQ(changed.out.find("not significant"), std::string::npos) << changed.out;

    const Outcome same = RunTool("diff " + shipped + " " + shipped + " --runs 40 --jobs 4");
    EXPECT_EQ(same.status, 0) << same.out;
    EXPECT_NE(same.out.find("no member differs"), std::string::npos) << same.out;
    // Status 1 already means that the two play differently, so a file that cannot be read gets a
    // status of its own, 3.
    EXPECT_EQ(RunTool("diff " + shipped + " " + (dir / "none.json").string()).status, 3);
    EXPECT_EQ(RunTool("diff " + shipped).status, 2);
}

TEST_F(LevelsToolTest, GenerateProposesALevelTheGameLoadsNearItsTarget) {
    const fs::path out = dir / "31.json";
    const std::string command = "generate --target 70 --seed 3 --id 31 --runs 60 --jobs 4 --max-tries 12";
    Outcome o = RunTool(command + " --json");
    ASSERT_EQ(o.status, 0) << o.out;
    // The inner function writes what the tool printed to a file and returns its path, and it runs
    // before the load because it is an argument to it. So standard output alone has to be a
    // complete level.
    const Level level = Fondant::Core::FileUtils::LoadJsonFileAt<Level>(Fondant::Core::ObjectSerializer(), [&] {
        Fondant::Core::FileUtils::WriteTextFile(out, o.out);
        return out;
    }());
    EXPECT_EQ(level.id, 31);
    EXPECT_EQ(LevelCheck::Problems(level), std::vector<std::string>{});
    // The figures go to standard error; the same arguments give the same level.
    const Outcome rate = RunTool(command + " --json --out " + (dir / "again.json").string(), "2>&1");
    // With --out the level goes into the file, so the merged output holds nothing but the line of
    // figures and can be parsed whole.
    const auto line = nlohmann::json::parse(rate.out);
    EXPECT_NEAR(line["winRate"].get<double>(), 0.70, 0.05 + 1e-9);
    EXPECT_EQ(line["runs"], 60);
    EXPECT_LE(line["tries"].get<int>(), 12);
    // The file must match, byte for byte, what the first run printed to standard output.
    EXPECT_EQ(Fondant::Core::FileUtils::ReadTextFile(dir / "again.json"), o.out);

    // A missing target and one above 100 are both mistakes in the arguments and give 2, while a
    // --like level that cannot be read gives 3, as in diff.
    EXPECT_EQ(RunTool("generate --seed 3").status, 2);
    EXPECT_EQ(RunTool("generate --target 150").status, 2);
    EXPECT_EQ(RunTool("generate --target 50 --like " + (dir / "none.json").string()).status, 3);
    // A target the level cannot reach prints no level and says how close it came.
    const Outcome never =
        RunTool("generate --target 99 --like " + shipped + " --runs 20 --jobs 4 --max-tries 2", "2>&1");
    EXPECT_EQ(never.status, 1);
    EXPECT_NE(never.out.find("the closest was"), std::string::npos) << never.out;
    // Standard error is merged in here, so this rules out a level on either stream.
    EXPECT_EQ(never.out.find("\"tiles\""), std::string::npos) << never.out;
}
