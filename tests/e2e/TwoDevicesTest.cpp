// One player on several devices (data directories A, B and C of one server): every row of the
// table is real games started, driven and quit in turn. After each row the books agree on the
// device that ran and in the latest cloud copy: every grant in the ledger, the balance the
// opening coins plus the grants less what the rows spent, no level or star lower than before,
// and the player told whenever progress came from the other device.
#include <fstream>
#include <functional>

#include "ProcessFixture.h"

namespace E2e {
namespace {

constexpr const char* OtherDevice = "Progress from your other device was added";
constexpr const char* Restored = "Progress restored from your cloud save";

class TwoDevicesTest : public ProcessTest {
protected:
    // The game on `device` through `lines` (each must answer "ok"), then quit; the coins it
    // showed at the end.
    long long Play(const std::string& device, const std::vector<std::string>& lines,
                   const std::vector<std::string>& args = {}) {
        auto game = StartGame(Device(device), "", {}, Player, args);
        for (const std::string& line : lines) {
            const std::string reply = game->Run(line);
            EXPECT_EQ(reply.rfind("ok", 0), 0u) << device << ": " << line << Transcript(*game);
            if (reply.rfind("ok", 0) != 0) {
                return -1;
            }
        }
        const long long coins = game->Print("coins");
        EXPECT_EQ(game->Finish(), 0) << Transcript(*game);
        return coins;
    }

    static std::vector<std::string> Buying(const std::vector<std::string>& prices) {
        std::vector<std::string> lines;
        for (const std::string& price : prices) {
            lines.insert(lines.end(), {"press Coin shop", "press " + price, "wait-text Payment successful"});
        }
        return lines;
    }

    // What a device that played levels while apart holds: planted in its file while it is not
    // running, as a win would have left it.
    void WinLevels(const std::string& device, int nextLevel, const std::map<int, int>& stars) {
        const std::filesystem::path file = ProgressFile(Device(device), Account());
        std::ifstream in(file);
        nlohmann::ordered_json document = nlohmann::ordered_json::parse(in);
        document["values"]["next_level"] = nextLevel;
        for (const auto& [level, count] : stars) {
            document["values"]["level_stars_" + std::to_string(level)] = count;
        }
        std::ofstream(file, std::ios::trunc) << document.dump();
    }
};

TEST_F(TwoDevicesTest, InterleavingsOnThreeDevicesLoseNoCoinAndNoLevel) {
    Expected books;  // 500 opening coins, nothing spent, level 1
    const auto with = [](std::vector<std::string> first, const std::vector<std::string>& more) {
        first.insert(first.end(), more.begin(), more.end());
        return first;
    };
    struct Row {
        const char* name;
        std::vector<std::string> devices;  // the ones whose books are whole after the row
        std::function<void()> play;
    };
    const std::vector<Row> rows = {
        {"buy on A", {"A"}, [&] { Play("A", with({"wait-scene HomeScene"}, Buying({"$9.99"}))); }},
        {"restore on B, then buy there", {"B"},
         [&] { Play("B", with({"wait-scene HomeScene", std::string("wait-text ") + Restored}, Buying({"$4.99"}))); }},
        {"buy on B again after winning levels", {"B"},
         [&] {
             WinLevels("B", 4, {{1, 3}, {2, 2}, {3, 1}});
             books.level = 4;
             books.stars = {{1, 3}, {2, 2}, {3, 1}};
             Play("B", with({"wait-scene HomeScene"}, Buying({"$0.99"})));
         }},
        {"A starts with its old copy after B uploaded", {"A"},
         [&] {
             // Into a level at once, which is given up: a life lost for the next row to refill.
             Play("A", {"wait-scene GameScene", std::string("wait-text ") + OtherDevice, "press Tap to start"},
                  {"--level", "1", "--seed", "1"});
         }},
        {"spend on A while B is not running", {"A"},
         [&] {
             EXPECT_EQ(Play("A", {"wait-scene HomeScene", "press LivesButton", "press Refill", "frames 30"}),
                       500 + 1200 + 550 + 100 - 100);
             books.spent += 100;
         }},
        {"B starts with its old copy after A spent", {"B"},
         [&] {
             EXPECT_EQ(Play("B", {"wait-scene HomeScene", std::string("wait-text ") + OtherDevice}),
                       500 + 1200 + 550 + 100 - 100);
         }},
        {"A and B buy at the same time", {},
         [&] {
             auto a = StartGame(Device("A"));
             auto b = StartGame(Device("B"));
             for (GameProcess* game : {a.get(), b.get()}) {
                 ASSERT_EQ(game->Run("wait-scene HomeScene"), "ok wait-scene HomeScene") << Transcript(*game);
             }
             for (const std::string& line : Buying({"$0.99"})) {
                 a->Send(line);
                 b->Send(line);
             }
             for (GameProcess* game : {a.get(), b.get()}) {
                 for (const std::string& line : Buying({"$0.99"})) {
                     EXPECT_EQ(game->Reply(), "ok " + line) << Transcript(*game);
                 }
             }
             EXPECT_EQ(a->Finish(), 0) << Transcript(*a);
             EXPECT_EQ(b->Finish(), 0) << Transcript(*b);
         }},
        {"restore on a fresh device C", {"C"},
         [&] {
             EXPECT_EQ(Play("C", {"wait-scene HomeScene", std::string("wait-text ") + Restored}),
                       500 + 1200 + 550 + 100 - 100 + 100 + 100);
         }},
        {"reinstall A and restore", {"A"},
         [&] {
             std::filesystem::remove_all(Device("A"));
             EXPECT_EQ(Play("A", {"wait-scene HomeScene", std::string("wait-text ") + Restored}),
                       500 + 1200 + 550 + 100 - 100 + 100 + 100);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.play();
        if (HasFatalFailure()) {
            return;
        }
        for (const std::string& device : row.devices) {
            EXPECT_TRUE(Books(Device(device), books)) << row.name;
        }
        EXPECT_TRUE(CloudBooksAgree(server, Account(), books)) << row.name;
    }
    // Last session's numbers came out as A 1,700, B 1,250 and C 1,700 where 2,350 was due (and
    // here 2,450 after the spend and the two late packs): now every device holds it all.
    Settle(Device("B"));
    for (const char* device : {"A", "B", "C"}) {
        EXPECT_EQ(ReadProgress(Device(device), Account()).coins, 2450) << device;
        EXPECT_TRUE(Books(Device(device), books)) << device;
    }
}

}  // namespace
}  // namespace E2e
