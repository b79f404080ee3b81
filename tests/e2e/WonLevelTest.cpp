// A won level never costs a life, however the game ends after the move that won: quitting as
// closing the window does, or kill -9, at moments from the goals met to the win popup. A
// level given up before the win costs exactly one. The level is one of our own: any first swap
// at the keyboard's starting cell wins it.
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "ProcessFixture.h"

namespace E2e {
namespace {

class WonLevelTest : public ProcessTest {
protected:
    void SetUp() override {
        ProcessTest::SetUp();
        assets = root / "assets";
        std::filesystem::copy(FONDANT_ASSETS_DIR, assets, std::filesystem::copy_options::recursive);
        // Red at (2,4), (3,4) and (5,4) of a board whose refill brings no red: moving the middle
        // cell's blue right makes the only red line, worth more than the one goal asks.
        nlohmann::json tiles = nlohmann::json::array();
        for (int cell = 0; cell < 81; ++cell) {
            const char* type = cell == 38 || cell == 39 || cell == 41 ? "RedCandy"
                               : cell == 40                           ? "BlueCandy"
                                                                      : "RandomCandy";
            tiles.push_back({{"$type", "CandyTile"}, {"elementType", "None"}, {"type", type}});
        }
        const nlohmann::json level = {
            {"id", 1},
            {"width", 9},
            {"height", 9},
            {"tiles", tiles},
            {"limitType", "Moves"},
            {"limit", 5},
            {"goals", {{{"$type", "ReachScoreGoal"}, {"score", 10}}}},
            {"availableColors", {"Blue", "Green", "Orange", "Yellow"}},
            {"score1", 10},
            {"score2", 20},
            {"score3", 30},
            {"awardSpecialCandies", true},
            {"awardedSpecialCandyType", "Striped"},
            {"collectableChance", 0},
            {"availableBoosters",
             {{"Lollipop", true}, {"Bomb", true}, {"Switch", false}, {"ColorBomb", false}}}};
        std::ofstream(assets / "Resources/Levels/1.json") << level.dump();
    }

    std::unique_ptr<GameProcess> StartLevel(const std::filesystem::path& device, const std::string& player) {
        return StartGame(device, "", {{"FONDANT_ASSETS", assets.string()}}, player,
                         {"--level", "1", "--seed", "1"});
    }

    // The level opened and started: the goals popup tapped away.
    static void Begin(GameProcess& game) {
        ASSERT_EQ(game.Run("wait-scene GameScene"), "ok wait-scene GameScene") << Transcript(game);
        ASSERT_EQ(game.Run("press Tap to start"), "ok press Tap to start") << Transcript(game);
    }

    // The first arrow shows the cursor on the middle cell, Enter picks it, the next arrow swaps.
    static void WinningMove(GameProcess& game) {
        for (const char* line : {"key Right", "key Enter", "key Right"}) {
            ASSERT_EQ(game.Run(line), std::string("ok ") + line) << Transcript(game);
        }
    }

    // The next start's lives, with the books of that player.
    int LivesAfterRestart(const std::filesystem::path& device, const std::string& player,
                          const Expected& expected) {
        Settle(device, "", player);
        EXPECT_TRUE(Books(device, expected, player));
        return ReadProgress(device, Account(player)).lives;
    }

    std::filesystem::path assets;
};

// The moments count frames from the goals met on screen (the winning move's cascade still runs)
// or from the win popup. A quit or a kill at any of them keeps the win and costs no life: the win
// is on disk from the frame the cascade's clears meet the goals.
TEST_F(WonLevelTest, EndingTheGameAnyMomentAfterTheWinCostsNoLife) {
    struct Moment {
        const char* after;  // what the script waits for before counting frames
        int frames;
        bool kill;  // kill -9, else quit as closing the window does
    };
    const Moment moments[] = {
        {"10/10", 0, false},
        {"10/10", 1, false},
        {"10/10", 10, false},
        {"10/10", 60, false},
        {"Level complete", 0, false},
        {"Level complete", 30, false},
        {"Level complete", 300, false},
        {"10/10", 0, true},
        {"10/10", 2, true},
        {"10/10", 45, true},
        {"Level complete", 0, true},
        {"Level complete", 20, true},
        {"Level complete", 300, true},
    };
    std::vector<Moment> all(std::begin(moments), std::end(moments));
    // Kills at seeded frames of the cascade and the award that follow the goals met.
    std::mt19937 random(static_cast<std::mt19937::result_type>(CaseSeed(19)));
    for (int i = 0; i < 4; ++i) {
        all.push_back({"10/10", std::uniform_int_distribution<int>(0, 240)(random), true});
    }
    int n = 0;
    for (const Moment& moment : all) {
        const std::string player = "winner-" + std::to_string(n);
        const std::filesystem::path device = Device("won-" + std::to_string(n++));
        const std::string frames = "frames " + std::to_string(moment.frames);
        auto game = StartLevel(device, player);
        Begin(*game);
        WinningMove(*game);
        ASSERT_EQ(game->Run(std::string("wait-text ") + moment.after),
                  std::string("ok wait-text ") + moment.after)
            << Transcript(*game);
        ASSERT_EQ(game->Run(frames), "ok " + frames);
        if (moment.kill) {
            game->Kill();
        } else {
            ASSERT_EQ(game->Run("quit"), "ok quit") << Transcript(*game);
            ASSERT_EQ(game->Finish(), 0) << Transcript(*game);
        }
        Expected won;
        won.level = 2;
        won.stars = {{1, 1}};
        EXPECT_EQ(LivesAfterRestart(device, player, won), 5)
            << (moment.kill ? "killed " : "quit ") << moment.frames << " frames after " << moment.after
            << Transcript(*game);
    }
}

TEST_F(WonLevelTest, ALevelGivenUpBeforeTheWinCostsExactlyOneLife) {
    const std::filesystem::path device = Device("gave-up");
    auto game = StartLevel(device, Player);
    Begin(*game);
    ASSERT_EQ(game->Run("frames 30"), "ok frames 30");
    ASSERT_EQ(game->Run("quit"), "ok quit");
    ASSERT_EQ(game->Finish(), 0) << Transcript(*game);
    EXPECT_EQ(LivesAfterRestart(device, Player, {}), 4) << Transcript(*game);
}

}  // namespace
}  // namespace E2e
