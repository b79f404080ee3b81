// Elements under tiles, special blocks, chocolate spread and collectables at the bottom.
#include <gtest/gtest.h>

#include <algorithm>
#include "BoardFixture.h"

#include "core/PooledObject.h"

using namespace Fondant::Game::Common;
using Fondant::Core::ObjectPool;

namespace {

int ActiveIn(const ObjectPool* pool) {
    int active = 0;
    for (const Lumo::Object* child : pool->Owner()->Children()) {
        active += child->ActiveSelf() ? 1 : 0;
    }
    return active;
}

}  // namespace

using BoardBlockersTest = BoardFixture;

TEST_F(BoardBlockersTest, EachRemovalTakesOneElementLayer) {
    struct Case {
        const char* token;
        ElementType first;  // counted by the first removal
        ElementType after;  // left on the cell
        const char* sound;
    };
    const std::vector<Case> cases = {
        {"R:h", ElementType::Honey, ElementType::None, "Honey"},
        {"R:i", ElementType::Ice, ElementType::None, "Ice"},
        {"R:s", ElementType::Syrup1, ElementType::None, "Syrup"},
        {"R:S", ElementType::Syrup2, ElementType::Syrup1, "Syrup"},
    };
    for (const Case& c : cases) {
        Build({std::string(c.token) + " G B"});
        board->gameConfig.scoreOverrides.clear();
        auto override = std::make_unique<ElementScore>();
        override->type = c.first;
        override->score = 70;
        board->gameConfig.scoreOverrides.push_back(std::move(override));
        board->DestroyElements(At(0, 0));
        EXPECT_EQ(board->level.tiles[0]->elementType, c.after) << c.token;
        EXPECT_EQ(board->gameState.collectedElements[c.first], 1) << c.token;
        EXPECT_EQ(board->gameState.score, 70) << c.token;
        EXPECT_EQ(Lumo::Audio::PlayCount(c.sound), 1) << c.token;
        EXPECT_EQ(ActiveIn(rig.fxPool->GetElementExplosion(c.first)), 1) << c.token;
        Lumo::Object::Destroy(rig.root);
        host->Step();
    }
}

TEST_F(BoardBlockersTest, TwoLayerSyrupNeedsTwoRemovals) {
    Build({"R:S G B"});
    Lumo::Object* twoLayers = board->syrups2[0];
    board->DestroyElements(At(0, 0));
    EXPECT_EQ(board->syrups2[0], nullptr);
    ASSERT_NE(board->syrups1[0], nullptr);
    EXPECT_FALSE(twoLayers->ActiveSelf());
    EXPECT_EQ(board->syrups1[0]->Position(), Centre(0, 0));
    EXPECT_EQ(board->syrups1[0]->GetComponent<Lumo::SpriteRenderer>()->sortingOrder, -1);

    board->DestroyElements(At(0, 0));
    EXPECT_EQ(board->syrups1[0], nullptr);
    EXPECT_EQ(board->level.tiles[0]->elementType, ElementType::None);
    EXPECT_EQ(board->gameState.collectedElements[ElementType::Syrup2], 1);
    EXPECT_EQ(board->gameState.collectedElements[ElementType::Syrup1], 1);
    EXPECT_EQ(ActiveIn(rig.tilePool->syrup1Pool) + ActiveIn(rig.tilePool->syrup2Pool), 0);

    board->DestroyElements(At(0, 0));  // nothing left: nothing counted
    EXPECT_EQ(board->gameState.collectedElements[ElementType::Syrup1], 1);
}

TEST_F(BoardBlockersTest, ARemovedCandyDestroysTheDestructableBlocksBesideIt) {
    Build({"B M Y", "C R U", "G M O"});
    board->DestroySpecialBlocks(At(1, 1), false);
    // Left chocolate, below and above marshmallows go; the unbreakable block on the right stays.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"B . Y", ". R U", "G . O"}));
    EXPECT_EQ(board->gameState.collectedSpecialBlocks[SpecialBlockType::Marshmallow], 2);
    EXPECT_EQ(board->gameState.collectedSpecialBlocks[SpecialBlockType::Chocolate], 1);
    EXPECT_EQ(board->gameState.collectedSpecialBlocks[SpecialBlockType::Unbreakable], 0);
    EXPECT_EQ(board->gameState.score, 30);
    EXPECT_TRUE(board->explodedChocolate);
    EXPECT_TRUE(board->gameState.destroyedAllChocolates);
    EXPECT_EQ(Lumo::Audio::PlayCount("Marshmallow"), 2);
    EXPECT_EQ(Lumo::Audio::PlayCount("Chocolate"), 1);
    EXPECT_EQ(ActiveIn(rig.fxPool->marshmallowExplosionPool), 2);
    EXPECT_EQ(ActiveIn(rig.fxPool->chocolateExplosionPool), 1);
}

TEST_F(BoardBlockersTest, ASpecialCandyInTheMatchSparesTheBlocksBesideIt) {
    Build({"B M Y", "C R U", "G C O"});
    board->DestroySpecialBlocks(At(1, 1), true);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"B M Y", "C R U", "G C O"}));
    EXPECT_FALSE(board->gameState.destroyedAllChocolates);

    board->DestroySpecialBlocks(At(1, 1), false);
    EXPECT_TRUE(board->gameState.destroyedAllChocolates);  // both chocolates went
    EXPECT_EQ(Rows()[2], "G . O");
}

TEST_F(BoardBlockersTest, ChocolateLeftElsewhereKeepsTheAllChocolateFlagClear) {
    Build({"C R G C"});
    board->DestroySpecialBlocks(At(1, 0), false);
    EXPECT_EQ(Rows()[0], ". R G C");
    EXPECT_FALSE(board->gameState.destroyedAllChocolates);
}

TEST_F(BoardBlockersTest, ABlockInTheExplosionIsAlsoHitByItsOwnRemoval) {
    Build({"R M G"});
    Lumo::Object* marshmallow = At(1, 0);
    board->DestroySpecialBlocks(marshmallow, false);
    EXPECT_EQ(At(1, 0), nullptr);
    EXPECT_FALSE(marshmallow->ActiveSelf());
    EXPECT_EQ(board->gameState.collectedSpecialBlocks[SpecialBlockType::Marshmallow], 1);
}

TEST_F(BoardBlockersTest, OneChocolateSpreadsIntoItsFirstFreeNeighbour) {
    // Neighbours are tried left, right, below, above.
    Build({"G Y B", "R:h C O", "B G Y"});
    Lumo::Object* red = At(0, 1);
    board->ExpandChocolate();
    EXPECT_EQ(Rows()[1], "C C O");
    EXPECT_FALSE(red->ActiveSelf());
    EXPECT_EQ(At(0, 1)->GetComponent<Tile>()->x, 0);
    EXPECT_EQ(At(0, 1)->Position(), Centre(0, 1));
    EXPECT_EQ(board->level.tiles[3]->elementType, ElementType::Honey);  // the element stays
    EXPECT_EQ(board->gameState.score, 0);
    EXPECT_EQ(board->gameState.collectedCandies[CandyColor::Red], 0);
    EXPECT_EQ(Lumo::Audio::PlayCount("ChocolateExpand"), 1);

    board->explodedChocolate = true;  // a chocolate went this turn: no spread
    board->ExpandChocolate();
    EXPECT_EQ(Rows()[1], "C C O");
}

TEST_F(BoardBlockersTest, AWalledInChocolateLetsAnotherOneSpread) {
    for (uint64_t seed = 1; seed <= 8; ++seed) {
        Lumo::Random::Seed(seed);
        Build({"C M # .", "U G C M", "# . U M"});
        board->ExpandChocolate();
        // The corner chocolate has only a block, the edge and a hole; the other takes its
        // left neighbour, the green candy.
        EXPECT_EQ(Rows(), (std::vector<std::string>{"C M # .", "U C C M", "# . U M"})) << "seed " << seed;
        Lumo::Object::Destroy(rig.root);
        host->Step();
    }
    Build({"C M", "U #"});
    board->ExpandChocolate();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"C M", "U #"}));
    EXPECT_EQ(Lumo::Audio::PlayCount("ChocolateExpand"), 0);
}

TEST_F(BoardBlockersTest, CollectablesLeaveWhenNothingButHolesUnbreakablesAndEmptyCellsIsBelow) {
    Build({"c w c c G", "R # . C .", "B U . B w", "G U # c Y"});
    EXPECT_TRUE(board->CheckCollectables());
    // Column 0: a candy is the bottom tile. Column 1: the watermelon rests on unbreakable
    // blocks and a hole. Column 2: the cherry on empty cells and a hole. Column 3: the bottom
    // cherry. Column 4: the yellow candy at the bottom.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"c . . c G", "R # . C .", "B U . B w", "G U # . Y"}));
    EXPECT_EQ(board->gameState.collectedCollectables[CollectableType::Cherry], 2);
    EXPECT_EQ(board->gameState.collectedCollectables[CollectableType::Watermelon], 1);
    EXPECT_EQ(Lumo::Audio::PlayCount("Collectable"), 3);
    EXPECT_EQ(board->gameState.score, 30);
    EXPECT_EQ(ActiveIn(rig.fxPool->collectableExplosionPool), 3);

    // Column 2 is empty now; column 3's top cherry rests on a chocolate.
    EXPECT_FALSE(board->CheckCollectables());
}

TEST_F(BoardBlockersTest, ACherryThatFallsOntoTheLastRowIsTakenAndItsCellRefilled) {
    Build({"c G B", ". Y G", "B B R"});
    board->level.availableColors = {CandyColor::Purple};
    board->StartRoutine(board->ApplyGravityAsync(0));
    Settle();
    EXPECT_EQ(board->gameState.collectedCollectables[CollectableType::Cherry], 0);  // it fell onto row 1
    // Drop the blue below it: the cherry reaches the bottom on the next settle.
    GameBoard::ReturnToPool(At(0, 2));
    board->SetTile(nullptr, 0, 2);
    board->StartRoutine(board->ApplyGravityAsync(0));
    Settle();
    EXPECT_EQ(board->gameState.collectedCollectables[CollectableType::Cherry], 1);
    EXPECT_NE(At(0, 2), nullptr);
    EXPECT_EQ(At(0, 2)->GetComponent<Collectable>(), nullptr);
}

TEST_F(BoardBlockersTest, ChocolateSpreadsOnlyAfterATurnThatDestroyedNone) {
    Build({"C G B", "R Y O", "B G C"}, "P");
    board->explodedChocolate = true;  // a chocolate went this turn
    board->StartRoutine(board->ApplyGravityAsync(0));
    Settle();
    EXPECT_FALSE(board->explodedChocolate);
    int chocolates = 0;
    for (const auto& row : Rows()) {
        chocolates += static_cast<int>(std::count(row.begin(), row.end(), 'C'));
    }
    EXPECT_EQ(chocolates, 2);

    board->StartRoutine(board->ApplyGravityAsync(0));  // the next stable board: one grows by one
    Settle();
    chocolates = 0;
    for (const auto& row : Rows()) {
        chocolates += static_cast<int>(std::count(row.begin(), row.end(), 'C'));
    }
    EXPECT_EQ(chocolates, 3);
    EXPECT_EQ(Lumo::Audio::PlayCount("ChocolateExpand"), 1);
}

class BoardBlockersThroughMovesTest : public BoardFixture {
protected:
    // The player swaps (0,1) up into (0,0), which lines up three reds in the top row.
    void PlayTheRedLine() {
        Drag(0, 1, 0, 0);
        ASSERT_TRUE(Settle());
    }
};

TEST_F(BoardBlockersThroughMovesTest, AMatchBesideAMarshmallowDestroysItAndCountsIt) {
    Build({"G R R B", "R B M G", "Y G B Y", "B Y G B"}, "PO");
    PlayTheRedLine();
    EXPECT_EQ(board->gameState.collectedSpecialBlocks[SpecialBlockType::Marshmallow], 1);
    EXPECT_EQ(Lumo::Audio::PlayCount("Marshmallow"), 1);
    EXPECT_EQ(board->gameState.collectedCandies[CandyColor::Red], 3);
}

TEST_F(BoardBlockersThroughMovesTest, IceUnderAMatchedCandyIsClearedAndTheCandyFallingInIsFree) {
    Build({"G R R:i B", "R B Y G", "Y G B Y"}, "PO");
    PlayTheRedLine();
    EXPECT_EQ(board->level.tiles[2]->elementType, ElementType::None);
    EXPECT_EQ(board->ices[2], nullptr);
    EXPECT_EQ(board->gameState.collectedElements[ElementType::Ice], 1);
    // The refilled candy on that cell can be picked now.
    host->PointerDownAtWorld(Centre(2, 0));
    Frames();
    EXPECT_EQ(board->selectedTile, At(2, 0));
}

TEST_F(BoardBlockersThroughMovesTest, AStripedCandyInTheMatchLeavesTheNeighbouringBlocks) {
    // The row below the line holds a marshmallow under the striped red; the striped candy's
    // own row is the line itself, so the marshmallow survives.
    Build({"G R R- B", "R B M G", "Y G B Y"}, "PO");
    PlayTheRedLine();
    EXPECT_EQ(board->gameState.collectedSpecialBlocks[SpecialBlockType::Marshmallow], 0);
    EXPECT_EQ(BoardTesting::TokenOf(*board, 2, 1), "M");
}
