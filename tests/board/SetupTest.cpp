// Level layout, pools, cell access and the camera fit.
#include <gtest/gtest.h>

#include "BoardFixture.h"
#include "common/PlaySeed.h"
#include "core/Errors.h"
#include "core/PooledObject.h"
#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/Physics2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/RectTransform.h"

using namespace Fondant::Game::Common;
using Fondant::Core::ObjectPool;

namespace {

// A full nine by nine board in the row notation, where "?" stands for a random candy.
std::vector<std::string> NineByNine() {
    return std::vector<std::string>(9, "? ? ? ? ? ? ? ? ?");
}

// Counts the copies currently handed out. It works because a pool parents its copies to its owner
// and deactivates them on return, so a copy moved under another parent would be missed.
int ActiveCopies(const ObjectPool* pool) {
    int active = 0;
    for (const Lumo::Object* child : pool->Owner()->Children()) {
        active += child->ActiveSelf() ? 1 : 0;
    }
    return active;
}

}  // namespace

using BoardSetupTest = BoardFixture;

TEST_F(BoardSetupTest, CellCentresFollowTheBoardCentreAndTheTileSize) {
    Build(NineByNine());
    rig.boardCenter->SetPosition({5, 2, 0});  // only its y counts
    // The layout is computed on reset, so the moved centre shows after this call.
    board->ResetLevelData(BoardTesting::LevelFromRows(NineByNine()));

    // Nine columns of width 1 centred on x = 0 run from -4 to 4. The rows are centred on y = 2 and
    // go downwards, from 2 + 4 = 6 to 2 - 4 = -2.
    EXPECT_EQ(board->tilePositions.front(), Lumo::Vec3(-4, 6, 0));
    EXPECT_EQ(board->tilePositions.back(), Lumo::Vec3(4, -2, 0));
    EXPECT_EQ(board->boardSize, Lumo::Vec2(9, 9));
    // Measured between the centres of the outer columns, 4 - (-4) = 8, which is one tile less than
    // the board's width of 9.
    EXPECT_FLOAT_EQ(board->boardCenterWidth, 8);
    EXPECT_FLOAT_EQ(board->tileW, 1);
    EXPECT_EQ(At(0, 0)->Position(), Lumo::Vec3(-4, 6, 0));
    const Tile* corner = At(8, 8)->GetComponent<Tile>();
    EXPECT_EQ(corner->x, 8);
    EXPECT_EQ(corner->y, 8);
    EXPECT_EQ(corner->board, board);
}

TEST_F(BoardSetupTest, BackgroundsAlternateAndHolesGetNone) {
    Build({"? ? ?", "? # ?", "? . ?"});
    // Searches the active copies of both background pools for one exactly at the given centre.
    // Inactive copies are skipped, since they may still hold an old position.
    const auto backgroundAt = [&](Lumo::Vec3 centre) -> std::string {
        for (ObjectPool* pool : {rig.tilePool->darkBgTilePool, rig.tilePool->lightBgTilePool}) {
            for (const Lumo::Object* copy : pool->Owner()->Children()) {
                if (copy->ActiveSelf() && copy->Position() == centre) {
                    return pool == rig.tilePool->darkBgTilePool ? "dark" : "light";
                }
            }
        }
        return "none";
    };
    // The shade follows column plus row: (0,0) gives 0 and is dark, (1,0) gives 1 and (1,2) gives
    // 3, both light.
    EXPECT_EQ(backgroundAt(Centre(0, 0)), "dark");
    EXPECT_EQ(backgroundAt(Centre(1, 0)), "light");
    EXPECT_EQ(backgroundAt(Centre(1, 1)), "none");   // hole
    EXPECT_EQ(backgroundAt(Centre(1, 2)), "light");  // null cell: background, no tile
    EXPECT_EQ(At(1, 1), nullptr);
    EXPECT_EQ(At(1, 2), nullptr);
    // Holes and null cells keep their place in the position list, so an index means the same cell
    // in every per-cell list.
    EXPECT_EQ(board->tilePositions.size(), 9u);
    // Nine cells less the one hole leave eight backgrounds.
    EXPECT_EQ(ActiveCopies(rig.tilePool->darkBgTilePool) + ActiveCopies(rig.tilePool->lightBgTilePool), 8);
}

TEST_F(BoardSetupTest, ElementsGoToTheirListsWithTheirDrawingOrder) {
    Build({"R:h G:i B:s", "Y:S O #", "R . G"});
    // The letter after the colon names the element. Cells are numbered row by row, so "Y:S", the
    // first of the second row, is index 3.
    EXPECT_NE(board->honeys[0], nullptr);
    EXPECT_NE(board->ices[1], nullptr);
    EXPECT_NE(board->syrups1[2], nullptr);
    EXPECT_NE(board->syrups2[3], nullptr);
    for (size_t i = 0; i < 9; ++i) {
        // Adds up the four lists for one cell: the first four cells must have exactly one element
        // and the others none, so nothing may land in a second list.
        const int present = (board->honeys[i] != nullptr) + (board->ices[i] != nullptr) +
                            (board->syrups1[i] != nullptr) + (board->syrups2[i] != nullptr);
        EXPECT_EQ(present, i < 4 ? 1 : 0) << "cell " << i;
    }
    // Ice has a higher sorting order than honey and syrup, so it is drawn over them.
    EXPECT_EQ(board->honeys[0]->GetComponent<Lumo::SpriteRenderer>()->sortingOrder, -1);
    EXPECT_EQ(board->ices[1]->GetComponent<Lumo::SpriteRenderer>()->sortingOrder, 1);
    EXPECT_EQ(board->syrups2[3]->GetComponent<Lumo::SpriteRenderer>()->sortingOrder, -1);
    EXPECT_EQ(board->honeys[0]->Position(), Centre(0, 0));
}

TEST_F(BoardSetupTest, LevelCellsBecomeTheirTileKinds) {
    Build({"R G- B| Y*", "@ M C U", "c w # ."});
    // Rows turns the board back into the notation it was built from, so input and output must be
    // the same text. That works here because no cell is random.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"R G- B| Y*", "@ M C U", "c w # ."}));
    for (int x = 0; x < 4; ++x) {
        EXPECT_TRUE(At(x, 0)->CompareTag("Tile"));
    }
    EXPECT_TRUE(At(0, 0)->GetComponent<Tile>()->destructable);
    EXPECT_FALSE(At(3, 1)->GetComponent<Tile>()->destructable);  // unbreakable
    EXPECT_FALSE(At(0, 2)->GetComponent<Tile>()->destructable);  // cherry
}

TEST_F(BoardSetupTest, CollectablesOnTheBoardAreNoLongerEligible) {
    // One cherry is already on the board, while the goals ask for two cherries and one watermelon.
    Level level = BoardTesting::LevelFromRows({"c ? ?", "? ? ?"});
    auto cherries = std::make_unique<CollectCollectableGoal>();
    cherries->collectableType = CollectableType::Cherry;
    cherries->amount = 2;
    auto melons = std::make_unique<CollectCollectableGoal>();
    melons->collectableType = CollectableType::Watermelon;
    melons->amount = 1;
    level.goals.push_back(std::move(cherries));
    level.goals.push_back(std::move(melons));
    Build(std::move(level));
    // The list holds one entry for each piece still to come: two cherries less the one on the
    // board, plus one watermelon.
    EXPECT_EQ(board->eligibleCollectables,
              (std::vector<CollectableType>{CollectableType::Cherry, CollectableType::Watermelon}));
}

TEST_F(BoardSetupTest, RandomCandiesStartWithoutALine) {
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        // Twenty fixed seeds give twenty different deals that stay the same from run to run.
        Lumo::Random::Seed(seed);
        Build(NineByNine(), "BGR");  // three colours: the no-line rule works hardest
        for (int y = 0; y < 9; ++y) {
            for (int x = 0; x < 9; ++x) {
                const std::string t = BoardTesting::TokenOf(*board, x, y);
                // Looking back two cells to the left and two up is enough: a line of three is
                // found at its last cell, and the first two columns or rows cannot end one.
                if (x >= 2) {
                    const bool row = BoardTesting::TokenOf(*board, x - 1, y) == t &&
                                     BoardTesting::TokenOf(*board, x - 2, y) == t;
                    EXPECT_FALSE(row) << "seed " << seed << " row line ending at " << x << "," << y;
                }
                if (y >= 2) {
                    const bool column = BoardTesting::TokenOf(*board, x, y - 1) == t &&
                                        BoardTesting::TokenOf(*board, x, y - 2) == t;
                    EXPECT_FALSE(column) << "seed " << seed << " column line ending at " << x << "," << y;
                }
            }
        }
        // Each round builds a whole rig, so the old one is destroyed and given a frame before the
        // next Build.
        Lumo::Object::Destroy(rig.root);
        host->Step();
    }
}

TEST_F(BoardSetupTest, GetAndSetTileIgnorePositionsOutsideTheBoard) {
    Build({"R G", "B Y"});
    Lumo::Object* red = At(0, 0);
    // One step outside on each side. Without a range check, (2, 0) on this board of width 2 would
    // come out as index 2, which is the cell (0, 1), and overwrite the B there.
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {2, 0}, {0, 2}}) {
        EXPECT_EQ(board->GetTile(x, y), nullptr);
        board->SetTile(red, x, y);
    }
    EXPECT_EQ(Rows(), (std::vector<std::string>{"R G", "B Y"}));
    // Inside the board null is a valid value and empties the cell.
    board->SetTile(nullptr, 1, 1);
    EXPECT_EQ(At(1, 1), nullptr);
}

TEST_F(BoardSetupTest, ReplayReturnsEveryObjectOfThePreviousLevel) {
    Build({"R:h G:i B", "M C c", "Y:S O:s #"});
    // Sums the copies in use over all tile pools: candies, blocks, collectables, elements and
    // backgrounds.
    const auto activeTotal = [&] {
        int total = 0;
        for (ObjectPool* pool : rig.tilePool->AllPools()) {
            total += ActiveCopies(pool);
        }
        return total;
    };
    const int first = activeTotal();
    // Nine cells with one hole make 8 tiles and 8 backgrounds, and four cells carry an element, 20
    // in all.
    EXPECT_EQ(first, 8 + 4 + 8);  // tiles, elements, backgrounds
    board->ResetLevelData(BoardTesting::LevelFromRows({"R G", "B Y"}));
    // Anything not handed back by the old level would be counted on top of these 8.
    EXPECT_EQ(activeTotal(), 4 + 0 + 4);
    EXPECT_EQ(ActiveCopies(rig.tilePool->honeyPool), 0);
    EXPECT_EQ(ActiveCopies(rig.tilePool->chocolatePool), 0);
}

TEST_F(BoardSetupTest, CameraFitsTheBoardIntoTheViewport) {
    Lumo::Screen::SetSize(1080, 2340);
    Build(NineByNine());
    Lumo::UI::Canvas* canvas = Lumo::UI::Controls::CreateCanvas("Hud", 0);
    Lumo::UI::RectTransform* viewport = Lumo::UI::Controls::CreateRect("BoardViewport", canvas->GetObject());
    viewport->sizeDelta = {1000, 1200};
    viewport->anchoredPosition = {0, -100};
    // Assigned after Build, so the fits made by the resets below are the first to use it.
    board->boardViewport = viewport;

    struct Case {
        float zoom;
        // World units shown by one screen pixel. At zoom 1 the nine columns fill the 1000 px
        // width, 9 / 1000 = 0.009; the height would need just 9 / 1200 = 0.0075, so the width
        // decides. At 1.5 the same 1000 px span 12 units.
        float unitsPerPixel;
    };
    for (const Case c : {Case{1.0f, 0.009f}, Case{1.5f, 0.012f}}) {
        board->gameConfig.defaultZoomLevel = c.zoom;
        board->ResetLevelData(BoardTesting::LevelFromRows(NineByNine()));
        // The orthographic size is half the visible height: 2340 px * 0.009 / 2 = 10.53 units at
        // zoom 1.
        EXPECT_NEAR(rig.camera->orthographicSize, 2340 * c.unitsPerPixel / 2, 1e-4) << "zoom " << c.zoom;
        // The viewport's centre sits 100 px below the screen's: the camera looks 100 px higher.
        EXPECT_NEAR(rig.camera->GetObject()->Position().y, 100 * c.unitsPerPixel, 1e-4);
        EXPECT_NEAR(rig.camera->GetObject()->Position().x, 0, 1e-5);
        EXPECT_FLOAT_EQ(rig.camera->GetObject()->Position().z, -10);
    }
    EXPECT_NEAR(rig.camera->orthographicSize, 14.04f, 1e-3);

    // Nothing changed: the next fit leaves the camera alone.
    rig.camera->orthographicSize = 3;
    board->FitCameraToViewport();
    EXPECT_FLOAT_EQ(rig.camera->orthographicSize, 3);
    // A changed viewport must make the next call fit again and overwrite the 3 set above.
    viewport->sizeDelta = {900, 1200};
    board->FitCameraToViewport();
    EXPECT_NE(rig.camera->orthographicSize, 3);
}

TEST_F(BoardSetupTest, WithoutAViewportTheBoardFillsTheCamera) {
    // On a square screen the longer side of the board decides the fit, here its three columns
    // against two rows.
    Lumo::Screen::SetSize(1000, 1000);
    Build({"? ? ?", "? ? ?"});
    // Width 3 over 1000 px decides: 0.003 units per pixel.
    EXPECT_NEAR(rig.camera->orthographicSize, 1.5f, 1e-5);
}

TEST_F(BoardSetupTest, AMissingLevelFileStopsTheLoadAndLeavesTheBoardEmpty) {
    Build({"? ?"});
    auto fresh = Fondant::Game::Scenes::BuildBoardRig(4);
    // The pools are set up by hand so that the load gets as far as the level file.
    fresh.board->InitializeObjectPools();
    // No game manager: the selected level is 0, and "Levels/0" does not exist.
    EXPECT_ANY_THROW(fresh.board->LoadLevel());
    EXPECT_TRUE(fresh.board->tiles.empty());
    EXPECT_EQ(fresh.board->boardSize, Lumo::Vec2(0, 0));
    // With a board size of zero there is nothing to fit, so the camera must keep the size it has.
    const float before = fresh.camera->orthographicSize;
    fresh.board->FitCameraToViewport();
    EXPECT_FLOAT_EQ(fresh.camera->orthographicSize, before);
}

TEST(ObjectPoolTest, HandsOutCopiesAndCountsOnlyTheOnesItHadToMake) {
    Lumo::HeadlessEngine host;
    Lumo::Object* owner = Lumo::Object::Create("Pool");
    auto* pool = owner->AddComponent<ObjectPool>();
    pool->initialSize = 2;
    // The prefab is a function that fits out each new copy, not an object to be cloned.
    pool->prefab = [](Lumo::Object& o) { o.AddComponent<Lumo::SpriteRenderer>(); };
    pool->Initialize();
    ASSERT_EQ(pool->instances.size(), 2u);
    EXPECT_FALSE(pool->instances[0]->ActiveSelf());
    EXPECT_EQ(pool->instances[0]->Parent(), owner);
    EXPECT_EQ(pool->instances[0]->GetComponent<Fondant::Core::PooledObject>()->pool, pool);

    // TotalMisses adds up all pools and may already be above zero from other tests, so it is
    // compared with this baseline. Misses belongs to this one pool and starts at zero.
    const int64_t missesBefore = ObjectPool::TotalMisses();
    Lumo::Object* a = pool->GetObject();
    Lumo::Object* b = pool->GetObject();
    EXPECT_TRUE(a->ActiveSelf());
    EXPECT_EQ(pool->Misses(), 0);
    Lumo::Object* c = pool->GetObject();  // the stack is empty: a new copy
    EXPECT_EQ(pool->Misses(), 1);
    EXPECT_EQ(ObjectPool::TotalMisses(), missesBefore + 1);
    EXPECT_EQ(c->Parent(), owner);

    pool->ReturnObject(a);
    // A second entry would let the pool hand the same object to two users at once.
    pool->ReturnObject(a);  // twice: still once on the stack
    EXPECT_EQ(pool->instances.size(), 1u);
    EXPECT_FALSE(a->ActiveSelf());

    // Reset takes back b and c, which are still in use. With a already on the stack that makes
    // three: the copy made on demand stays in the pool.
    pool->Reset();
    EXPECT_FALSE(b->ActiveSelf());
    EXPECT_FALSE(c->ActiveSelf());
    EXPECT_EQ(pool->instances.size(), 3u);
}

TEST(ObjectPoolTest, AReturnedCopyKeepsNoRunningMove) {
    Lumo::HeadlessEngine host;
    auto* pool = Lumo::Object::Create("Pool")->AddComponent<ObjectPool>();
    // This pool has no prefab and was never initialized, so the copy is made on request. Once
    // returned it is the sole one on the stack, and the next GetObject hands out the same object.
    Lumo::Object* copy = pool->GetObject();
    bool completed = false;
    Lumo::Tween::Move(copy, {5, 0, 0}, 0.5f).OnComplete([&] { completed = true; });
    host.Step();
    // Returning must cancel the move. Left running, it would drag the object away from its next
    // user and fire the callback of the old one.
    pool->ReturnObject(copy);
    copy = pool->GetObject();
    copy->SetPosition({0, 0, 0});
    // Twice the length of the move, so one that survived would have finished and reported by now.
    host.RunFor(1.0);
    EXPECT_FALSE(completed);
    EXPECT_EQ(copy->Position(), Lumo::Vec3(0, 0, 0));
}

TEST_F(BoardSetupTest, AReplayDuringASwapLeavesTheNewBoardOpenToInput) {
    Build({"G R R B", "R B Y G", "Y G B Y"});
    auto* driver = rig.root->AddComponent<BoardTesting::BoardInputDriver>();
    driver->board = board;
    host->PointerDownAtWorld(Centre(1, 1));
    host->Step();
    host->PointerMoveToWorld(Centre(2, 1));
    host->Step();
    // Makes sure that the reset below really falls in the middle of a swap. The pointer is also
    // still down, so a selection and a drag are open too.
    ASSERT_TRUE(board->currentlySwapping);
    board->ResetLevelData(BoardTesting::LevelFromRows({"G R R B", "R B Y G", "Y G B Y"}));
    // Gives anything left of the old swap time to finish and touch the new board.
    host->RunFor(1.0);
    EXPECT_FALSE(board->currentlySwapping);
    // A selection kept from before would point to a tile that has gone back to its pool.
    EXPECT_EQ(board->selectedTile, nullptr);
    EXPECT_FALSE(board->drag);
}

// The settle and generated-candy routines of the old level end with it: left running they
// would lock the new board and resolve or explode its tiles.
TEST_F(BoardSetupTest, AReplayStopsTheRoutinesOfTheLevelBeforeIt) {
    Build({"R G B", "G Y G", "B B R"});
    std::vector<Lumo::Object*> generated{At(0, 0), At(1, 1)};
    board->StartRoutine(board->ApplyGravityAsync(0.5f));
    board->StartRoutine(board->ExplodeGeneratedTilesAsync(generated));
    // Shows that the old routines hold the lock before the reset, so the check after it means
    // something.
    ASSERT_TRUE(board->inputLocked);
    // The new board starts with a finished line, R R R. A settle routine left over from the old
    // level would clear it and score, which the checks below would show.
    board->ResetLevelData(BoardTesting::LevelFromRows({"R R R", "G Y G", "B B Y"}));
    // Checked before any frame runs: the reset itself must release the lock, since the stopped
    // routine can no longer do so.
    EXPECT_FALSE(board->inputLocked);
    host->RunFor(3.0);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"R R R", "G Y G", "B B Y"}));
    EXPECT_FALSE(board->inputLocked);
    EXPECT_EQ(board->gameState.score, 0);
}

TEST_F(BoardSetupTest, PoolLookupsFollowTheEnumerations) {
    Build({"?"});
    const auto& tp = *rig.tilePool;
    // One or two samples for each lookup; a pool wired to the wrong colour, direction or kind
    // would show up as a different pointer.
    EXPECT_EQ(tp.GetCandyPool(CandyColor::Orange), tp.orangeCandyPool);
    EXPECT_EQ(tp.GetStripedCandyPool(StripeDirection::Horizontal, CandyColor::Red),
              tp.redCandyHorizontalStripedPool);
    EXPECT_EQ(tp.GetStripedCandyPool(StripeDirection::Vertical, CandyColor::Blue),
              tp.blueCandyVerticalStripedPool);
    EXPECT_EQ(tp.GetWrappedCandyPool(CandyColor::Yellow), tp.yellowCandyWrappedPool);
    EXPECT_EQ(tp.GetSpecialBlockPool(SpecialBlockType::Unbreakable), tp.unbreakablePool);
    EXPECT_EQ(tp.GetCollectablePool(CollectableType::Watermelon), tp.watermelonPool);
    const auto& fx = *rig.fxPool;
    EXPECT_EQ(fx.GetCandyExplosionPool(CandyColor::Purple), fx.purpleCandyExplosionPool);
    EXPECT_EQ(fx.GetStripedExplosionPool(StripeDirection::Vertical), fx.verticalStripedExplosionPool);
    EXPECT_EQ(fx.GetElementExplosion(ElementType::Syrup2), fx.syrupExplosionPool);
    // No element, and likewise the unbreakable block below, has no explosion. Callers get null and
    // must check for it.
    EXPECT_EQ(fx.GetElementExplosion(ElementType::None), nullptr);
    EXPECT_EQ(fx.GetSpecialBlockExplosion(SpecialBlockType::Unbreakable), nullptr);
    // Guards the wiring of the rig: a pool member left unset would appear here as null.
    for (ObjectPool* pool : tp.AllPools()) {
        EXPECT_NE(pool, nullptr);
    }
    for (ObjectPool* pool : fx.AllPools()) {
        EXPECT_NE(pool, nullptr);
    }
    // Candy templates carry their colour, stripes their direction.
    EXPECT_EQ(At(0, 0)->GetComponent<Lumo::BoxCollider2D>()->size, Lumo::Vec2(1, 1));
    // Takes a real copy, because colour and direction are set on the copy by its template and not
    // by the lookup.
    Lumo::Object* striped = tp.GetStripedCandyPool(StripeDirection::Vertical, CandyColor::Green)->GetObject();
    EXPECT_EQ(striped->GetComponent<StripedCandy>()->direction, StripeDirection::Vertical);
    EXPECT_EQ(striped->GetComponent<StripedCandy>()->color, CandyColor::Green);
}

TEST_F(BoardSetupTest, ALevelWhoseCellsDoNotFillTheBoardIsRefusedBeforeAnythingChanges) {
    Build({"R G", "B Y"});
    Level shortLevel = BoardTesting::LevelFromRows({"R G", "B Y"});
    // Three cells are left for a board of two by two.
    shortLevel.tiles.pop_back();
    EXPECT_THROW(board->ResetLevelData(std::move(shortLevel)), Fondant::Core::ArgumentError);
    Level empty = BoardTesting::LevelFromRows({"R G"});
    // A width of zero is refused as well, although the level still has cells.
    empty.width = 0;
    EXPECT_THROW(board->ResetLevelData(std::move(empty)), Fondant::Core::ArgumentError);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"R G", "B Y"}));  // the old board stands
}

// Each play of the game is dealt anew; a fixed seed deals every play alike, and a caller that
// seeds the generator itself (the bot, these tests) keeps its own seed.
TEST_F(BoardFixture, EachPlayIsDealtFromItsSeed) {
    using Fondant::Game::Common::PlaySeed;
    // The seed mode is shared by the whole process. The destructor resets it even when an ASSERT
    // or an exception ends the test early, so later tests can seed the generator themselves again.
    struct Restore {
        ~Restore() { PlaySeed::LeaveToCaller(); }
    } restore;
    const std::vector<std::string> randomRows = {"? ? ? ? ?", "? ? ? ? ?", "? ? ? ? ?", "? ? ? ? ?"};
    // One play: the reset chooses the seed according to the current mode, deals the random cells,
    // and Rows returns the result as text.
    const auto deal = [&] {
        board->ResetLevelData(BoardTesting::LevelFromRows(randomRows));
        return Rows();
    };
    Build(randomRows);

    PlaySeed::UseFixed(77);
    const auto first = deal();
    EXPECT_EQ(deal(), first);
    EXPECT_EQ(Lumo::Random::CurrentSeed(), 77u);

    PlaySeed::UseClock();
    const auto clockFirst = deal();
    // Read between the two deals, since the next reset replaces it with a new seed.
    const uint64_t clockSeed = Lumo::Random::CurrentSeed();
    EXPECT_NE(deal(), clockFirst);
    EXPECT_NE(Lumo::Random::CurrentSeed(), clockSeed);
    PlaySeed::UseFixed(clockSeed);  // the logged seed replays that play
    EXPECT_EQ(deal(), clockFirst);

    PlaySeed::LeaveToCaller();
    Lumo::Random::Seed(5);
    // Dealing uses up random numbers, so the caller has to seed again before the second deal to
    // get the same board.
    const auto callers = deal();
    Lumo::Random::Seed(5);
    EXPECT_EQ(deal(), callers);
    // Still 5, so the reset did not put a seed of its own in place of the caller's.
    EXPECT_EQ(Lumo::Random::CurrentSeed(), 5u);
}
