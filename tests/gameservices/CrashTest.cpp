// Exactly-once across crashes: the real services run in a child process that is killed (SIGKILL)
// before and after every write, sync, rename, directory sync and receipt delete of a purchase or
// gift step, or that meets a full or failing disk at a write. The game then starts again on the
// same files, the SDK delivers again what it never heard was finished, and the coins, the ledger
// and the files must show each credit exactly once.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ServicesWorld.h"
#include "engine/FileSystemCalls.h"
#include "sdk/json/JsonNode.h"
#include "services/StoreCatalog.h"

namespace {

using Json = nlohmann::ordered_json;
constexpr int Start = ServicesWorld::InitialCoins;
constexpr const char* PurchaseKey = "tx-purchase";
constexpr const char* GiftKey = "tx-gift";

// Counts the steps that change the disk; at the chosen one it kills the process (before the call
// or right after it succeeded), or fails the chosen write with `error`.
class CrashPoint : public Lumo::FileSystemCalls {
public:
    int killAt = -1;
    bool killBefore = false;
    int failWriteAt = -1;
    int error = 0;
    std::vector<std::string> steps;

    ssize_t Write(int fd, const void* data, size_t size) override {
        const int write = writes++;
        return Step("write", [&]() -> ssize_t {
            if (write == failWriteAt) {
                errno = error;
                return -1;
            }
            return Lumo::FileSystemCalls::Write(fd, data, size);
        });
    }
    int Sync(int fd) override {
        return Step("sync", [&] { return Lumo::FileSystemCalls::Sync(fd); });
    }
    int Rename(const char* from, const char* to) override {
        return Step("rename", [&] { return Lumo::FileSystemCalls::Rename(from, to); });
    }
    int SyncDirectory(int fd) override {
        return Step("directory sync", [&] { return Lumo::FileSystemCalls::SyncDirectory(fd); });
    }
    int Unlink(const char* path) override {
        const std::string name = std::filesystem::path(path).filename().string();
        // Only a receipt's removal; clearing away a failed temporary file is not a step.
        if (!name.starts_with("gift-") || name.ends_with(".tmp")) {
            return Lumo::FileSystemCalls::Unlink(path);
        }
        return Step("receipt delete", [&] { return Lumo::FileSystemCalls::Unlink(path); });
    }

private:
    template <class Call>
    auto Step(const char* name, Call call) -> decltype(call()) {
        const int index = static_cast<int>(steps.size());
        steps.emplace_back(name);
        if (index == killAt && killBefore) {
            ::raise(SIGKILL);
        }
        auto result = call();
        if (index == killAt && !killBefore) {
            ::raise(SIGKILL);
        }
        return result;
    }
    int writes = 0;
};

std::string VerifiedEvent(const std::string& id) {
    return Json{{"transactionKey", PurchaseKey},
                {"clientPurchaseId", id},
                {"productId", "fondant.coins.100"},
                {"source", "purchase"},
                {"authorityMode", "DIRECT_GAMECENTER"},
                {"rewardJson", R"({"rewards":{"1":50}})"}}
        .dump();
}

std::string RedeemEvent() {
    return Json{{"ok", true},
                {"source", "redeem"},
                {"authorityMode", "DIRECT_GAMECENTER"},
                {"transactionKey", GiftKey},
                {"rewardJson", Json{{"1", 30}}}}
        .dump();
}

void ClaimLegacy() {
    Lumo::Settings::SetInt("legacy_progress_claimed", 1);
    Lumo::Settings::Save();
}

// One step of the services, run once with the crash point armed.
struct Scenario {
    const char* name;
    std::vector<std::string> steps;  // what the armed part does to the disk, in order
    // Before arming: the game is started (and entered unless `entersArmed`).
    std::function<void(ServicesWorld&, GameServices&)> prepare;
    std::function<void(ServicesWorld&, GameServices&)> armed;
    bool entersArmed = false;
};

std::string OrderId(const ServicesWorld& world) {
    // A stale temporary file of an interrupted write is not a record.
    for (const auto& path : world.AccountFiles("order-")) {
        if (path.extension() == ".json") {
            return path.filename().string().substr(6, 32);
        }
    }
    return {};
}

const std::vector<Scenario>& Scenarios() {
    static const std::vector<std::string> commit = {"write", "sync", "rename", "directory sync"};
    static const std::vector<Scenario> scenarios = {
        {"TryBeginPurchase", commit, [](ServicesWorld&, GameServices&) {},
         [](ServicesWorld&, GameServices& services) {
             services.TryBeginPurchase(services.Catalog()->Items().at(0));
         }},
        {"DeliverPurchase", commit,
         [](ServicesWorld&, GameServices& services) {
             services.TryBeginPurchase(services.Catalog()->Items().at(0));
         },
         [](ServicesWorld& world, GameServices& services) {
             services.HandleEvent("PurchaseVerified", VerifiedEvent(OrderId(world)));
         }},
        {"CompleteGift",
         {"write", "sync", "rename", "directory sync", "write", "sync", "rename", "directory sync",
          "receipt delete"},
         [](ServicesWorld&, GameServices& services) { services.Redeem("CANDY"); },
         [](ServicesWorld&, GameServices& services) { services.HandleEvent("RedeemResult", RedeemEvent()); }},
        {"RecoverGifts",
         {"write", "sync", "rename", "directory sync", "receipt delete"},
         [](ServicesWorld& world, GameServices& services) {
             // The receipt a crash right after it was stored leaves behind.
             Json receipt{{"owner", ServicesWorld::Owner},
                          {"session", services.SessionId()},
                          {"receivedAt", 1},
                          {"status", "pending"},
                          {"result", Json::parse(RedeemEvent())}};
             std::filesystem::create_directories(world.AccountDirectory());
             PlayerProgress::Write(world.AccountDirectory() / "gift-0123456789abcdef0123456789abcdef.json",
                                   receipt);
         },
         [](ServicesWorld&, GameServices& services) { services.HandleEvent("BootstrapReady", "{}"); },
         true},
    };
    return scenarios;
}

class CrashTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/fondant-crash-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        base = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(base); }

    std::filesystem::path FreshRoot() {
        const auto root = base / std::to_string(runs++);
        ServicesWorld::PrepareAssets(root);
        return root;
    }

    // Runs the scenario up to and through its armed part on `root`; in a child process when
    // asked (there the crash point may end it), else here. Returns the steps the armed part took.
    static std::vector<std::string> RunArmed(const Scenario& scenario, const std::filesystem::path& root,
                                             CrashPoint& point) {
        ServicesWorld world(root);
        ClaimLegacy();
        GameServices* services = scenario.entersArmed ? world.Start() : world.Enter();
        if (!services) {
            return {"no services"};
        }
        scenario.prepare(world, *services);
        PlayerProgress::SetFileSystem(&point);
        scenario.armed(world, *services);
        PlayerProgress::SetFileSystem(nullptr);
        return point.steps;
    }

    // The child's exit: killed by the crash point, or ran to the end.
    static int InChild(const Scenario& scenario, const std::filesystem::path& root, CrashPoint point) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            RunArmed(scenario, root, point);
            ::_exit(0);  // no destructors: this copy shares nothing the parent may still need
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return status;
    }

    // The game starts again, the SDK delivers the purchase once more (it never heard it was
    // finished), and then once again; checks that every credit is there exactly once.
    static void RestartAndCheck(const Scenario& scenario, const std::filesystem::path& root,
                                bool giftCredited) {
        for (int again = 0; again < 2; ++again) {
            ServicesWorld world(root);
            ClaimLegacy();
            GameServices* services = world.Enter();
            ASSERT_TRUE(services && services->Ready()) << "progress.json is torn or unusable";
            for (const auto& entry : std::filesystem::directory_iterator(world.AccountDirectory())) {
                if (entry.path().extension() == ".json") {
                    EXPECT_NO_THROW(Json::parse(ServicesWorld::ReadFile(entry.path())))
                        << entry.path().filename();
                }
            }
            const std::string id = OrderId(world);
            const bool purchase = std::string(scenario.name) == "DeliverPurchase";
            if (!id.empty()) {
                services->HandleEvent("PurchaseVerified", VerifiedEvent(id));
                EXPECT_EQ(world.ArgsOf("finishPurchase").back(),
                          (std::vector<std::string>{PurchaseKey, "true"}));
            } else {
                EXPECT_FALSE(purchase) << "the order record was written before the crash";
            }
            const Json state = *PlayerProgress::State();
            const int credited = (id.empty() ? 0 : 150) + (giftCredited ? 30 : 0);
            EXPECT_EQ(PlayerProgress::GetInt("num_coins"), Start + credited);
            Json ledger = Json::object();
            if (!id.empty()) {
                ledger[PurchaseKey] = id + "/fondant.coins.100";
            }
            if (giftCredited) {
                ledger[GiftKey] = "redeem";
            }
            EXPECT_TRUE(OstrelSDK::JsonNode::DeepEquals(state["processed"], ledger))
                << state["processed"].dump();
            EXPECT_TRUE(world.AccountFiles("gift-").empty() ||
                        (world.AccountFiles("gift-").size() == 1 &&
                         world.AccountFiles("gift-")[0].extension() == ".tmp"))
                << "receipts go once their credit is committed";
        }
    }

    std::filesystem::path base;
    int runs = 0;
};

// Whether a gift is credited after the restart: once its receipt is stored (CompleteGift) the
// recovery credits it; a recovery scenario starts with a stored receipt.
bool GiftCredited(const Scenario& scenario, int stepsDone, bool receiptFailed) {
    const std::string name = scenario.name;
    if (name == "RecoverGifts") {
        return true;
    }
    if (name == "CompleteGift") {
        return !receiptFailed && stepsDone >= 3;  // the receipt's rename took place
    }
    return false;
}

TEST_F(CrashTest, EveryKillPointCreditsExactlyOnceAfterTheRestart) {
    int killPoints = 0;
    int childRuns = 0;
    for (const Scenario& scenario : Scenarios()) {
        SCOPED_TRACE(scenario.name);
        CrashPoint census;
        const std::vector<std::string> steps = RunArmed(scenario, FreshRoot(), census);
        ASSERT_EQ(steps, scenario.steps) << "the steps to kill at";
        for (int index = 0; index < static_cast<int>(steps.size()); ++index) {
            for (const bool before : {true, false}) {
                SCOPED_TRACE(std::string(before ? "before " : "after ") + steps[index] + " #" +
                             std::to_string(index));
                const auto root = FreshRoot();
                CrashPoint point;
                point.killAt = index;
                point.killBefore = before;
                const int status = InChild(scenario, root, point);
                ++childRuns;
                ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
                RestartAndCheck(scenario, root, GiftCredited(scenario, before ? index : index + 1, false));
            }
            ++killPoints;
        }
    }
    RecordProperty("kill_points", killPoints * 2);
    RecordProperty("child_runs", childRuns);
    std::printf("kill points: %d (before and after %d steps), child runs: %d\n", killPoints * 2, killPoints,
                childRuns);
}

TEST_F(CrashTest, AFullOrFailingDiskAtAnyWriteLosesNoCredit) {
    int childRuns = 0;
    for (const Scenario& scenario : Scenarios()) {
        SCOPED_TRACE(scenario.name);
        const int writes =
            static_cast<int>(std::count(scenario.steps.begin(), scenario.steps.end(), "write"));
        for (int write = 0; write < writes; ++write) {
            for (const int error : {ENOSPC, EIO}) {
                SCOPED_TRACE("write #" + std::to_string(write) + ": " + std::strerror(error));
                const auto root = FreshRoot();
                CrashPoint point;
                point.failWriteAt = write;
                point.error = error;
                const int status = InChild(scenario, root, point);
                ++childRuns;
                ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                    << "the game must not crash: " << status;
                const bool receiptFailed = std::string(scenario.name) == "CompleteGift" && write == 0;
                RestartAndCheck(scenario, root, GiftCredited(scenario, 99, receiptFailed));
            }
        }
    }
    std::printf("failing-disk child runs: %d\n", childRuns);
}

}  // namespace
