// The refund window never takes back coins a device credited: a purchase counted on the device,
// then killed before its finish or any upload reached the server, is finished at the next start
// even though the window has long passed, whichever of the player's devices starts first.
#include "ProcessFixture.h"
#include "host/ServerStore.h"

namespace E2e {
namespace {

// The server hears neither the finish nor an upload, however long the game runs: the moment of
// the kill is a state, not a race.
constexpr const char* NothingReachesTheServer =
    R"({"faults":{"finishNetworkError":1,"cloudUploadNetworkError":1}})";
constexpr const char* RefundAtOnce = R"({"refundWindowMs":1})";

class RefundWindowTest : public ProcessTest {
protected:
    // Buys a pack on `device` and kills the game `frames` frames after "Payment successful", with
    // nothing reaching the server: the credit is in the device's ledger alone. Its key.
    std::string CreditOnlyOnTheDevice(const std::filesystem::path& device, const std::string& player,
                                      int frames) {
        auto game = StartGame(device, NothingReachesTheServer, {}, player);
        const std::vector<std::string> lines{"wait-scene HomeScene", "press Coin shop", "press $0.99",
                                             "wait-text Payment successful",
                                             "frames " + std::to_string(frames)};
        for (const std::string& line : lines) {
            if (game->Run(line) != "ok " + line) {
                ADD_FAILURE() << line << Transcript(*game);
                return "";
            }
        }
        game->Kill();

        OstrelHost::ServerStore store(server);
        const std::string account = Account(player);
        std::string key;
        for (const auto& grant : store.Grants()) {
            if (grant.accountId == account) {
                EXPECT_TRUE(key.empty()) << "one purchase was made";
                key = grant.transactionKey;
                EXPECT_EQ(grant.state, "verified") << "the finish never arrived";
            }
        }
        for (const auto& copy : store.Snapshots(account)) {
            EXPECT_EQ(copy.snapshot.find(key), std::string::npos) << "no cloud copy knows of the credit";
        }
        EXPECT_EQ(ReadProgress(device, account).ledger.count(key), 1u) << "the device counted it";
        return key;
    }
};

TEST_F(RefundWindowTest, ACreditTheServerNeverHeardOfIsFinishedNotRefunded) {
    for (const int frames : {0, 90}) {
        const std::string player = "refund-" + std::to_string(frames);
        const std::filesystem::path device = Device(player);
        const std::string key = CreditOnlyOnTheDevice(device, player, frames);
        ASSERT_FALSE(key.empty());

        Settle(device, RefundAtOnce, player);
        OstrelHost::ServerStore store(server);
        EXPECT_EQ(store.FindGrant(key)->state, "finished") << "killed " << frames << " frames after the toast";
        EXPECT_TRUE(Books(device, {}, player)) << "killed " << frames << " frames after the toast";
    }
}

// The credit sits in device A's ledger alone when device B of the same player signs in past the
// window: B cannot know, since it holds no order record for the purchase, so B's start leaves it
// due. A's next start finishes it, and both devices end with the coins counted once.
TEST_F(RefundWindowTest, AnotherDeviceStartingFirstRefundsNothingItCannotHaveCredited) {
    const std::string player = "refund-two";
    const std::filesystem::path a = Device("A");
    const std::filesystem::path b = Device("B");
    Settle(a, "", player);  // a cloud copy from before the purchase, for B to restore
    const std::string key = CreditOnlyOnTheDevice(a, player, 0);
    ASSERT_FALSE(key.empty());
    const std::string account = Account(player);

    Settle(b, RefundAtOnce, player);
    {
        OstrelHost::ServerStore store(server);
        const auto grant = store.FindGrant(key);
        EXPECT_EQ(grant->state, "verified") << "B's start refunded A's credit";
        EXPECT_EQ(grant->localHandled, false) << "delivered to B, which could not credit it";
        EXPECT_EQ(ReadProgress(b, account).ledger.count(key), 0u);
    }
    // The tool marks it, and leaves it to A.
    ::setenv("OSTREL_HOST_CONFIG", RefundAtOnce, 1);
    const ToolResult list = Server({"purchases", "list"});
    ::unsetenv("OSTREL_HOST_CONFIG");
    EXPECT_NE(list.output.find("lapsed"), std::string::npos) << list.output;

    Settle(a, RefundAtOnce, player);
    Settle(b, RefundAtOnce, player);  // takes in A's copy
    OstrelHost::ServerStore store(server);
    EXPECT_EQ(store.FindGrant(key)->state, "finished");
    for (const auto& purchase : store.Purchases()) {
        EXPECT_EQ(purchase.state, "finished");
    }
    EXPECT_TRUE(Books(a, {}, player));
    EXPECT_TRUE(Books(b, {}, player));
    EXPECT_TRUE(CloudBooksAgree(server, account, {}));
    EXPECT_EQ(ReadProgress(a, account).coins, 600);
    EXPECT_EQ(ReadProgress(b, account).coins, 600);
}

}  // namespace
}  // namespace E2e
