// Several real programs on one server at the same moment.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "HostFixture.h"

namespace {

// Starts every command at once (each child waits at a closed gate, then runs), waits for all of
// them and returns their exit statuses; output goes to /dev/null.
std::vector<int> RunAtOnce(const std::vector<std::vector<std::string>>& commands) {
    int gate[2];
    EXPECT_EQ(pipe(gate), 0);
    std::vector<pid_t> children;
    for (const auto& command : commands) {
        const pid_t child = fork();
        if (child == 0) {
            close(gate[1]);
            char byte;
            (void)!read(gate[0], &byte, 1);  // returns when the parent closes the gate
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, 1);
            dup2(quiet, 2);
            std::vector<char*> argv;
            for (const std::string& arg : command) {
                argv.push_back(const_cast<char*>(arg.c_str()));
            }
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        children.push_back(child);
    }
    close(gate[0]);
    close(gate[1]);
    std::vector<int> statuses;
    for (const pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        statuses.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }
    return statuses;
}

}  // namespace

// The schema version is read inside the migration's write transaction, and a fresh file's switch
// to WAL waits its turn: one program migrates, the others find its schema.
TEST(ProcessTest, ProgramsOpeningAFreshServerAtOnceAllSucceed) {
    for (int trial = 0; trial < 10; ++trial) {
        TempDir dir;
        const std::vector<std::string> command = {FONDANT_SERVER_TOOL, "--server-dir", dir.path.string(),
                                                  "accounts"};
        const std::vector<int> statuses = RunAtOnce(std::vector(8, command));
        EXPECT_EQ(statuses, std::vector<int>(8, 0)) << "trial " << trial;
        OstrelHost::ServerStore store(dir.path);
        EXPECT_TRUE(store.Accounts().empty());
        EXPECT_EQ(store.CurrentCatalog().revision, 1) << "migrated once";
    }
}

// Devices of a new player starting at the same moment end in one account.
TEST(ProcessTest, SimultaneousFirstStartsOfOnePlayerShareOneAccount) {
    setenv(OstrelHost::LocalHostBridge::AcceptTermsVariable, "2026-01", 1);
    for (int trial = 0; trial < 3; ++trial) {
        TempDir dir;
        std::vector<std::vector<std::string>> commands;
        for (int device = 0; device < 6; ++device) {
            commands.push_back({FONDANT_GAME, "--headless", "--frames", "60", "--player", "Newcomer",
                                "--data-dir", (dir.path / ("device" + std::to_string(device))).string(),
                                "--server-dir", (dir.path / "server").string()});
        }
        const std::vector<int> statuses = RunAtOnce(commands);
        EXPECT_EQ(statuses, std::vector<int>(6, 0)) << "trial " << trial;
        OstrelHost::ServerStore store(dir.path / "server");
        const auto accounts = store.Accounts();
        ASSERT_EQ(accounts.size(), 1u) << "trial " << trial;
        EXPECT_EQ(accounts[0].displayName, "Newcomer");
    }
    unsetenv(OstrelHost::LocalHostBridge::AcceptTermsVariable);
}
