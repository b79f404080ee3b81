// The refund window never takes back coins a device credited: a purchase counted on the device,
// then killed before its finish or any upload reached the server, is finished at the next start
// even though the window has long passed.
#include "ProcessFixture.h"
#include "host/ServerStore.h"

namespace E2e {
namespace {

// The server hears neither the finish nor an upload, however long the game runs: the moment of
// the kill is a state, not a race.
constexpr const char* NothingReachesTheServer =
    R"({"faults":{"finishNetworkError":1,"cloudUploadNetworkError":1}})";
constexpr const char* RefundAtOnce = R"({"refundWindowMs":1})";

class RefundWindowTest : public ProcessTest {};

TEST_F(RefundWindowTest, ACreditTheServerNeverHeardOfIsFinishedNotRefunded) {
    for (const int frames : {0, 90}) {
        const std::string player = "refund-" + std::to_string(frames);
        const std::filesystem::path device = Device(player);
        auto game = StartGame(device, NothingReachesTheServer, {}, player);
        for (const char* line :
             {"wait-scene HomeScene", "press Coin shop", "press $0.99", "wait-text Payment successful"}) {
            ASSERT_EQ(game->Run(line), std::string("ok ") + line) << Transcript(*game);
        }
        ASSERT_EQ(game->Run("frames " + std::to_string(frames)), "ok frames " + std::to_string(frames));
        game->Kill();

        std::string key;
        {
            OstrelHost::ServerStore store(server);
            const std::string account = Account(player);
            for (const auto& grant : store.Grants()) {
                if (grant.accountId == account) {
                    ASSERT_TRUE(key.empty()) << "one purchase was made";
                    key = grant.transactionKey;
                    EXPECT_EQ(grant.state, "verified") << "the finish never arrived";
                }
            }
            ASSERT_FALSE(key.empty());
            for (const auto& copy : store.Snapshots(account)) {
                EXPECT_EQ(copy.snapshot.find(key), std::string::npos) << "no cloud copy knows of the credit";
            }
            EXPECT_EQ(ReadProgress(device, account).ledger.count(key), 1u) << "the device counted it";
        }

        Settle(device, RefundAtOnce, player);
        OstrelHost::ServerStore store(server);
        EXPECT_EQ(store.FindGrant(key)->state, "finished") << "killed " << frames << " frames after the toast";
        EXPECT_TRUE(Books(device, {}, player)) << "killed " << frames << " frames after the toast";
    }
}

}  // namespace
}  // namespace E2e
