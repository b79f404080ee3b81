// The whole way in, as a player goes: the real start-up scene with the real local host on its
// threads signs in, a gift code and a coin purchase are credited, and the game is killed between
// the purchase's commit and its report to the SDK. The restarted game is handed the purchase
// again and must count its coins once.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/FileSystemCalls.h"
#include "engine/Paths.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "engine/Testing.h"
#include "host/LocalHostBridge.h"
#include "host/ServerStore.h"
#include "scenes/Launch.h"
#include "sdk/testing/SdkTestAccess.h"
#include "services/CoinRewards.h"
#include "services/GameServices.h"
#include "services/PlayerProgress.h"
#include "services/StoreCatalog.h"

namespace {

using Json = nlohmann::ordered_json;
constexpr const char* GiftCode = "SWEETDEAL";
constexpr int GiftCoins = 250;

std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// One run of the game: its own SDK state, the game's scenes and the local host on the given
// device and server directories.
class Game {
public:
    Game(const std::filesystem::path& device, const std::filesystem::path& server) {
        OstrelSDK::SdkTestAccess::ResetDispatcher();
        OstrelSDK::SdkTestAccess::ResetFacade();
        PlayerProgress::Detach();
        Lumo::SceneManager::ClearRegistry();
        Fondant::Game::Scenes::RegisterScenes({});
        OstrelHost::LocalHostBridge::Register({server, "e2e-player", nullptr});
        engine = std::make_unique<Lumo::HeadlessEngine>(device);
        Lumo::SceneManager::LoadSceneNow(GameServices::StartupSceneName);
    }
    ~Game() {
        engine.reset();
        OstrelSDK::SdkTestAccess::ResetFacade();
        OstrelSDK::SdkTestAccess::ResetDispatcher();
        PlayerProgress::Detach();
        Lumo::SceneManager::ClearRegistry();
    }

    // Frames on the real clock until `done` holds (the host answers from its threads).
    bool RunUntil(const std::function<bool()>& done, double seconds = 30) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            engine->Step();
            if (done()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    bool EnterHome() {
        return RunUntil([] {
            return GameServices::Instance() && GameServices::Instance()->Ready() &&
                   Lumo::SceneManager::ActiveScene() == GameServices::HomeSceneName;
        });
    }

    std::unique_ptr<Lumo::HeadlessEngine> engine;
};

// Kills the process right after the commit that first carries a purchase in the ledger: the
// grant is on disk, the SDK has not been told.
class KillAfterGrantCommit : public Lumo::FileSystemCalls {
public:
    // A purchase's ledger entry ends in "/" and its product id.
    explicit KillAfterGrantCommit(const std::string& productId) : entry("/" + productId + "\"") {}

    ssize_t Write(int fd, const void* data, size_t size) override {
        const std::string_view text(static_cast<const char*>(data), size);
        if (text.find("\"processed\":{") != std::string_view::npos &&
            text.find(entry) != std::string_view::npos) {
            grantWritten = true;
        }
        return Lumo::FileSystemCalls::Write(fd, data, size);
    }
    int SyncDirectory(int fd) override {
        const int result = Lumo::FileSystemCalls::SyncDirectory(fd);
        if (grantWritten) {
            ::raise(SIGKILL);
        }
        return result;
    }

private:
    std::string entry;
    bool grantWritten = false;
};

class PurchaseAndGiftTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/fondant-e2e-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        // Nobody is at the consent screen: this version of the documents is accepted in advance.
        std::ifstream config(std::filesystem::path(FONDANT_ASSETS_DIR) /
                             "StreamingAssets/config/ossdk_direct_config.json");
        const std::string version = Json::parse(config).value("legalDocumentVersion", "");
        ::setenv(OstrelHost::LocalHostBridge::AcceptTermsVariable, version.c_str(), 1);
        ::setenv(OstrelHost::LocalHostBridge::PaymentVariable, "buy", 1);
        OstrelHost::ServerStore store(root / "server");
        OstrelHost::ServerStore::GiftCode code;
        code.code = GiftCode;
        code.coins = GiftCoins;
        store.AddCode(code, NowMs());
    }
    void TearDown() override {
        ::unsetenv(OstrelHost::LocalHostBridge::AcceptTermsVariable);
        ::unsetenv(OstrelHost::LocalHostBridge::PaymentVariable);
        std::filesystem::remove_all(root);
    }

    // In the child: sign in, redeem the gift, buy coins; the kill ends it inside the purchase.
    [[noreturn]] void PlayUntilKilled() {
        Game game(root / "device", root / "server");
        if (!game.EnterHome()) {
            ::_exit(2);
        }
        GameServices& services = *GameServices::Instance();
        const int start = PlayerProgress::GetInt("num_coins");
        services.Redeem(" sweetdeal ");
        if (!game.RunUntil([&] { return !services.GiftPending(); }) ||
            PlayerProgress::GetInt("num_coins") != start + GiftCoins) {
            ::_exit(3);
        }
        const auto offer = services.Catalog()->Items().at(0);
        static KillAfterGrantCommit kill(offer.storeId);
        PlayerProgress::SetFileSystem(&kill);
        if (!services.TryBeginPurchase(offer)) {
            ::_exit(4);
        }
        game.RunUntil([] { return false; }, 20);
        std::fprintf(stderr, "not killed: %s\n", PlayerProgress::State()->dump().c_str());
        ::_exit(5);  // never killed: the purchase was not credited
    }

    std::filesystem::path root;
};

TEST_F(PurchaseAndGiftTest, KilledBetweenTheGrantsCommitAndItsReportTheCoinsCountOnce) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        PlayUntilKilled();
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;

    std::string purchaseKey;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "restart" : "second restart");
        Game game(root / "device", root / "server");
        ASSERT_TRUE(game.EnterHome());
        // The host hands the unfinished grant over again at sign-in; the game acknowledges it.
        OstrelHost::ServerStore server(root / "server");
        std::optional<OstrelHost::ServerStore::Grant> purchase;
        ASSERT_TRUE(game.RunUntil([&] {
            for (const auto& grant : server.Grants()) {
                if (grant.source == "purchase") {
                    purchase = grant;
                }
            }
            return purchase && purchase->state == "finished";
        })) << "the restarted game finishes the purchase";
        EXPECT_EQ(purchase->localHandled, true);
        purchaseKey = purchase->transactionKey;

        const Json& state = *PlayerProgress::State();
        const Json reward = purchase->rewardJson.empty() ? Json() : Json(purchase->rewardJson);
        const std::int64_t purchased = purchase->coins + CoinRewards::Read(&reward);
        EXPECT_EQ(PlayerProgress::GetInt("num_coins"),
                  PlayerProgress::Defaults().initialCoins + GiftCoins + purchased);
        ASSERT_EQ(state["processed"].size(), 2u) << state["processed"].dump();
        EXPECT_EQ(state["processed"][purchaseKey], purchase->clientPurchaseId + "/" + purchase->productId);
        std::string giftKey;
        for (const auto& [key, correlation] : state["processed"].items()) {
            if (correlation == "redeem") {
                giftKey = key;
            }
        }
        EXPECT_FALSE(giftKey.empty());
    }
}

// Every account, purchase and cloud copy is in these two folders: nobody but the player may read
// them, whatever the umask the game was started with.
TEST_F(PurchaseAndGiftTest, ThePlayersAndTheServersFilesAreTheirOwnersAlone) {
    const mode_t before = ::umask(0);
    {
        Game game(root / "device", root / "server");
        ASSERT_TRUE(game.EnterHome());
        GameServices& services = *GameServices::Instance();
        services.Redeem(GiftCode);
        ASSERT_TRUE(game.RunUntil([&] { return !services.GiftPending(); }));
        const int coins = PlayerProgress::GetInt("num_coins");
        ASSERT_TRUE(services.TryBeginPurchase(services.Catalog()->Items().at(0)));
        ASSERT_TRUE(game.RunUntil([&] { return PlayerProgress::GetInt("num_coins") > coins; }));
    }
    ::umask(before);

    int files = 0;
    for (const std::filesystem::path& top : {root / "device", root / "server"}) {
        EXPECT_EQ(std::filesystem::status(top).permissions(), std::filesystem::perms::owner_all) << top;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(top)) {
            const auto status = entry.symlink_status();
            if (status.type() == std::filesystem::file_type::directory) {
                EXPECT_EQ(status.permissions(), std::filesystem::perms::owner_all) << entry.path();
            } else {
                ++files;
                EXPECT_EQ(status.type(), std::filesystem::file_type::regular) << entry.path();
                EXPECT_EQ(status.permissions(),
                          std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
                    << entry.path();
            }
        }
    }
    EXPECT_GE(files, 3) << "the progress, the settings and the server's database at least";
}

}  // namespace
