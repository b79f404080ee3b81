// A damaged progress file never locks the player out: with no cloud copy, one press of Start over
// reaches the home screen and keeps the damaged file beside the fresh one; with a cloud copy it
// comes back by itself; a path that is a folder is named, and Retry works once it is moved.
#include <chrono>
#include <fstream>
#include <sstream>

#include "ProcessFixture.h"
#include "host/ServerStore.h"

namespace E2e {
namespace {

class DamagedFileTest : public ProcessTest {
protected:
    // An account the server knows and the device has never opened: nothing of it in the cloud.
    std::string NewAccount() {
        // The store lives only for this call, so it is closed again before the test starts a game.
        OstrelHost::ServerStore store(server);
        const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
        return store.CreateAccount(Player, now).id;
    }
    // Binary mode keeps the bytes as they are, so a kept file can be compared exactly with what
    // was written.
    static std::string Read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(DamagedFileTest, WithNoCloudCopyStartOverReachesHomeWithOnePressAndKeepsTheFile) {
    const std::filesystem::path device = Device("device");
    const std::string account = NewAccount();
    const std::filesystem::path file = ProgressFile(device, account);
    // The device has not run yet, so the account's folder has to be made by hand.
    std::filesystem::create_directories(file.parent_path());
    // JSON that breaks off before a value, with its braces still open: no parser can accept it.
    const std::string garbage = "{\"version\":1,\"values\":{\"num_coins\":";
    std::ofstream(file) << garbage;

    auto game = StartGame(device);
    ASSERT_EQ(game->Run("wait-text damaged"), "ok wait-text damaged") << Transcript(*game);
    ASSERT_EQ(game->Run("press Start over"), "ok press Start over") << Transcript(*game);
    ASSERT_EQ(game->Run("wait-scene HomeScene 10"), "ok wait-scene HomeScene 10") << Transcript(*game);
    // What a new account begins with, and also the default startCoins of Expected.
    EXPECT_EQ(game->Print("coins"), 500);
    EXPECT_EQ(game->Finish(), 0) << Transcript(*game);

    int kept = 0;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
        // Only the start of the name is fixed; the rest is read from the folder and then looked
        // for in the log.
        if (entry.path().filename().string().rfind("progress.json.damaged-", 0) == 0) {
            ++kept;
            EXPECT_EQ(Read(entry.path()), garbage);
            EXPECT_NE(game->Errors().find(entry.path().filename().string()), std::string::npos)
                << "the log names " << entry.path().filename() << Transcript(*game);
        }
    }
    // The checks in the loop pass when no file matches, so the count is what proves that a copy
    // was kept, and just one.
    EXPECT_EQ(kept, 1);
    EXPECT_TRUE(Books(device));
}

TEST_F(DamagedFileTest, WithACloudCopyTheProgressComesBackByItself) {
    const std::filesystem::path device = Device("device");
    auto first = StartGame(device);
    ASSERT_EQ(first->Run("wait-scene HomeScene"), "ok wait-scene HomeScene") << Transcript(*first);
    // The purchase lifts the balance above a new account's 500, so that a restored progress can be
    // told from a fresh one.
    ASSERT_EQ(first->Run("press Coin shop"), "ok press Coin shop");
    ASSERT_EQ(first->Run("press $0.99"), "ok press $0.99");
    ASSERT_EQ(first->Run("wait-text Payment successful"), "ok wait-text Payment successful")
        << Transcript(*first);
    // The game must have ended before its file is overwritten, or it could still write its own
    // progress over the damage.
    ASSERT_EQ(first->Finish(), 0) << Transcript(*first);

    std::ofstream(ProgressFile(device, Account()), std::ios::trunc) << "not progress";
    auto game = StartGame(device);
    ASSERT_EQ(game->Run("wait-scene HomeScene"), "ok wait-scene HomeScene") << Transcript(*game);
    // 600 and not 500: the bought coins came back, and no button was pressed to get them.
    EXPECT_EQ(game->Print("coins"), 600);
    EXPECT_EQ(game->Finish(), 0) << Transcript(*game);
    EXPECT_TRUE(Books(device));
}

TEST_F(DamagedFileTest, AFolderInThePlaceOfTheFileIsNamedAndRetryWorksOnceItIsMoved) {
    const std::filesystem::path device = Device("device");
    const std::string account = NewAccount();
    const std::filesystem::path file = ProgressFile(device, account);
    // Makes progress.json itself a folder, and one that is not empty, so a plain remove of it
    // fails.
    std::filesystem::create_directories(file / "stray");

    auto game = StartGame(device);
    ASSERT_EQ(game->Run("wait-text is a folder"), "ok wait-text is a folder") << Transcript(*game);
    // Run returns only the status line; the texts are looked for in the transcript, which holds
    // all of the output.
    ASSERT_EQ(game->Run("print texts").rfind("ok texts", 0), 0u);
    EXPECT_NE(game->Transcript().find(file.string()), std::string::npos)
        << "the screen names the path" << Transcript(*game);
    // Removed while the game is running: Retry has to look at the path again within the same
    // process.
    std::filesystem::remove_all(file);
    ASSERT_EQ(game->Run("press Retry"), "ok press Retry") << Transcript(*game);
    ASSERT_EQ(game->Run("wait-scene HomeScene"), "ok wait-scene HomeScene") << Transcript(*game);
    EXPECT_EQ(game->Finish(), 0) << Transcript(*game);
    EXPECT_TRUE(Books(device));
}

}  // namespace
}  // namespace E2e
