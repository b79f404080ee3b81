// What the start popup calls new: worked out from the levels before, one thing at a time.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/Level.h"
#include "common/LevelNews.h"

using namespace Fondant::Game::Common;

namespace {

// A 3 x 3 level of random candies with a score goal; `cells` lays tiles over it from the top left.
Level Make(int id, std::vector<std::unique_ptr<LevelTile>> cells = {}, LimitType limit = LimitType::Moves) {
    Level level;
    level.id = id;
    level.width = 3;
    level.height = 3;
    for (int i = 0; i < 9; ++i) {
        level.tiles.push_back(i < static_cast<int>(cells.size()) && cells[i] ? std::move(cells[i])
                                                                             : std::make_unique<CandyTile>());
    }
    level.limitType = limit;
    level.goals.push_back(std::make_unique<ReachScoreGoal>());
    return level;
}

template <class T, class V>
std::unique_ptr<LevelTile> Tile(V type, ElementType element = ElementType::None) {
    auto tile = std::make_unique<T>();
    tile->type = type;
    tile->elementType = element;
    return tile;
}

std::vector<std::unique_ptr<LevelTile>> Cells(std::unique_ptr<LevelTile> a, std::unique_ptr<LevelTile> b = nullptr) {
    std::vector<std::unique_ptr<LevelTile>> cells;
    cells.push_back(std::move(a));
    cells.push_back(std::move(b));
    return cells;
}

template <class G>
Level WithGoal(Level level, G goal) {
    level.goals.push_back(std::make_unique<G>(goal));
    return level;
}

}  // namespace

// A small level set in order; each level names what it brings.
TEST(LevelNewsTest, EachLevelAnnouncesWhatNoEarlierLevelHeld) {
    CollectElementGoal honey;
    honey.elementType = ElementType::Honey;
    CollectSpecialBlockGoal marshmallows;
    marshmallows.specialBlockType = SpecialBlockType::Marshmallow;
    CollectSpecialBlockGoal chocolates;
    chocolates.specialBlockType = SpecialBlockType::Chocolate;
    CollectCollectableGoal melons;
    melons.collectableType = CollectableType::Watermelon;
    CollectCandyGoal reds;

    std::vector<Level> set;
    // The first level: its special candies are new, its goals are simply the game.
    set.push_back(WithGoal(Make(1, Cells(Tile<SpecialCandyTile>(SpecialCandyType::RedCandyWrapped))), reds));
    // Honey with its goal: one line, the goal's row says the rest.
    set.push_back(WithGoal(Make(2, Cells(Tile<CandyTile>(CandyType::RandomCandy, ElementType::Honey))), honey));
    // Chocolate lies on the board with no goal of its own.
    set.push_back(Make(3, Cells(Tile<SpecialBlockTile>(SpecialBlockType::Chocolate))));
    // A goal of a new kind whose target is known: the kind is what is new.
    set.push_back(WithGoal(Make(4, Cells(Tile<SpecialBlockTile>(SpecialBlockType::Chocolate))), chocolates));
    // The same kind for a new block: the block is announced, the kind is known.
    set.push_back(WithGoal(Make(5, Cells(Tile<SpecialBlockTile>(SpecialBlockType::Marshmallow))), marshmallows));
    // Two new things at once, and fruit the refill brings in counts as met.
    set.push_back(WithGoal(Make(6, {}, LimitType::Time), melons));
    // Nothing new.
    set.push_back(WithGoal(Make(7, Cells(Tile<CandyTile>(CandyType::RandomCandy, ElementType::Honey))), melons));

    const std::vector<std::vector<Novelty>> expected = {
        {Novelty::Wrapped},
        {Novelty::Honey},
        {Novelty::Chocolate},
        {Novelty::BlockGoal},
        {Novelty::Marshmallow},
        {Novelty::Watermelon, Novelty::Clock},
        {},
    };
    std::map<Novelty, int> first;
    for (const Level& level : set) {
        LevelNews::Note(level, first);
    }
    for (size_t i = 0; i < set.size(); ++i) {
        EXPECT_EQ(LevelNews::NewIn(set[i], first), expected[i]) << "level " << set[i].id;
    }

    // Redrawn or reordered, the set says it anew: a level lifted to the front teaches its things
    // there and the one that taught them before is plain.
    Level early = Make(0, Cells(Tile<SpecialBlockTile>(SpecialBlockType::Chocolate)));
    LevelNews::Note(early, first);
    EXPECT_EQ(LevelNews::NewIn(early, first), (std::vector<Novelty>{Novelty::Chocolate}));
    EXPECT_TRUE(LevelNews::NewIn(set[2], first).empty());
}

// A level held in memory (the editor's play-test) is measured against the set as it stands.
TEST(LevelNewsTest, APlayTestedLevelIsComparedWithTheLevelsBeforeItsNumber) {
    std::map<Novelty, int> first;
    LevelNews::Note(Make(1), first);
    LevelNews::Note(Make(2, Cells(Tile<CollectableTile>(CollectableType::Cherry))), first);
    const Level draft = Make(2, Cells(Tile<SpecialBlockTile>(SpecialBlockType::Unbreakable),
                                      Tile<CandyTile>(CandyType::RandomCandy, ElementType::Syrup2)));
    EXPECT_EQ(LevelNews::NewIn(draft, first), (std::vector<Novelty>{Novelty::Unbreakable, Novelty::Syrup2}));
    const Level later = Make(3, Cells(Tile<CollectableTile>(CollectableType::Cherry)));
    EXPECT_TRUE(LevelNews::NewIn(later, first).empty());
}
