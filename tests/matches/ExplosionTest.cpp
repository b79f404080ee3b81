/*
 * Builds small boards from text rows, removes tiles through matches, a booster or direct calls,
 * and compares what is left with the expected rows, counts, score, effects and sounds. Build sets
 * up the board for each case, and At, TileAt and Rows read it back. The ways of removing a tile
 * are contrasted: ExplodeTile fires specials, ExplodeTileNonRecursive takes one tile alone,
 * ExplodeTileViaBooster leaves the candy counts untouched, and ExplodeTileRecursive only lists
 * what would go. Cases in a loop depend on Build starting score and counters from zero.
 */
#include <functional>

#include "MatchTestSupport.h"

using namespace Fondant::Game::Common;
using MatchTesting::ActiveCount;
using MatchTesting::CandiesCounted;
using MatchTesting::CellsOf;
using Strings = std::vector<std::string>;

class ExplosionTest : public BoardFixture {
protected:
    Tile* TileAt(int x, int y) const { return GameBoard::TileOf(At(x, y)); }
};

TEST_F(ExplosionTest, SpecialCandiesInAMatchSetOffWhatTheyReach) {
    struct Case {
        const char* what;
        Strings rows;
        // The rows right after the blast, before anything falls, so "." marks a cleared cell.
        Strings after;
        int candies;
    };
    // A cell counts once however many blasts reach it. In the first case the row gives 5 and the
    // column 5, less the shared cell: 9 candies and 90 points. In the third, two squares of 9
    // overlap in 4 cells, which leaves 14.
    const Case cases[] = {
        {"a horizontal stripe whose row holds a vertical one clears both lines",
         {"B G O B G",    //
          "G O B O B",    //
          "R- R R G| O",  //
          "O B G B G",    //
          "B G O O B"},
         {"B G O . G",  //
          "G O B . B",  //
          ". . . . .",  //
          "O B G . G",  //
          "B G O . B"},
         9},
        {"a wrapped candy in the corner clears the part of its square on the board",
         {"R* R R G",  //
          "B G O B",   //
          "G O B G"},
         {". . . G",  //
          ". . O B",  //
          "G O B G"},
         5},
        {"a wrapped candy in another's square clears both squares, the overlap once",
         {"B G O B G O",   //
          "G R* R R O B",  //
          "O B O* G B G",  //
          "B O B G O B",   //
          "G B O B G O"},
         {". . . B G O",  //
          ". . . . O B",  //
          ". . . . B G",  //
          "B . . . O B",  //
          "G B O B G O"},
         14},
        {"a stripe in a wrapped candy's square fires its whole line",
         {"B G O B G",   //
          "G R* R R O",  //
          "G| B G O B",  //
          "B O B G O",   //
          "O B O B G"},
         {". . . B G",  //
          ". . . . O",  //
          ". . . O B",  //
          ". O B G O",  //
          ". B O B G"},
         12},
    };
    for (const Case& c : cases) {
        Build(c.rows);
        ASSERT_TRUE(board->HandleMatches(false)) << c.what;
        EXPECT_EQ(Rows(), c.after) << c.what;
        EXPECT_EQ(CandiesCounted(board->gameState), c.candies) << c.what;
        EXPECT_EQ(board->gameState.score, 10 * c.candies) << c.what;
    }
}

TEST_F(ExplosionTest, AStripeTakesWhatIsDestructableInItsRowAndNothingElse) {
    for (const bool everythingDestructable : {false, true}) {
        Build({
            "B G O B G O",   //
            "M R- R R U c",  //
            "G O B G B B",
        });
        // The stripe passes over U and c while their flag is false. Setting it by hand on the same
        // two tiles empties the row, so the flag decides and not the kind of tile.
        if (everythingDestructable) {
            TileAt(4, 1)->destructable = true;
            TileAt(5, 1)->destructable = true;
        }
        ASSERT_TRUE(board->HandleMatches(false));
        EXPECT_EQ(Rows()[1], everythingDestructable ? ". . . . . ." : ". . . . U c");
        EXPECT_EQ(Rows()[0], "B G O B G O") << "a special in the match spares the neighbours";
        // The marshmallow stands in the row itself and falls to the beam, hence 1 in both passes.
        EXPECT_EQ(board->gameState.collectedSpecialBlocks[SpecialBlockType::Marshmallow], 1);
    }
}

TEST_F(ExplosionTest, BlocksNextToAMatchSurviveWhenASpecialCandyTakesPart) {
    struct Case {
        const char* row;
        int marshmallows;
    };
    // The M sits above the middle of the match. Three plain reds damage it as a neighbour, giving
    // 1; with R- in the line only row 1 is swept, giving 0.
    for (const Case c : {Case{"G R R R O", 1}, Case{"G R- R R O", 0}}) {
        Build({"B G M B G", c.row, "O B G O B", "B O B G O"});
        ASSERT_TRUE(board->HandleMatches(false));
        EXPECT_EQ(board->gameState.collectedSpecialBlocks[SpecialBlockType::Marshmallow], c.marshmallows)
            << c.row;
        EXPECT_EQ(BoardTesting::TokenOf(*board, 2, 0), c.marshmallows ? "." : "M") << c.row;
    }
}

TEST_F(ExplosionTest, TheChainIsCollectedDepthFirstBeforeAnythingLeaves) {
    Build({
        "G| B O",  //
        "O R* G",  //
        "B G B",   //
        "G O G",   //
        "O B O",
    });
    // Taken before the call, so the last check can show that collecting changes no cell.
    const Strings before = Rows();
    std::vector<Lumo::Object*> exploded;
    // The wrapped candy reaches the 9 cells of its square and G| adds 0,3 and 0,4, so 11 distinct
    // cells are found. The start is listed once and the other 10 twice, which makes 21 entries;
    // whoever uses the list has to cope with duplicates.
    board->ExplodeTileRecursive(At(1, 1), exploded);
    Match asList;
    asList.tiles = exploded;
    // Each reached tile is listed by its finder and again by its own turn; the stripe's column
    // comes before the rest of the square.
    EXPECT_EQ(CellsOf(asList),
              "1,1 0,0 0,0 0,1 0,1 0,2 0,2 0,3 0,3 0,4 0,4 1,0 1,0 2,0 2,0 2,1 2,1 1,2 1,2 2,2 2,2");
    EXPECT_EQ(Rows(), before);
}

TEST_F(ExplosionTest, ATileThatAlreadyLeftOnlyAddsItsSound) {
    Build({"R G B", "G B R", "B R G"});
    // Kept from before the blast, because the cell is empty afterwards and At could no longer find
    // the candy.
    Lumo::Object* candy = At(0, 0);
    board->ExplodeTile(candy, false);
    // Both figures are read after the first blast, which already paid for the candy, so the checks
    // measure the second call alone.
    const int score = board->gameState.score;
    const int sounds = Lumo::Audio::PlayCount("CandyMatch");
    board->ExplodeTile(candy, false);
    EXPECT_EQ(board->gameState.score, score);
    EXPECT_EQ(board->gameState.collectedCandies[CandyColor::Red], 1);
    EXPECT_EQ(Lumo::Audio::PlayCount("CandyMatch"), sounds + 1);
    EXPECT_EQ(Rows(), (Strings{". G B", "G B R", "B R G"}));
}

TEST_F(ExplosionTest, AStaleStripeStillSweepsItsLastRow) {
    Build({"B G O B", "R G R- O", "G O B G"});
    Lumo::Object* stripe = At(2, 1);
    board->ExplodeTileNonRecursive(stripe);  // gone without firing
    ASSERT_EQ(Rows()[1], "R G . O");
    // The stripe is off the board but still knows its row, so the beam takes R, G and O.
    board->ExplodeTile(stripe, false);
    EXPECT_EQ(Rows()[1], ". . . .");
    // One red comes from the stripe's own removal and one from the plain R at 0,1; the second
    // blast does not count the stripe again.
    EXPECT_EQ(board->gameState.collectedCandies[CandyColor::Red], 2);
}

TEST_F(ExplosionTest, BoosterExplosionsScoreWithoutFeedingCandyGoals) {
    Build({"B G O", "G R M", "O B G"});
    // The marshmallow is damaged as a neighbour and still counts toward block goals; only the
    // colour count is left out.
    board->ExplodeTileViaBooster(At(1, 1));
    EXPECT_EQ(board->gameState.collectedCandies[CandyColor::Red], 0);
    EXPECT_EQ(board->gameState.collectedSpecialBlocks[SpecialBlockType::Marshmallow], 1);
    EXPECT_EQ(board->gameState.score, 20);  // the candy and the marshmallow beside it
    EXPECT_EQ(Rows()[1], "G . .");
}

TEST_F(ExplosionTest, RemovingASingleTileNeitherFiresNorDamagesAndRefusesWhatMustStay) {
    struct Case {
        const char* what;
        int x;
        int y;
        Strings after;
        int score;
    };
    // Doubles as the expected board for the two tiles that refuse to go.
    const Strings start = {"B R- G C", "G U c M", "O B G C"};
    const Case cases[] = {
        {"a stripe leaves alone", 1, 0, {"B . G C", "G U c M", "O B G C"}, 10},
        {"an unbreakable block stays", 1, 1, start, 0},
        {"a collectable stays", 2, 1, start, 0},
        {"a marshmallow goes without its neighbours", 3, 1, {"B R- G C", "G U c .", "O B G C"}, 10},
    };
    for (const Case& c : cases) {
        // Rebuilt for each case, since a removal changes the rows and the score is compared as a
        // total.
        Build(start);
        board->ExplodeTileNonRecursive(At(c.x, c.y));
        EXPECT_EQ(Rows(), c.after) << c.what;
        EXPECT_EQ(board->gameState.score, c.score) << c.what;
        EXPECT_FALSE(board->explodedChocolate) << c.what;
    }
}

TEST_F(ExplosionTest, RemovingTheLastChocolateSingleHandedlyCountsAsAllChocolateDestroyed) {
    Build({"C B C", "G R G"});
    board->ExplodeTileNonRecursive(At(0, 0));
    // The chocolate at 2,0 is still standing, so the flag has to wait until a removal leaves none.
    EXPECT_FALSE(board->gameState.destroyedAllChocolates);
    board->ExplodeTileNonRecursive(At(2, 0));
    EXPECT_TRUE(board->gameState.destroyedAllChocolates);
    EXPECT_EQ(board->gameState.collectedSpecialBlocks[SpecialBlockType::Chocolate], 2);
}

TEST_F(ExplosionTest, EachKindShowsItsOwnEffectsAndSound) {
    struct Case {
        const char* what;
        Strings rows;
        // Looks at the red pool only, so green and blue candies taken along by a beam or a square
        // do not raise it.
        int candyFx;
        // The row R- G . G has four cells but three tiles, and the empty cell gets no beam, hence
        // 3.
        int stripeFx;
        int wrappedFx;
        int bombFx;
        const char* sound;  // the one kind-specific sound, or empty
        int kills;
    };
    const Case cases[] = {
        {"plain candy", {"R G B G", "G B G B"}, 1, 0, 0, 0, "", 1},
        {"striped candy: one beam per tile of its row",
         {"R- G . G", "G B G B"},
         1,
         3,
         0,
         0,
         "LineVerticalHorizontal",
         0},
        {"wrapped candy", {"R* G B G", "G B G B"}, 1, 0, 1, 0, "CandyWrap", 0},
        {"colour bomb", {"@ G B G", "G B G B"}, 0, 0, 0, 1, "ColorBomb", 0},
    };
    for (const Case& c : cases) {
        Build(c.rows);
        // Fetched first, because after the blast the cell no longer leads to the object.
        auto* animator = At(0, 0)->GetComponent<Lumo::Animator>();
        board->ExplodeTile(At(0, 0), false);
        const Fondant::Core::FxPool& fx = *board->fxPool;
        EXPECT_EQ(ActiveCount(fx.redCandyExplosionPool), c.candyFx) << c.what;
        EXPECT_EQ(ActiveCount(fx.horizontalStripedExplosionPool), c.stripeFx) << c.what;
        EXPECT_EQ(ActiveCount(fx.wrappedExplosionPool), c.wrappedFx) << c.what;
        EXPECT_EQ(ActiveCount(fx.colorBombExplosionPool), c.bombFx) << c.what;
        // Going through the three names also checks that the other sounds stay silent. Totals are
        // compared, not differences, so the play counts must restart with each Build.
        for (const char* sound : {"LineVerticalHorizontal", "CandyWrap", "ColorBomb"}) {
            EXPECT_EQ(Lumo::Audio::PlayCount(sound), std::string(sound) == c.sound ? 1 : 0)
                << c.what << " " << sound;
        }
        EXPECT_EQ(animator->Count("Kill"), c.kills) << c.what;
    }
}

TEST_F(ExplosionTest, ANewSpecialStandsInItsCellWithASpawnEffect) {
    struct Case {
        const char* token;
        // A function, because the object can be made only after Build has set up the board for the
        // case.
        std::function<Lumo::Object*(GameBoard&)> create;
    };
    const Case cases[] = {
        {"O-", [](GameBoard& b) { return b.CreateHorizontalStripedTile(1, 1, CandyColor::Orange); }},
        {"O|", [](GameBoard& b) { return b.CreateVerticalStripedTile(1, 1, CandyColor::Orange); }},
        {"O*", [](GameBoard& b) { return b.CreateWrappedTile(1, 1, CandyColor::Orange); }},
        {"@", [](GameBoard& b) { return b.CreateColorBomb(1, 1); }},
    };
    for (const Case& c : cases) {
        // The centre is left empty so the new special has a free cell to stand in.
        Build({"B G O", "G . B", "O B G"});
        Lumo::Object* made = c.create(*board);
        ASSERT_EQ(made, At(1, 1)) << c.token;
        EXPECT_EQ(BoardTesting::TokenOf(*board, 1, 1), c.token);
        const Tile* tile = GameBoard::TileOf(made);
        // A special must know its board and cell; the stale stripe above shows that a blast works
        // from what the tile remembers.
        EXPECT_EQ(tile->board, board);
        EXPECT_EQ(tile->x, 1);
        EXPECT_EQ(tile->y, 1);
        EXPECT_EQ(made->Position(), Centre(1, 1));

        Fondant::Core::ObjectPool* spawn = board->fxPool->spawnParticlesPool;
        // Exactly one effect may be active before the search, so the active child the loop finds
        // is the one this creation started.
        ASSERT_EQ(ActiveCount(spawn), 1) << c.token;
        Lumo::Object* effect = nullptr;
        for (Lumo::Object* child : spawn->Owner()->Children()) {
            if (child->ActiveSelf()) {
                effect = child;
            }
        }
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->Position(), Centre(1, 1));
        EXPECT_TRUE(effect->GetComponent<Lumo::ParticleSystem>()->IsPlaying()) << c.token;
    }
}
