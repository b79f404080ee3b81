// Falls, refills, the no-line rule of new candies and the settle routine.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "BoardFixture.h"
#include "engine/Time.h"
#include "tiles/Tile.h"

using namespace Fondant::Game::Common;

class BoardGravityTest : public BoardFixture {
protected:
    // Starts a settle routine as a resolved move does, and runs it to its end.
    void SettleFrom(float delay) {
        board->StartRoutine(board->ApplyGravityAsync(delay));
        Settle();
    }
};

TEST_F(BoardGravityTest, TilesFallThroughHolesAndNewCandiesDropFromAboveTheTopRow) {
    Build({"R G B", "# Y G", ". B R", ". G B"});
    Lumo::Object* red = At(0, 0);
    board->ApplyGravityInternal();

    EXPECT_EQ(At(0, 3), red);      // through the hole, onto the last row
    EXPECT_EQ(At(0, 1), nullptr);  // the hole stays empty
    ASSERT_NE(At(0, 0), nullptr);  // refilled
    ASSERT_NE(At(0, 2), nullptr);
    // Two empty cells: the new tile for the top starts two cell heights above the top cell,
    // the one for row 2 one height above.
    const Lumo::Vec3 top = Centre(0, 0);
    EXPECT_EQ(At(0, 0)->Position(), Lumo::Vec3(top.x, top.y + 2, top.z));
    EXPECT_EQ(At(0, 2)->Position(), Lumo::Vec3(top.x, top.y + 1, top.z));
    EXPECT_EQ(At(0, 2)->GetComponent<Tile>()->y, 2);

    // Tile.y of a falling tile follows when its fall is over, 0.5 s later.
    EXPECT_EQ(red->GetComponent<Tile>()->y, 0);
    host->RunFor(0.45);
    EXPECT_EQ(red->GetComponent<Tile>()->y, 0);
    host->RunFor(0.1);
    EXPECT_EQ(red->GetComponent<Tile>()->y, 3);
    EXPECT_EQ(red->Position(), Centre(0, 3));
    EXPECT_EQ(At(0, 0)->Position(), Centre(0, 0));
    EXPECT_EQ(At(0, 2)->Position(), Centre(0, 2));
}

TEST_F(BoardGravityTest, AFallFollowsAQuadraticEaseIn) {
    Build({"R G", ". Y", ". B", ". G", ". R"});
    Lumo::Object* red = At(0, 0);
    const Lumo::Vec3 from = red->Position();
    board->ApplyGravityInternal();
    host->RunFor(0.25);
    const float fraction = (from.y - red->Position().y) / (from.y - Centre(0, 4).y);
    EXPECT_NEAR(fraction, 0.25f, 0.05f);  // half the time, a quarter of the way
}

TEST_F(BoardGravityTest, ASpecialBlockClosesItsColumn) {
    Build({". G B", "R Y G", "G B R", "B G Y", "C R B", ". Y G", ". B R"});
    Lumo::Object* red = At(0, 1);
    Lumo::Object* chocolate = At(0, 4);
    board->ApplyGravityInternal();
    EXPECT_EQ(At(0, 4), chocolate);  // never moves
    EXPECT_EQ(At(0, 5), nullptr);    // below it nothing falls in and nothing is refilled
    EXPECT_EQ(At(0, 6), nullptr);
    EXPECT_EQ(At(0, 1), red);      // above it the column is full: nothing moves
    ASSERT_NE(At(0, 0), nullptr);  // the empty cell above the block is refilled
    EXPECT_EQ(At(0, 0)->Position().y, Centre(0, 0).y + 1);
}

TEST_F(BoardGravityTest, ThreeEmptyCellsAtTheTopAreFilledFromAStackThatLandsTogether) {
    Build({". G B", ". Y G", ". B R", "R G B"});
    board->ApplyGravityInternal();
    const Lumo::Vec3 top = Centre(0, 0);
    for (int y = 0; y < 3; ++y) {
        EXPECT_FLOAT_EQ(At(0, y)->Position().y, top.y + static_cast<float>(3 - y)) << "row " << y;
    }
    host->RunFor(0.45);
    for (int y = 0; y < 3; ++y) {
        EXPECT_NE(At(0, y)->Position(), Centre(0, y));
    }
    host->RunFor(0.07);
    for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(At(0, y)->Position(), Centre(0, y));
        EXPECT_GE(At(0, y)->GetComponent<Lumo::Animator>()->Count("Falling"), 1);
    }
}

TEST_F(BoardGravityTest, NewCandiesNeverCompleteALineToTheLeftOrAbove) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        std::string colors;
        std::vector<CandyColor> excluded;
    };
    const std::vector<Case> cases = {
        {"two reds to the left", {"B G O", "Y O G", "R R ."}, "BGORY", {CandyColor::Red}},
        {"two blues above", {"G Y B", "O Y B", "R G ."}, "BGORY", {CandyColor::Blue}},
        {"both", {"G Y B", "O Y B", "R R ."}, "BGORY", {CandyColor::Red, CandyColor::Blue}},
        {"a striped candy counts by its colour", {"O Y @", "G Y @", "R R- ."}, "BGORY", {CandyColor::Red}},
        {"different colours exclude nothing", {"O Y B", "G Y G", "R B ."}, "RB", {}},
    };
    for (const Case& c : cases) {
        Build(c.rows, c.colors);
        std::map<CandyColor, int> seen;
        for (int i = 0; i < 300; ++i) {
            Lumo::Object* tile = board->CreateTile(2, 2, false);
            ASSERT_NE(tile, nullptr);
            seen[tile->GetComponent<Candy>()->color]++;
            EXPECT_EQ(tile->GetComponent<Tile>()->x, 2);
            GameBoard::ReturnToPool(tile);
        }
        for (CandyColor excluded : c.excluded) {
            EXPECT_EQ(seen[excluded], 0) << c.name;
        }
        const size_t allowed = c.colors.size() - c.excluded.size();
        const auto drawn =
            std::count_if(seen.begin(), seen.end(), [](const auto& entry) { return entry.second > 0; });
        EXPECT_EQ(static_cast<size_t>(drawn), allowed) << c.name;  // every other available colour turns up
        Lumo::Object::Destroy(rig.root);
        host->Step();
    }
}

TEST_F(BoardGravityTest, ARefilledCellGetsAPendingCollectableWithChancePlusOneInAHundred) {
    Level level = BoardTesting::LevelFromRows({"B G O", "R Y ."});
    level.collectableChance = 10;
    Build(std::move(level));
    int cherries = 0;
    const int trials = 4000;
    for (int i = 0; i < trials; ++i) {
        board->eligibleCollectables = {CollectableType::Cherry};
        Lumo::Object* tile = board->CreateTile(2, 1, true);
        if (tile->GetComponent<Collectable>()) {
            ++cherries;
            EXPECT_TRUE(board->eligibleCollectables.empty());
        }
        GameBoard::ReturnToPool(tile);
    }
    EXPECT_NEAR(static_cast<double>(cherries) / trials, 0.11, 0.02);

    board->eligibleCollectables.clear();
    board->level.collectableChance = 100;
    for (int i = 0; i < 50; ++i) {
        Lumo::Object* tile = board->CreateTile(2, 1, true);
        EXPECT_EQ(tile->GetComponent<Collectable>(), nullptr);
        GameBoard::ReturnToPool(tile);
    }
    // A layout never places collectables at random.
    board->eligibleCollectables = {CollectableType::Cherry};
    for (int i = 0; i < 50; ++i) {
        Lumo::Object* tile = board->CreateTile(2, 1, false);
        EXPECT_EQ(tile->GetComponent<Collectable>(), nullptr);
        GameBoard::ReturnToPool(tile);
    }
}

// The roll is the first draw for a refilled cell, a number in 0..99, and a roll equal to the
// chance still brings the collectable. Replaying one seed for each of the hundred rolls gives
// exact counts instead of a rate.
TEST_F(BoardGravityTest, TheCollectableRollCountsTheChanceItselfAsAHit) {
    Build(BoardTesting::LevelFromRows({"B G O", "R Y ."}));
    std::map<int, uint64_t> seedOfRoll;
    for (uint64_t seed = 1; seedOfRoll.size() < 100; ++seed) {
        ASSERT_LT(seed, 100'000u) << "the generator never drew some roll";
        Lumo::Random::Seed(seed);
        seedOfRoll.emplace(Lumo::Random::Range(0, 100), seed);
    }
    const auto brings = [this, &seedOfRoll](int roll) {
        board->eligibleCollectables = {CollectableType::Cherry};
        Lumo::Random::Seed(seedOfRoll.at(roll));
        Lumo::Object* tile = board->CreateTile(2, 1, true);
        const bool collectable = tile->GetComponent<Collectable>() != nullptr;
        GameBoard::ReturnToPool(tile);
        return collectable;
    };
    for (int chance : {0, 1, 10, 50, 98, 99}) {
        board->level.collectableChance = chance;
        EXPECT_TRUE(brings(chance)) << "a roll of exactly " << chance;
        if (chance < 99) {
            EXPECT_FALSE(brings(chance + 1)) << "a roll of " << chance + 1 << " against " << chance;
        }
        int hits = 0;
        for (int roll = 0; roll < 100; ++roll) {
            hits += brings(roll) ? 1 : 0;
        }
        EXPECT_EQ(hits, chance + 1) << "chance " << chance;
    }
}

TEST_F(BoardGravityTest, TheFallingSoundPlaysOncePerPassAndNotForRefillsAlone) {
    Build({". G B", ". Y G", "R B R"});
    board->ApplyGravityInternal();  // only new candies drop in
    host->RunFor(0.6);
    EXPECT_EQ(Lumo::Audio::PlayCount("CandyFalling"), 0);

    Build({"R G B", "G Y G", ". . ."});
    board->ApplyGravityInternal();  // three tiles fall in one pass
    host->RunFor(0.6);
    EXPECT_EQ(Lumo::Audio::PlayCount("CandyFalling"), 1);

    // A second pass starting while the first one's tiles are still falling: each plays once.
    Build({"R G B", "G Y G", ". . ."});
    const int before = Lumo::Audio::PlayCount("CandyFalling");
    board->ApplyGravityInternal();
    host->RunFor(0.2);
    GameBoard::ReturnToPool(At(2, 2));  // the cell the right column fell into empties again
    board->tiles[2 + 2 * 3] = nullptr;
    board->ApplyGravityInternal();
    host->RunFor(0.6);
    EXPECT_EQ(Lumo::Audio::PlayCount("CandyFalling") - before, 2);
}

TEST_F(BoardGravityTest, TheLastSettlePassReleasesInputAndRestartsTheHint) {
    Build({"R G B", "G Y G", "B B R"});
    board->explodedChocolate = true;
    board->StartRoutine(board->ApplyGravityAsync(0));
    EXPECT_TRUE(board->inputLocked);
    EXPECT_FALSE(board->suggestedMatchRoutine);
    Settle();
    EXPECT_FALSE(board->inputLocked);
    EXPECT_FALSE(board->explodedChocolate);
    EXPECT_TRUE(board->suggestedMatchRoutine);
}

// Settle passes chained by falls and refills. Unbreakable blocks across the top row close the
// columns, so nothing comes in but what a case lets in, and every pass is known in advance.
TEST_F(BoardGravityTest, EachLineAFallOrRefillMakesIsResolvedInItsOwnPassUntilTheBoardIsStable) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        std::string colors;  // what refills draw from
        int passes;          // passes that resolved a line
        std::map<CandyColor, int> collected;
        std::vector<std::string> after;
    };
    const std::vector<Case> cases = {
        {"a refill completes a line",
         {"U U .", "R R .", "G B O"},
         "R",
         1,
         {{CandyColor::Red, 3}},
         {"U U R", ". . R", "G B O"}},
        {"one cascade",
         {"U U U", "O P R", "P O R", "G P O", "G O Y", "B B Y", "G P Y"},
         "R",
         1,
         {{CandyColor::Yellow, 3}},
         {"U U U", "O P .", "P O .", "G P .", "G O R", "B B R", "G P O"}},
        {"two cascades: the fall makes a row",
         {"U U U", "O P R", "P O B", "G P O", "G O Y", "B B Y", "R P Y"},
         "R",
         2,
         {{CandyColor::Yellow, 3}, {CandyColor::Blue, 3}},
         {"U U U", ". . .", "O P .", "P O .", "G P .", "G O R", "R P O"}},
        {"three cascades: the row's fall makes a column",
         {"U U U", "O P R", "P O B", "G P O", "G O Y", "B B Y", "G P Y"},
         "R",
         3,
         {{CandyColor::Yellow, 3}, {CandyColor::Blue, 3}, {CandyColor::Green, 3}},
         {"U U U", ". . .", ". P .", ". O .", ". P .", "O O R", "P P O"}},
    };
    for (const Case& c : cases) {
        Build(c.rows, c.colors);
        board->StartRoutine(board->ApplyGravityAsync(0));
        // Frame by frame, as the player's input sees it: input comes back once every pass has
        // run, and stays back.
        ASSERT_TRUE(host->RunUntil([this] { return !board->inputLocked; }, 60)) << c.name;
        EXPECT_EQ(board->consecutiveCascades, c.passes) << c.name;
        EXPECT_EQ(Rows(), c.after) << c.name;
        EXPECT_FALSE(host->RunUntil([this] { return board->inputLocked; }, 3)) << c.name;
        EXPECT_EQ(Rows(), c.after) << c.name;

        EXPECT_EQ(board->gameState.score, 30 * c.passes) << c.name;
        int total = 0;
        for (const auto& [color, count] : board->gameState.collectedCandies) {
            const auto expected = c.collected.find(color);
            EXPECT_EQ(count, expected == c.collected.end() ? 0 : expected->second)
                << c.name << ": colour " << BoardTesting::ColorLetter(color);
            total += count;
        }
        EXPECT_EQ(total, 3 * c.passes) << c.name;
    }
}

TEST_F(BoardGravityTest, TheDelayOfASettleRoutineComesBeforeTheFall) {
    Build({"R G B", "G Y G", ". B R"});
    board->StartRoutine(board->ApplyGravityAsync(0.5f));
    host->RunFor(0.4);
    EXPECT_EQ(At(0, 2), nullptr);
    host->RunFor(0.2);
    EXPECT_NE(At(0, 2), nullptr);
}

TEST_F(BoardGravityTest, DuringTheAwardAPassRefillsButResolvesNoLine) {
    Build({"R R R", "G Y G", ". B Y"});
    board->currentlyAwarding = true;
    SettleFrom(0);
    EXPECT_EQ(Rows()[0], "R R R");
    EXPECT_NE(At(0, 2), nullptr);
}

TEST_F(BoardGravityTest, CandyKindQueries) {
    Build({"R R- R| R* @ M c"});
    const bool normal[] = {true, false, false, false, false, false, false};
    const bool special[] = {false, true, true, true, true, false, false};
    for (int x = 0; x < 7; ++x) {
        EXPECT_EQ(GameBoard::IsNormalCandy(At(x, 0)), normal[x]) << x;
        EXPECT_EQ(GameBoard::IsSpecialCandy(At(x, 0)), special[x]) << x;
    }
    EXPECT_FALSE(GameBoard::IsNormalCandy(nullptr));
    board->level.availableColors = {CandyColor::Purple};
    EXPECT_EQ(board->GetRandomCandyColor(), CandyColor::Purple);
}

// A pass that resolves a line and also takes a cherry at the bottom hands over to exactly one
// follow-up: the line's own settle routine fills the cherry's cell too. A second routine beside
// it would close the turn twice (two chocolate spreads) and could free input mid-cascade.
TEST_F(BoardGravityTest, APassThatResolvesALineAndTakesACherryStartsOneFollowUp) {
    // The chocolate closes column 0, so (0,1) stays empty after the reds go.
    Build({"C G B G B", "B O G O G", "G B O B O", "R R R B c"});
    board->eligibleCollectables.clear();
    board->StartRoutine(board->ApplyGravityAsync(0));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(board->gameState.collectedCollectables[CollectableType::Cherry], 1);
    EXPECT_EQ(Lumo::Audio::PlayCount("ChocolateExpand"), 1);
    int chocolates = 0;
    for (const auto& row : Rows()) {
        chocolates += static_cast<int>(std::count(row.begin(), row.end(), 'C'));
    }
    EXPECT_EQ(chocolates, 2);
    for (int y = 0; y < board->level.height; ++y) {
        for (int x = 0; x < board->level.width; ++x) {
            if (const Tile* tile = GameBoard::TileOf(At(x, y))) {
                EXPECT_EQ(tile->x, x);
                EXPECT_EQ(tile->y, y);
            }
        }
    }
}
