// A new player's devices starting at the same moment on one server end in one account: the
// name is found or made in one step.
#include "ProcessFixture.h"
#include "host/ServerStore.h"

namespace E2e {
namespace {

using FirstStartsTest = ProcessTest;

TEST_F(FirstStartsTest, SimultaneousFirstStartsMakeOneAccount) {
    constexpr int Devices = 5;
    // Each trial uses a new player name, so every one is a first start although the server is the
    // same.
    for (int trial = 0; trial < 3; ++trial) {
        const std::string player = "twin-" + std::to_string(trial);
        std::vector<std::unique_ptr<GameProcess>> games;
        for (int d = 0; d < Devices; ++d) {
            games.push_back(StartGame(Device(player + "-" + std::to_string(d)), "", {}, player));
        }
        for (auto& game : games) {
            // Send does not wait for an answer, so all the games have their command before the
            // first reply is awaited.
            game->Send("wait-scene HomeScene");
        }
        for (auto& game : games) {
            EXPECT_EQ(game->Reply(), "ok wait-scene HomeScene") << Transcript(*game);
            EXPECT_EQ(game->Finish(), 0) << Transcript(*game);
        }
        // Opened once every game of this trial has finished, so the count is final.
        OstrelHost::ServerStore store(server);
        int named = 0;
        for (const auto& account : store.Accounts()) {
            // Counted by name, since accounts of earlier trials are in the same store.
            named += account.displayName == player ? 1 : 0;
        }
        EXPECT_EQ(named, 1) << "trial " << trial << ": accounts named " << player;
        const std::string account = Account(player);
        for (int d = 0; d < Devices; ++d) {
            const std::filesystem::path device = Device(player + "-" + std::to_string(d));
            // The path contains the account's folder, so a device that ended up on another account
            // has no file here.
            EXPECT_TRUE(std::filesystem::exists(ProgressFile(device, account)))
                << device << " is on another account";
            EXPECT_TRUE(Books(device, {}, player));
        }
    }
}

}  // namespace
}  // namespace E2e
