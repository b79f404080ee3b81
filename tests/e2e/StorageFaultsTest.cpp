// The server's database and the device's disk failing under a real game: each purchase gets one
// answer the player reads, the next one works, and the books agree afterwards.
#include <chrono>
#include <thread>

#include "ProcessFixture.h"
#include "host/ServerStore.h"
#include "host/Sqlite.h"

namespace E2e {
namespace {

class StorageFaultsTest : public ProcessTest {
protected:
    void Expect(GameProcess& game, const std::string& line) {
        ASSERT_EQ(game.Run(line), "ok " + line) << Transcript(game);
    }
};

// Another program holds the server's write lock while the player buys: the purchase is refused
// once the lock wait runs out, with a message, and the next one goes through.
TEST_F(StorageFaultsTest, APurchaseBehindALockedServerIsRefusedAndTheNextOneWorks) {
    const std::filesystem::path device = Device("locked");
    auto game = StartGame(device);
    Expect(*game, "wait-scene HomeScene");
    Expect(*game, "press Coin shop");
    {
        OstrelHost::SqliteDatabase other(server / OstrelHost::ServerStore::DatabaseFileName, false);
        other.Execute("BEGIN IMMEDIATE");
        Expect(*game, "press $0.99");
        // One answer reaches the player: the host's refusal ("Payment Error"), or the game's own
        // deadline ("The payment service did not answer...") when headless frames outrun the
        // lock wait. Either frees the shop.
        Expect(*game, "wait-text payment");
        // The lock is held until the host has given up on it, so this purchase is over for the
        // server too.
        for (int i = 0; i < 300 && game->Errors().find("purchase start failed") == std::string::npos; ++i) {
            Expect(*game, "frames 2");
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_NE(game->Errors().find("purchase start failed: storage error"), std::string::npos)
            << Transcript(*game);
        EXPECT_NE(game->Errors().find("server.db: database is locked"), std::string::npos);
        other.Execute("ROLLBACK");
    }
    EXPECT_EQ(game->Print("coins"), 500);
    Expect(*game, "press $0.99");
    Expect(*game, "wait-text Payment successful");
    EXPECT_GT(game->Print("coins"), 500);
    ASSERT_EQ(game->Finish(), 0) << Transcript(*game);
    Settle(device);
    EXPECT_TRUE(Books(device));
}

// The disk fills between the order record and the delivery: the player is told the coins could
// not be saved and come again; they do, once, at the next start.
TEST_F(StorageFaultsTest, CoinsThatCannotBeSavedArriveOnceAtTheNextStart) {
    const std::filesystem::path device = Device("full");
    // Time to fill the disk after the order record, before the server's answer.
    auto game = StartGame(device, R"({"latencyMs":{"min":400,"max":400}})");
    Expect(*game, "wait-scene HomeScene");
    Expect(*game, "press Coin shop");
    Expect(*game, "press $0.99");
    Expect(*game, "disk full");
    Expect(*game, "wait-text coins could not be saved: the disk is full");
    EXPECT_EQ(game->Print("coins"), 500);
    Expect(*game, "disk ok");
    ASSERT_EQ(game->Finish(), 0) << Transcript(*game);
    EXPECT_NE(game->Errors().find("progress.json"), std::string::npos) << "the log names the file";

    auto again = StartGame(device);
    Expect(*again, "wait-scene HomeScene");
    Expect(*again, "wait-text from an earlier purchase");
    EXPECT_GT(again->Print("coins"), 500);
    ASSERT_EQ(again->Finish(), 0) << Transcript(*again);
    EXPECT_TRUE(Books(device));
}

}  // namespace
}  // namespace E2e
