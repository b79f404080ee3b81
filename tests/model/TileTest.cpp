/*
 * Tests tile components on a headless engine. One test distorts a tile's look, then switches its
 * object off and on, expecting the plain look back after each switch. The other passes one tile of
 * each of eight kinds a shared game state and checks which counters moved.
 */
#include <gtest/gtest.h>

#include "common/GameState.h"
#include "engine/Object.h"
#include "engine/SpriteRenderer.h"
#include "engine/Testing.h"
#include "tiles/Candy.h"
#include "tiles/Chocolate.h"
#include "tiles/Collectable.h"
#include "tiles/ColorBomb.h"
#include "tiles/Marshmallow.h"
#include "tiles/StripedCandy.h"
#include "tiles/Unbreakable.h"
#include "tiles/WrappedCandy.h"

using namespace Fondant::Game::Common;

namespace {

class TileTest : public ::testing::Test {
protected:
    void SetUp() override { state.Reset(); }
    template <class T>
    T* Make() {
        Lumo::Object* object = Lumo::Object::Create("Tile");
        // The renderer must be on the object because Spoil and ExpectPlain use the GetComponent
        // result without a null check.
        object->AddComponent<Lumo::SpriteRenderer>();
        return object->AddComponent<T>();
    }
    // Every value set here differs from the one ExpectPlain wants, so a reset that misses alpha,
    // scale or rotation is caught.
    static void Spoil(Lumo::Object* object) {
        object->GetComponent<Lumo::SpriteRenderer>()->color.a = 0.2f;
        object->SetLocalScale({1.7f, 0.3f, 2});
        object->SetLocalRotation(45);
    }
    static void ExpectPlain(Lumo::Object* object) {
        EXPECT_FLOAT_EQ(object->GetComponent<Lumo::SpriteRenderer>()->color.a, 1);
        EXPECT_EQ(object->LocalScale(), Lumo::Vec3::One());
        EXPECT_FLOAT_EQ(object->LocalRotation(), 0);
    }
    Lumo::HeadlessEngine engine;
    GameState state;
};

TEST_F(TileTest, TakingFromOrReturningToThePoolResetsTheLook) {
    auto* candy = Make<WrappedCandy>();
    Lumo::Object* object = candy->GetObject();
    engine.Step();
    Spoil(object);
    object->SetActive(false);  // back to the pool mid-animation
    ExpectPlain(object);
    // Spoiled again because the look is already plain here; otherwise the check after activation
    // would pass even if activating reset nothing.
    Spoil(object);
    object->SetActive(true);  // out of the pool again
    ExpectPlain(object);
}

TEST_F(TileTest, EachKindFeedsItsOwnCounter) {
    auto* candy = Make<Candy>();
    candy->color = CandyColor::Green;
    auto* striped = Make<StripedCandy>();
    striped->color = CandyColor::Yellow;
    auto* wrapped = Make<WrappedCandy>();
    // Shares yellow with the striped candy, so the two specials must add up to 2 under their
    // colour.
    wrapped->color = CandyColor::Yellow;
    Tile* tiles[] = {candy,
                     striped,
                     wrapped,
                     Make<Chocolate>(),
                     Make<Marshmallow>(),
                     Make<Unbreakable>(),
                     Make<ColorBomb>(),
                     Make<Collectable>()};
    for (Tile* tile : tiles) {
        tile->UpdateGameState(state);
    }
    EXPECT_EQ(state.collectedCandies[CandyColor::Green], 1);
    EXPECT_EQ(state.collectedCandies[CandyColor::Yellow], 2);
    EXPECT_EQ(state.collectedSpecialBlocks[SpecialBlockType::Chocolate], 1);
    EXPECT_EQ(state.collectedSpecialBlocks[SpecialBlockType::Marshmallow], 1);
    EXPECT_EQ(state.collectedSpecialBlocks[SpecialBlockType::Unbreakable], 1);
    // Colour bombs count for nothing; collectables count when they leave the board.
    EXPECT_EQ(state.collectedCollectables[CollectableType::Cherry], 0);
    // The total catches a count under a colour not checked above: 1 green + 2 yellow = 3, and a
    // colour bomb counted as a candy would make it 4.
    int candies = 0;
    for (const auto& [colour, count] : state.collectedCandies) {
        candies += count;
    }
    EXPECT_EQ(candies, 3);
    EXPECT_EQ(state.score, 0);
}

}  // namespace
