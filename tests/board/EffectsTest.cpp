// What the player sees of a move: the effects follow the board and never change its rules.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "BoardFixture.h"
#include "common/BoardEffects.h"
#include "core/FxMotion.h"
#include "core/FxPool.h"
#include "core/Motion.h"
#include "core/ObjectPool.h"
#include "engine/Camera.h"
#include "engine/Paths.h"
#include "engine/Settings.h"

using namespace Fondant::Game::Common;

namespace {

const std::vector<std::string> BombBoard = {"@ R- B R G B R",  //
                                            "G B R G B R G",   //
                                            "R G B R G B R",   //
                                            "B R G B R G B",   //
                                            "G B R G B R G"};

// How many of one pool's copies are out now.
int Out(const Fondant::Core::ObjectPool* pool) {
    return pool ? static_cast<int>(pool->CopiesOut()) : 0;
}

}  // namespace

class BoardEffectsTest : public BoardFixture {
protected:
    void TearDown() override {
        Fondant::Core::FxPool::SetShown(true);
        Fondant::Core::Motion::SetReduced(false);
        BoardFixture::TearDown();
    }
    const BoardEffects::Counts& Shown() const { return board->effects->Shown(); }
};

// The same swaps on the same seed end in the same board, score and goals whether the effects
// are there or not: they draw, they do not decide. With the effects not shown (the bot's runs)
// the board has none and takes no burst from any pool.
TEST_F(BoardEffectsTest, TheRulesComeOutTheSameWithAndWithoutEffects) {
    struct Outcome {
        std::vector<std::string> rows;
        int score;
        int burstsOut;  // copies out of the effect pools just after the first swap went off
    };
    enum class Effects { All, NoBoardEffects, NotShown };
    const auto play = [this](Effects effects) {
        Fondant::Core::FxPool::SetShown(effects != Effects::NotShown);
        Lumo::Random::Seed(777);
        Build(BombBoard, "BGR");
        if (effects == Effects::NoBoardEffects) {
            board->effects = nullptr;
        }
        if (effects == Effects::NotShown) {
            EXPECT_EQ(board->effects, nullptr);
        }
        Drag(1, 0, 0, 0);  // the striped candy onto the colour bomb
        Frames(20);
        int burstsOut = 0;
        for (const Fondant::Core::ObjectPool* pool : rig.fxPool->AllPools()) {
            burstsOut += Out(pool);
        }
        EXPECT_TRUE(Settle());
        Drag(0, 1, 0, 2);  // then whatever the board offers next
        EXPECT_TRUE(Settle());
        Outcome outcome{Rows(), board->gameState.score, burstsOut};
        Lumo::Object::Destroy(rig.root);
        Frames();
        Fondant::Core::FxPool::SetShown(true);
        return outcome;
    };
    const Outcome with = play(Effects::All);
    EXPECT_GT(with.burstsOut, 0);
    for (const Effects effects : {Effects::NoBoardEffects, Effects::NotShown}) {
        const Outcome without = play(effects);
        EXPECT_EQ(with.rows, without.rows);
        EXPECT_EQ(with.score, without.score);
        if (effects == Effects::NotShown) {
            EXPECT_EQ(without.burstsOut, 0);
        }
    }
}

// Each special shows its own effect, and each combination its own.
TEST_F(BoardEffectsTest, EachSpecialAndCombinationShowsItsOwnEffect) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        int fromX, fromY, toX, toY;
        int sweeps, blasts;  // at least
        bool rays, shake;
    };
    const std::vector<Case> cases = {
        {"striped in a line", {"R- B R R G", "G R G B G", "B G B G B"}, 1, 1, 1, 0, 1, 0, false, false},
        {"wrapped in a line", {"R* B R R G", "G R G B G", "B G B G B"}, 1, 1, 1, 0, 0, 1, false, false},
        {"two striped", {"R- G| B G", "G B G B", "B G B G"}, 0, 0, 1, 0, 2, 0, false, false},
        {"wrapped and striped", {"R* G- B G", "G B G B", "B G B G"}, 0, 0, 1, 0, 6, 0, false, true},
        {"two wrapped", {"R* G* B G", "G B G B", "B G B G"}, 0, 0, 1, 0, 0, 1, false, true},
        {"bomb and candy", {"@ G B G", "G B G B", "B G B G"}, 1, 0, 0, 0, 0, 0, true, false},
        {"bomb and striped", BombBoard, 1, 0, 0, 0, 1, 0, true, true},
        {"two bombs", {"@ @ B G", "G B G B", "B G B G"}, 1, 0, 0, 0, 0, 1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(c.rows, "BGR");
        Drag(c.fromX, c.fromY, c.toX, c.toY);
        ASSERT_TRUE(Settle());
        EXPECT_GE(Shown().sweeps, c.sweeps);
        EXPECT_GE(Shown().blasts, c.blasts);
        EXPECT_EQ(Shown().rays > 0, c.rays);
        EXPECT_EQ(Shown().shakes > 0, c.shake);
        // Everything has gone back, and the picture stands still again.
        EXPECT_EQ(Out(rig.fxPool->sweepPool) + Out(rig.fxPool->blastPool) + Out(rig.fxPool->rayPool), 0);
        EXPECT_FALSE(board->effects->Shaking());
        EXPECT_EQ(board->gameCamera->drawOffset, Lumo::Vec2{});
        Lumo::Object::Destroy(rig.root);
        Frames();
    }
}

// A colour bomb's rays reach every candy it takes, one each.
TEST_F(BoardEffectsTest, AColourBombSendsOneRayToEachCandyItTakes) {
    Build({"@ G B G", "G B G B", "B G B G"}, "BG");
    int greens = 0;
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            greens += BoardTesting::TokenOf(*board, x, y) == "G" ? 1 : 0;
        }
    }
    Drag(1, 0, 0, 0);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Shown().rays, greens - 1);  // the one swapped onto the bomb stands at its centre
}

TEST_F(BoardEffectsTest, ReducedMotionStopsTheShakeAndShortensTheSweepsKeepingTheRest) {
    Fondant::Core::Motion::SetReduced(true);
    Build({"R* G- B G", "G B G B", "B G B G"}, "BGR");
    Drag(0, 0, 1, 0);
    Frames(20);  // the swap is over and the combination has gone off
    EXPECT_EQ(Shown().shakes, 0);
    EXPECT_EQ(board->gameCamera->drawOffset, Lumo::Vec2{});
    EXPECT_GE(Shown().sweeps, 6);
    EXPECT_LT(Shown().lastSweepSeconds, 0.3f);
    ASSERT_TRUE(Settle());
}

// The motion switch is kept between reads: every way the setting can change behind it shows
// at the next read.
TEST_F(BoardEffectsTest, TheMotionSwitchFollowsEveryChangeOfTheSetting) {
    using Fondant::Core::Motion;
    const auto set = [](int value) { Lumo::Settings::SetInt(Motion::ReducedMotionKey, value); };
    const std::filesystem::path elsewhere = dataDir / "elsewhere";
    std::filesystem::create_directories(elsewhere);
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"set on", [&] { set(1); }},
        {"set off", [&] { set(0); }},
        {"saved on, then read again from the file",
         [&] {
             Motion::SetReduced(true);
             set(0);
             Lumo::Settings::Reload();
         }},
        {"deleted", [] { Lumo::Settings::DeleteKey(Motion::ReducedMotionKey); }},
        {"everything deleted after it was on",
         [&] {
             set(1);
             (void)Motion::Reduced();
             Lumo::Settings::DeleteAll();
         }},
        {"another data path",
         [&] {
             Motion::SetReduced(true);
             Lumo::Paths::SetPersistentDataPath(elsewhere);
         }},
        {"back to the first", [&] { Lumo::Paths::SetPersistentDataPath(dataDir); }},
    };
    for (const auto& [what, change] : changes) {
        change();
        EXPECT_EQ(Motion::Reduced(), Lumo::Settings::GetInt(Motion::ReducedMotionKey, 0) != 0) << what;
    }
    EXPECT_TRUE(Motion::Reduced());  // the first path's file holds it on
}

// The hint's candies glow while it shows, the picked candy while it is picked; both go with them.
TEST_F(BoardEffectsTest, TheHintAndThePickedCandyGlowAndStopGlowing) {
    Build({"R G R R", "G B G B", "B G B G"}, "BGR");
    board->HighlightRandomMatch();
    Frames();
    ASSERT_FALSE(board->suggestedMatch.empty());
    ASSERT_EQ(board->effects->HintGlows().size(), board->suggestedMatch.size());
    for (size_t i = 0; i < board->suggestedMatch.size(); ++i) {
        EXPECT_EQ(board->effects->HintGlows()[i]->Position(), board->suggestedMatch[i]->Position());
    }
    board->ClearSuggestedMatch();
    Frames();
    EXPECT_TRUE(board->effects->HintGlows().empty());

    board->Select(At(2, 1), true);
    Frames();
    ASSERT_NE(board->effects->SelectionGlow(), nullptr);
    EXPECT_EQ(board->effects->SelectionGlow()->Position(), At(2, 1)->Position());
    board->Deselect();
    Frames();
    EXPECT_EQ(board->effects->SelectionGlow(), nullptr);
    EXPECT_EQ(Out(rig.fxPool->glowPool), 0);
}

// Candies that drop in are cut off at the board's top edge, not drawn over the space above it.
TEST_F(BoardEffectsTest, TheBoardIsDrawnOnlyInsideItsOwnFrame) {
    Build({"R G B", "G B G", "B G B"}, "BGR");
    board->gameCamera->clipRect = {0, 0, 1080, 1920};  // the HUD's viewport: the whole screen
    Frames(2);
    const Lumo::Rect clip = board->gameCamera->clipRect;
    const Lumo::Vec3 topEdge =
        board->gameCamera->WorldToScreenPoint({Centre(1, 0).x, Centre(1, 0).y + board->tileH / 2, 0});
    EXPECT_NEAR(clip.YMax(), topEdge.y, 1.0f);
    EXPECT_LT(clip.height, 1920);
    // A new viewport from the HUD is taken in, and the board's frame cut out of it again.
    board->gameCamera->clipRect = {0, 0, 1080, 900};
    Frames(2);
    EXPECT_LE(board->gameCamera->clipRect.YMax(), 900);
}
