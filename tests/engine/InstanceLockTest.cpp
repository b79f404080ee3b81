// One program per data directory, across real processes: the lock is the kernel's, so a child
// that holds it blocks this process, and the child's death (even kill -9) frees it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/InstanceLock.h"

namespace {

class InstanceLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("fondant-lock-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // A child that takes the lock, says so through a pipe and then waits to be killed.
    pid_t HoldInChild() {
        int ready[2];
        EXPECT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(ready[0]);
            Lumo::InstanceLock lock;
            std::string problem;
            const char answer =
                lock.Acquire(dir, problem) == Lumo::InstanceLock::Result::Acquired ? 'y' : 'n';
            (void)!::write(ready[1], &answer, 1);
            for (;;) {
                ::pause();
            }
        }
        ::close(ready[1]);
        char answer = 0;
        EXPECT_EQ(::read(ready[0], &answer, 1), 1);
        ::close(ready[0]);
        EXPECT_EQ(answer, 'y');
        return child;
    }

    static void Kill(pid_t child, int signal) {
        ::kill(child, signal);
        int status = 0;
        ::waitpid(child, &status, 0);
    }

    std::filesystem::path dir;
};

TEST_F(InstanceLockTest, SecondProcessIsRefusedUntilTheFirstDiesEvenByKill9) {
    for (const int signal : {SIGKILL, SIGTERM}) {
        const pid_t child = HoldInChild();
        Lumo::InstanceLock second;
        std::string problem;
        EXPECT_EQ(second.Acquire(dir, problem), Lumo::InstanceLock::Result::Busy);
        EXPECT_FALSE(second.Held());

        Kill(child, signal);
        EXPECT_EQ(second.Acquire(dir, problem), Lumo::InstanceLock::Result::Acquired) << problem;
        EXPECT_TRUE(second.Held());
    }
}

TEST_F(InstanceLockTest, MakesAMissingDirectoryPrivateAndNamesAnUnusablePath) {
    {
        Lumo::InstanceLock lock;
        std::string problem;
        ASSERT_EQ(lock.Acquire(dir / "device", problem), Lumo::InstanceLock::Result::Acquired) << problem;
        const auto perms = std::filesystem::status(dir / "device").permissions();
        EXPECT_EQ(perms & std::filesystem::perms::all, std::filesystem::perms::owner_all);
    }
    // Released with the object: the same process takes it again.
    Lumo::InstanceLock again;
    std::string problem;
    EXPECT_EQ(again.Acquire(dir / "device", problem), Lumo::InstanceLock::Result::Acquired);

    std::filesystem::create_directories(dir);
    { std::ofstream(dir / "file") << "x"; }
    Lumo::InstanceLock blocked;
    EXPECT_EQ(blocked.Acquire(dir / "file", problem), Lumo::InstanceLock::Result::Failed);
    EXPECT_NE(problem.find((dir / "file").string()), std::string::npos) << problem;
}

}  // namespace
