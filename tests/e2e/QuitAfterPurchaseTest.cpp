// Quitting right after a purchase: before the game ends the host finishes the grant and the cloud
// gets the last copy, so the refund window passing before the next start refunds nothing.
#include "ProcessFixture.h"
#include "host/ServerStore.h"

namespace E2e {
namespace {

constexpr const char* RefundAtOnce = R"({"refundWindowMs":1})";

class QuitAfterPurchaseTest : public ProcessTest {
protected:
    // Starts `player` on its own device and buys the first pack; the game is left on the toast.
    std::unique_ptr<GameProcess> Buy(const std::filesystem::path& device, const std::string& player) {
        auto game = StartGame(device, "", {}, player);
        for (const char* line :
             {"wait-scene HomeScene", "press Coin shop", "press $0.99", "wait-text Payment successful"}) {
            EXPECT_EQ(game->Run(line), std::string("ok ") + line) << Transcript(*game);
        }
        return game;
    }
};

TEST_F(QuitAfterPurchaseTest, QuittingFramesAfterTheToastFinishesTheGrantAndUploadsIt) {
    for (const int frames : {0, 1, 3, 10}) {
        const std::string player = "quitter-" + std::to_string(frames);
        const std::filesystem::path device = Device(player);
        auto game = Buy(device, player);
        ASSERT_EQ(game->Run("frames " + std::to_string(frames)), "ok frames " + std::to_string(frames));
        ASSERT_EQ(game->Run("quit"), "ok quit");
        ASSERT_EQ(game->Finish(10), 0) << Transcript(*game);

        // What the server holds once the game has ended, before anything starts again.
        {
            OstrelHost::ServerStore store(server);
            const std::string account = Account(player);
            std::vector<OstrelHost::ServerStore::Grant> grants;
            for (const auto& grant : store.Grants()) {
                if (grant.accountId == account) {
                    grants.push_back(grant);
                }
            }
            ASSERT_EQ(grants.size(), 1u);
            EXPECT_EQ(grants[0].state, "finished")
                << "quit " << frames << " frames after the toast" << Transcript(*game);
            const auto cloud = store.LatestSnapshot(account);
            ASSERT_TRUE(cloud) << "quit " << frames << " frames after the toast: no cloud copy";
            EXPECT_NE(cloud->snapshot.find(grants[0].transactionKey), std::string::npos)
                << "quit " << frames << " frames after the toast: the cloud copy lacks the purchase";
        }
        Settle(device, RefundAtOnce, player);
        EXPECT_TRUE(Books(device, {}, player)) << "quit " << frames << " frames after the toast";
    }
}

}  // namespace
}  // namespace E2e
