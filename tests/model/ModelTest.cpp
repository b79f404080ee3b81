/*
 * Checks the game's plain data types: how enumeration values are laid out, how GameState counts
 * feed the goals, and how GameConfiguration picks scores and zoom from its override lists. Most
 * tests fill a value by hand and compare the answer directly. Those that need tiles or the goal
 * display hold a HeadlessEngine first, then create objects in it. The Override helpers build the
 * list entries that the configuration tests push, and the order of pushing matters wherever the
 * first match wins.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/GameConfiguration.h"
#include "common/GameState.h"
#include "common/Goal.h"
#include "core/ObjectSerializer.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Testing.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Image.h"
#include "tiles/Candy.h"
#include "tiles/Chocolate.h"
#include "tiles/Collectable.h"
#include "tiles/ColorBomb.h"
#include "tiles/StripedCandy.h"
#include "tiles/WrappedCandy.h"
#include "ui/GameUi.h"

using namespace Fondant::Game::Common;
using Fondant::Core::EnumName;

namespace {

// A special candy's value packs two facts: value % 6 is its CandyColor, and the block of six it
// falls in is its kind. For 8, 8 % 6 = 2 gives Orange and 6 to 11 is the vertical stripe. For 14
// the colour is Orange again and 12 to 17 is wrapped.
TEST(Enumerations, SpecialCandyValuesCarryKindAndColour) {
    for (const auto& member : EnumMembers(SpecialCandyType{})) {
        const int value = static_cast<int>(member.value);
        // The colour bomb has no colour and sits just past the three blocks of six. It has to
        // leave the loop here, because 18 % 6 = 0 would otherwise give it the first colour and the
        // wrapped kind.
        if (member.value == SpecialCandyType::ColorBomb) {
            EXPECT_EQ(value, 18);
            continue;
        }
        const std::string colour(EnumName(static_cast<CandyColor>(value % 6)));
        const char* kind = value < 6    ? "CandyHorizontalStriped"
                           : value < 12 ? "CandyVerticalStriped"
                                        : "CandyWrapped";
        EXPECT_EQ(std::string(member.name), colour + kind) << value;
    }
    // The loop takes its expected colour from CandyColor itself, so reordering both enumerations
    // together would still pass it. These literal names pin colour 2 to Orange.
    EXPECT_EQ(EnumName(static_cast<SpecialCandyType>(8)), "OrangeCandyVerticalStriped");
    EXPECT_EQ(EnumName(static_cast<SpecialCandyType>(14)), "OrangeCandyWrapped");
    // The first six CandyType values must line up with CandyColor, one for one. RandomCandy has no
    // colour, so the check stops at six.
    for (int value = 0; value < 6; ++value) {
        EXPECT_EQ(std::string(EnumName(static_cast<CandyType>(value))),
                  std::string(EnumName(static_cast<CandyColor>(value))) + "Candy");
    }
}

// A new state has no entries in its candy map. Reset clears the score and the flag, and gives
// every enumeration member a count of zero.
TEST(GameState, ResetGivesEveryMemberAZeroEntry) {
    GameState state;
    EXPECT_TRUE(state.collectedCandies.empty());
    state.score = 40;
    state.destroyedAllChocolates = true;
    // Counted before Reset so that the zero check below covers an old count being cleared, as well
    // as missing entries being added.
    state.AddCandy(CandyColor::Red);
    state.Reset();
    EXPECT_EQ(state.score, 0);
    EXPECT_FALSE(state.destroyedAllChocolates);
    EXPECT_EQ(state.collectedCandies.size(), 6u);
    EXPECT_EQ(state.collectedElements.size(), 5u);
    // None has an entry too, beside Honey, Ice, Syrup1 and Syrup2, which makes the five elements.
    EXPECT_TRUE(state.collectedElements.contains(ElementType::None));
    EXPECT_EQ(state.collectedSpecialBlocks.size(), 3u);
    EXPECT_EQ(state.collectedCollectables.size(), 2u);
    for (const auto& [colour, count] : state.collectedCandies) {
        EXPECT_EQ(count, 0) << EnumName(colour);
    }
    state.AddCandy(CandyColor::Red);
    state.AddCandy(CandyColor::Red);
    state.AddElement(ElementType::Syrup2);
    state.AddSpecialBlock(SpecialBlockType::Chocolate);
    state.AddCollectable(CollectableType::Watermelon);
    EXPECT_EQ(state.collectedCandies[CandyColor::Red], 2);
    EXPECT_EQ(state.collectedCandies[CandyColor::Blue], 0);
    EXPECT_EQ(state.collectedElements[ElementType::Syrup2], 1);
    EXPECT_EQ(state.collectedSpecialBlocks[SpecialBlockType::Chocolate], 1);
    EXPECT_EQ(state.collectedCollectables[CollectableType::Watermelon], 1);
}

// A goal is complete once its own count reaches the amount, with the amount itself included: 999
// of 1000 points is not enough, 1000 is. Counts of another kind leave it open.
TEST(Goals, CompleteAtTheAmountAndDescribeThemselves) {
    GameState state;
    state.Reset();
    ReachScoreGoal score;
    score.score = 1000;
    CollectCandyGoal candies;
    candies.candyType = CandyColor::Orange;
    candies.amount = 2;
    CollectElementGoal elements;
    elements.elementType = ElementType::Syrup1;
    elements.amount = 1;
    CollectSpecialBlockGoal blocks;
    blocks.specialBlockType = SpecialBlockType::Marshmallow;
    blocks.amount = 1;
    CollectCollectableGoal fruit;
    fruit.collectableType = CollectableType::Cherry;
    fruit.amount = 1;

    state.score = 999;
    EXPECT_FALSE(score.IsComplete(state));
    state.score = 1000;
    EXPECT_TRUE(score.IsComplete(state));

    state.AddCandy(CandyColor::Orange);
    // Two candies are now counted but only one is Orange, so a goal that added up all colours
    // would wrongly complete here.
    state.AddCandy(CandyColor::Blue);
    EXPECT_FALSE(candies.IsComplete(state));
    state.AddCandy(CandyColor::Orange);
    EXPECT_TRUE(candies.IsComplete(state));

    state.AddElement(ElementType::Syrup2);
    EXPECT_FALSE(elements.IsComplete(state));
    state.AddElement(ElementType::Syrup1);
    EXPECT_TRUE(elements.IsComplete(state));

    state.AddSpecialBlock(SpecialBlockType::Chocolate);
    EXPECT_FALSE(blocks.IsComplete(state));
    state.AddSpecialBlock(SpecialBlockType::Marshmallow);
    EXPECT_TRUE(blocks.IsComplete(state));

    EXPECT_FALSE(fruit.IsComplete(state));
    state.AddCollectable(CollectableType::Cherry);
    EXPECT_TRUE(fruit.IsComplete(state));

    // The text joins the amount with the enumeration member's name, so renaming a member changes
    // the goal's wording.
    EXPECT_EQ(score.ToString(), "Reach 1000 points");
    EXPECT_EQ(candies.ToString(), "Collect 2 Orange");
    EXPECT_EQ(elements.ToString(), "Collect 1 Syrup1");
    EXPECT_EQ(blocks.ToString(), "Collect 1 Marshmallow");
    EXPECT_EQ(fruit.ToString(), "Collect 1 Cherry");
    EXPECT_EQ(DestroyAllChocolateGoal{}.ToString(), "Destroy all chocolate");
}

// This goal differs from the others: IsComplete does not follow GameState directly.
// GameUi::UpdateGoals has to run after the flag is set, and that call both completes the goal and
// shows its tick.
TEST(Goals, ChocolateGoalWaitsForTheGoalDisplay) {
    Lumo::HeadlessEngine engine;
    auto* hud = Fondant::Game::UI::GameUi::Build(
        Lumo::UI::Controls::CreateCanvas("Canvas", 0, {1080, 1920})->GetObject());
    std::vector<std::unique_ptr<Goal>> goals;
    goals.push_back(std::make_unique<DestroyAllChocolateGoal>());
    // UpdateGoals later changes what this very goal answers, so the display works on the goals
    // passed here. The vector must stay alive while the display is being updated.
    hud->SetGoals(goals, false);
    const Goal& goal = *goals[0];
    Lumo::Object* tick = hud->goalEntries.at(0).tick->GetObject();

    GameState state;
    state.Reset();
    // Updating while the flag is still false shows that the call alone does not complete the goal
    // either.
    hud->UpdateGoals(state);
    EXPECT_FALSE(goal.IsComplete(state));
    state.destroyedAllChocolates = true;
    EXPECT_FALSE(goal.IsComplete(state)) << "the state alone does not complete the goal";
    hud->UpdateGoals(state);
    EXPECT_TRUE(goal.IsComplete(state));
    EXPECT_TRUE(tick->ActiveSelf());
}

TEST(ScoreOverride, TextIsTypeAndScore) {
    TileScore tile;
    tile.type = TileScoreType::SpecialBlock;
    tile.score = 40;
    ElementScore element;
    element.type = ElementType::Ice;
    element.score = 15;
    EXPECT_EQ(tile.ToString(), "SpecialBlock: 40");
    EXPECT_EQ(element.ToString(), "Ice: 15");
}

// The enumeration type of the argument selects the overload: TileScoreType makes a TileScore,
// ElementType an ElementScore. Both come back as the base type, ready to be moved into
// scoreOverrides.
std::unique_ptr<ScoreOverride> Override(TileScoreType type, int score) {
    auto entry = std::make_unique<TileScore>();
    entry->type = type;
    entry->score = score;
    return entry;
}

std::unique_ptr<ScoreOverride> Override(ElementType type, int score) {
    auto entry = std::make_unique<ElementScore>();
    entry->type = type;
    entry->score = score;
    return entry;
}

// GoogleTest builds a new fixture for each test, so overrides pushed by one test do not reach the
// next. The engine is declared before the configuration and is therefore built first and destroyed
// last.
class ConfigurationTest : public ::testing::Test {
protected:
    // Puts the component on a new object and returns a plain pointer that the tests use without
    // deleting.
    template <class T>
    T* MakeTile() {
        return Lumo::Object::Create("Tile")->AddComponent<T>();
    }
    Lumo::HeadlessEngine engine;
    GameConfiguration configuration;
};

// The first entry of the tile's own type decides the score, and with no such entry the default
// applies. With only NormalCandy at 20 listed, striped and wrapped candies get the default 10
// instead of 20.
TEST_F(ConfigurationTest, TileScoreAsksTheSpecialKindsFirst) {
    configuration.defaultTileScore = 10;
    configuration.scoreOverrides.push_back(Override(TileScoreType::NormalCandy, 20));
    auto* striped = MakeTile<StripedCandy>();
    auto* wrapped = MakeTile<WrappedCandy>();
    auto* plain = MakeTile<Candy>();
    // A striped candy is a Candy too, yet it is scored as a special candy.
    EXPECT_EQ(configuration.GetTileScore(*striped), 10);
    EXPECT_EQ(configuration.GetTileScore(*wrapped), 10);
    EXPECT_EQ(configuration.GetTileScore(*plain), 20);

    // An element entry ahead of the tile entries must be passed over: its 70 never appears as a
    // tile score.
    configuration.scoreOverrides.push_back(Override(ElementType::Honey, 70));
    configuration.scoreOverrides.push_back(Override(TileScoreType::SpecialCandy, 60));
    configuration.scoreOverrides.push_back(Override(TileScoreType::SpecialBlock, 40));
    configuration.scoreOverrides.push_back(Override(TileScoreType::Collectable, 100));
    configuration.scoreOverrides.push_back(Override(TileScoreType::SpecialCandy, 999));  // never reached
    EXPECT_EQ(configuration.GetTileScore(*striped), 60);
    EXPECT_EQ(configuration.GetTileScore(*MakeTile<ColorBomb>()), 60);
    EXPECT_EQ(configuration.GetTileScore(*MakeTile<Chocolate>()), 40);
    EXPECT_EQ(configuration.GetTileScore(*MakeTile<Collectable>()), 100);
    EXPECT_EQ(configuration.GetTileScore(*plain), 20);
}

// Entries of both classes share one list, so the lookup has to skip tile scores and other elements
// wherever they stand. An element without an entry, here Syrup2, falls back to defaultTileScore.
TEST_F(ConfigurationTest, ElementScoreFindsItsTypeInAnyOrder) {
    configuration.defaultTileScore = 5;
    configuration.scoreOverrides.push_back(Override(ElementType::Ice, 30));
    configuration.scoreOverrides.push_back(Override(ElementType::Honey, 40));
    EXPECT_EQ(configuration.GetElementScore(ElementType::Ice), 30);
    configuration.scoreOverrides.clear();
    configuration.scoreOverrides.push_back(Override(TileScoreType::NormalCandy, 90));
    configuration.scoreOverrides.push_back(Override(ElementType::Honey, 40));
    configuration.scoreOverrides.push_back(Override(ElementType::Ice, 30));
    EXPECT_EQ(configuration.GetElementScore(ElementType::Ice), 30);
    EXPECT_EQ(configuration.GetElementScore(ElementType::Syrup2), 5);
}

// Width and height must both match exactly, and the first matching entry wins: 1080 x 2340 gives
// 1.3, not the later 2.0. The turned screen, 2340 x 1080, matches nothing and gets the default
// 1.1.
TEST_F(ConfigurationTest, ZoomFollowsTheScreenSize) {
    configuration.defaultZoomLevel = 1.1f;
    ResolutionOverride first;
    first.width = 1080;
    first.height = 2340;
    first.zoomLevel = 1.3f;
    ResolutionOverride second = first;
    second.height = 2400;
    second.zoomLevel = 1.5f;
    ResolutionOverride sameSizeLater = first;
    sameSizeLater.zoomLevel = 2.0f;
    configuration.resolutionOverrides = {first, second, sameSizeLater};

    struct Case {
        int width, height;
        float zoom;
    } cases[] = {{1080, 2340, 1.3f}, {1080, 2400, 1.5f}, {1440, 3200, 1.1f}, {2340, 1080, 1.1f}};
    // The screen size is static and outlives this fixture, so it is kept here and put back after
    // the cases.
    const int width = Lumo::Screen::Width();
    const int height = Lumo::Screen::Height();
    for (const auto& c : cases) {
        Lumo::Screen::SetSize(c.width, c.height);
        EXPECT_FLOAT_EQ(configuration.GetZoomLevel(), c.zoom) << c.width << " x " << c.height;
    }
    Lumo::Screen::SetSize(width, height);
}

// The overrides are held by unique_ptr, so copying a configuration has to clone each entry.
// Setting the copy's score to 1 must leave the original at 30.
TEST(Configuration, DefaultsAndDeepCopies) {
    GameConfiguration configuration;
    for (const auto& member : EnumMembers(BoosterType{})) {
        EXPECT_EQ(configuration.ingameBoosterAmount.at(member.value), 1);
        EXPECT_EQ(configuration.ingameBoosterCost.at(member.value), 100);
    }
    configuration.scoreOverrides.push_back(Override(ElementType::Ice, 30));
    GameConfiguration copy = configuration;
    copy.scoreOverrides[0]->score = 1;
    EXPECT_EQ(configuration.GetElementScore(ElementType::Ice), 30);
}

}  // namespace
