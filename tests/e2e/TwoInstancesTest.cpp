// One game per player's data directory: a second game on it refuses at once with its message and
// touches nothing, the first one's purchases all count, and a killed game never blocks the next.
#include <fstream>
#include <sstream>

#include "ProcessFixture.h"

namespace E2e {
namespace {

using TwoInstancesTest = ProcessTest;

// Every file under a directory with its size, time and content.
std::map<std::string, std::string> Files(const std::filesystem::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            files[entry.path().lexically_relative(dir).string()] =
                std::to_string(entry.last_write_time().time_since_epoch().count()) + " " + text.str();
        }
    }
    return files;
}

TEST_F(TwoInstancesTest, TheSecondGameOnADataDirectoryRefusesAndTouchesNothing) {
    const std::filesystem::path device = Device("device");
    auto first = StartGame(device);
    ASSERT_EQ(first->Run("wait-scene HomeScene"), "ok wait-scene HomeScene") << Transcript(*first);
    ASSERT_EQ(first->Run("press Coin shop"), "ok press Coin shop");
    // Frozen, the first game still holds the directory but writes nothing of its own meanwhile.
    first->Stop(true);
    const auto before = Files(device);

    auto second = StartGame(device);
    second->Send("wait-scene HomeScene");
    second->Send("press Coin shop");
    second->Send("press $0.99");
    EXPECT_EQ(second->WaitExit(10), 1) << Transcript(*second);
    EXPECT_NE(second->Errors().find("Fondant is already running for this player."), std::string::npos)
        << Transcript(*second);
    EXPECT_EQ(second->Transcript().find("ok"), std::string::npos) << Transcript(*second);
    EXPECT_EQ(Files(device), before);
    first->Stop(false);

    // The first one goes on as if alone.
    for (const char* pack : {"press $0.99", "press $4.99"}) {
        ASSERT_EQ(first->Run(pack), std::string("ok ") + pack) << Transcript(*first);
        ASSERT_EQ(first->Run("wait-text Payment successful"), "ok wait-text Payment successful")
            << Transcript(*first);
        ASSERT_EQ(first->Run("frames 150"), "ok frames 150");  // the toasts go
    }
    EXPECT_EQ(first->Print("coins"), 500 + 100 + 550);
    EXPECT_EQ(first->Finish(), 0) << Transcript(*first);
    Settle(device);
    EXPECT_TRUE(Books(device));
}

TEST_F(TwoInstancesTest, AKilledGameLeavesNoLockBehind) {
    const std::filesystem::path device = Device("device");
    auto killed = StartGame(device);
    ASSERT_EQ(killed->Run("wait-scene HomeScene"), "ok wait-scene HomeScene") << Transcript(*killed);
    killed->Kill();
    Settle(device);
    EXPECT_TRUE(Books(device));
}

}  // namespace
}  // namespace E2e
