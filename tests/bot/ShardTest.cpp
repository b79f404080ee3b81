// A sweep cut into shards and merged again says what the whole sweep says; merging refuses
// lines that cannot make one sweep; the progress line stays off pipes and files.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Progress.h"
#include "Shard.h"

using namespace Fondant::Bot;

namespace {

// Status -1 stands for a command that did not exit by itself; a real exit status lies between 0
// and 255, so the two cannot be confused.
struct Ran {
    int status = -1;
    std::string out;
    std::string err;
};

// A file that cannot be opened reads as empty text, with no error raised.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class BotProgram : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time apart, and the test name
        // does so for tests within one process.
        dir = std::filesystem::temp_directory_path() /
              ("fondant-shard-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // The real program, as a batch job would start it; standard error goes to a file, so it is
    // not a terminal.
    Ran Run(const std::string& args, const std::string& outName = "out") const {
        // Both file names come from outName: a second run under the same name overwrites the first
        // one's files, while shard outputs that a merge reads later need names of their own.
        const auto out = dir / outName;
        const auto err = dir / (outName + ".err");
        // The shell splits this line, so one args string can carry many arguments, and no single
        // argument may hold a space or a character special to the shell.
        const std::string command =
            std::string(FONDANT_BOT_PROGRAM) + " " + args + " >" + out.string() + " 2>" + err.string();
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out), ReadFile(err)};
    }

    std::filesystem::path dir;
};

// The newline that ends the text adds no empty line: "a\nb\n" gives 2 lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

}  // namespace

TEST_F(BotProgram, MergedShardsPrintWhatTheWholeSweepPrints) {
    // A moves level and a timed one, 3 runs each: 6 runs, so 4 shards cut levels in the middle
    // and 8 shards leave some with nothing to play.
    const std::string sweep = "--levels 1,5 --runs 3 --seed 11 --jobs 2";
    const Ran whole = Run(sweep + " --table " + (dir / "whole.md").string(), "whole");
    ASSERT_EQ(whole.status, 0) << whole.err;
    // One line per level, whatever the number of runs.
    ASSERT_EQ(Lines(whole.out).size(), 2u) << whole.out;
    EXPECT_EQ(whole.err, "") << "no progress line when standard error is not a terminal";

    for (const int count : {2, 4, 8}) {
        std::string files;
        for (int k = 1; k <= count; ++k) {
            const std::string name = "shard-" + std::to_string(k) + "-of-" + std::to_string(count);
            const Ran shard =
                Run(sweep + " --shard " + std::to_string(k) + "/" + std::to_string(count), name);
            // A shard with no runs must succeed too, and its file goes to the merge like the
            // others.
            ASSERT_EQ(shard.status, 0) << shard.err;
            files += " " + (dir / name).string();
        }
        // The files text starts with a space, which parts it from the table's path.
        const Ran merged = Run("merge --table " + (dir / "merged.md").string() + files, "merged");
        ASSERT_EQ(merged.status, 0) << merged.err;
        EXPECT_EQ(merged.out, whole.out) << count << " shards";
        EXPECT_EQ(ReadFile(dir / "merged.md"), ReadFile(dir / "whole.md")) << count << " shards";
    }
}

TEST_F(BotProgram, MergeRefusesLinesThatAreNotOneSweep) {
    const std::string sweep = "--levels 1-2 --runs 2 --jobs 1";
    ASSERT_EQ(Run(sweep + " --shard 1/3", "s1").status, 0);
    ASSERT_EQ(Run(sweep + " --shard 2/3", "s2").status, 0);
    ASSERT_EQ(Run(sweep + " --shard 3/3", "s3").status, 0);
    ASSERT_EQ(Run("--levels 1-2 --runs 2 --jobs 1 --strategy random --shard 3/3", "r3").status, 0);
    // Two shards that split at the level boundary: each holds whole levels.
    ASSERT_EQ(Run(sweep + " --shard 1/2", "h1").status, 0);
    ASSERT_EQ(Run(sweep, "whole").status, 0);
    std::ofstream(dir / "torn") << ReadFile(dir / "s1").substr(0, 40) << "\n";
    const std::string s1 = (dir / "s1").string();
    const std::string s2 = (dir / "s2").string();
    const std::string s3 = (dir / "s3").string();
    // The files are written as merge takes them on its command line; the error is a piece of what
    // it must print on standard error.
    struct Case {
        std::string files;
        std::string error;
    };
    // 2 levels of 2 runs make the 4 runs named in the fifth message. The third case needs the
    // shard number to be noticed: h1 holds a whole level, so no level in it looks incomplete.
    const std::vector<Case> cases = {
        {s1 + " " + s1 + " " + s2 + " " + s3, "twice"},
        {s1 + " " + s3, "is a shard missing?"},
        {(dir / "h1").string(), "no lines of shard 2/2"},
        {(dir / "whole").string() + " " + s2, "a line of a whole sweep among lines of shards"},
        {s1 + " " + (dir / "h1").string(), "in 2 shards among lines of one of 4 runs in 3 shards"},
        {s1 + " " + s2 + " " + (dir / "r3").string(), "other settings"},
        {(dir / "torn").string() + " " + s2, "torn:1: not a line of fondant-bot"},
        {(dir / "absent").string(), "cannot read"},
    };
    // All cases share one table path and nothing clears it between them, so a table written by one
    // case fails those after it as well.
    for (const Case& c : cases) {
        const Ran merged = Run("merge --table " + (dir / "table.md").string() + " " + c.files, "merged");
        EXPECT_EQ(merged.status, 1) << c.files;
        EXPECT_NE(merged.err.find(c.error), std::string::npos) << merged.err;
        EXPECT_EQ(merged.out, "") << "nothing half-merged is printed";
        EXPECT_FALSE(std::filesystem::exists(dir / "table.md")) << "no table from a failed merge";
    }
}

TEST(BotShard, ParsesOnlyAShareThatExists) {
    // A share k/n is valid for 1 <= k <= n, with both numbers present and nothing before or after
    // them.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"1/1", true}, {"3/8", true}, {"8/8", true}, {"0/3", false}, {"4/3", false},  {"1/0", false},
        {"3", false},  {"/3", false}, {"1/", false}, {"a/b", false}, {"1/3x", false}, {"-1/3", false},
    };
    for (const auto& [text, valid] : cases) {
        Shard shard;
        EXPECT_EQ(Shard::Parse(text, shard), valid) << text;
    }
}

// Range gives a half-open share: each one must begin where the last ended, which rules out gaps
// and overlaps, and the last must end at the total. With 7 runs in 16 shards the bound is 7/16 + 1
// = 1, so a share holds one run or none.
TEST(BotShard, SharesCoverTheSweepOnceInOrder) {
    for (const size_t total : {0u, 1u, 7u, 6000u}) {
        for (const int count : {1, 2, 3, 16}) {
            size_t next = 0;
            for (int k = 1; k <= count; ++k) {
                const auto [first, end] = Shard{k, count}.Range(total);
                EXPECT_EQ(first, next) << k << "/" << count << " of " << total;
                EXPECT_LE(end - first, total / static_cast<size_t>(count) + 1) << "shares are even";
                next = end;
            }
            EXPECT_EQ(next, total);
        }
    }
}

TEST(BotProgress, SaysHowFarAndHowLong) {
    // With no run done there is no rate to work out a remaining time from.
    EXPECT_EQ(Progress::Text(0, 30, 0, 6000, 0), "levels 0/30 · runs 0/6000 · starting");
    // 600 runs in 10 seconds are 60 a second; the 5400 left take 90 seconds, written 1:30.
    EXPECT_EQ(Progress::Text(3, 30, 600, 6000, 10), "levels 3/30 · runs 600/6000 · 60.0 runs/s · 1:30 left");
    // From an hour up the hours get a field of their own: 9999 runs left at 1 a second are 2 h 46
    // min 39 s.
    EXPECT_EQ(Progress::Text(1, 2, 1, 10000, 1), "levels 1/2 · runs 1/10000 · 1.0 runs/s · 2:46:39 left");
    EXPECT_EQ(Progress::Text(2, 2, 10, 10, 4), "levels 2/2 · runs 10/10 · 2.5 runs/s · 0:00 left");
}
