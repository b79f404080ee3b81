#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/GameConfiguration.h"
#include "common/Level.h"
#include "core/FileUtils.h"
#include "engine/Paths.h"
#include "engine/Resources.h"

using namespace Fondant::Game::Common;
using Fondant::Core::EnumName;
using Fondant::Core::FileUtils;
using Fondant::Core::ObjectSerializer;

// The levels and configuration the game ships with.
namespace {

std::string ReadResourceFile(const std::string& name) {
    std::ifstream in(Lumo::Paths::ResourcesPath() / (name + ".json"), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Shipped {
    std::string name;
    Level level;
};

std::vector<Shipped> ShippedLevels() {
    const ObjectSerializer serializer;
    std::vector<Shipped> levels;
    for (const std::string& name : Lumo::Resources::List("Levels")) {
        levels.push_back({name, FileUtils::LoadJsonFile<Level>(serializer, "Levels/" + name)});
    }
    return levels;
}

// A coloured candy the level file fixes (plain, striped or wrapped); random cells have none.
bool FixedColour(const LevelTile* tile, CandyColor& colour) {
    if (const auto* candy = dynamic_cast<const CandyTile*>(tile);
        candy && candy->type != CandyType::RandomCandy) {
        colour = static_cast<CandyColor>(candy->type);
        return true;
    }
    if (const auto* special = dynamic_cast<const SpecialCandyTile*>(tile);
        special && special->type != SpecialCandyType::ColorBomb) {
        colour = static_cast<CandyColor>(static_cast<int>(special->type) % 6);
        return true;
    }
    return false;
}

bool IsRandom(const LevelTile* tile) {
    const auto* candy = dynamic_cast<const CandyTile*>(tile);
    return candy && candy->type == CandyType::RandomCandy;
}

TEST(ShippedFiles, LoadAndAreWrittenExactlyAsTheSerializerWritesThem) {
    const ObjectSerializer serializer;
    const auto configuration = FileUtils::LoadJsonFile<GameConfiguration>(serializer, "game_configuration");
    EXPECT_GT(configuration.maxLives, 0);
    EXPECT_FALSE(configuration.iapItems.empty());
    EXPECT_EQ(serializer.Serialize(configuration), ReadResourceFile("game_configuration"));

    const auto levels = ShippedLevels();
    ASSERT_GE(levels.size(), 6u);
    for (const auto& shipped : levels) {
        EXPECT_EQ(std::to_string(shipped.level.id), shipped.name);
        EXPECT_EQ(serializer.Serialize(shipped.level), ReadResourceFile("Levels/" + shipped.name))
            << shipped.name;
    }
}

TEST(ShippedFiles, BetweenThemEveryKindIsUsed) {
    std::set<std::string> used;
    for (const auto& [name, level] : ShippedLevels()) {
        used.insert(std::string("limit ") + std::string(EnumName(level.limitType)));
        used.insert(std::string("award ") + std::string(EnumName(level.awardedSpecialCandyType)));
        for (const auto& tile : level.tiles) {
            if (!tile) {
                used.insert("empty cell");
                continue;
            }
            used.insert(std::string("element ") + std::string(EnumName(tile->elementType)));
            if (const auto* candy = dynamic_cast<const CandyTile*>(tile.get())) {
                used.insert(candy->type == CandyType::RandomCandy ? "random candy" : "fixed candy");
            } else if (const auto* special = dynamic_cast<const SpecialCandyTile*>(tile.get())) {
                const int value = static_cast<int>(special->type);
                used.insert(value < 6    ? "horizontal stripe"
                            : value < 12 ? "vertical stripe"
                            : value < 18 ? "wrapped"
                                         : "colour bomb");
            } else if (const auto* block = dynamic_cast<const SpecialBlockTile*>(tile.get())) {
                used.insert(std::string("block ") + std::string(EnumName(block->type)));
            } else if (const auto* collectable = dynamic_cast<const CollectableTile*>(tile.get())) {
                used.insert(std::string("collectable ") + std::string(EnumName(collectable->type)));
            } else if (dynamic_cast<const HoleTile*>(tile.get())) {
                used.insert("hole");
            }
        }
        for (const auto& goal : level.goals) {
            used.insert(std::string("goal ") + typeid(*goal).name());
        }
    }
    const char* wanted[] = {"limit Moves",
                            "limit Time",
                            "award Striped",
                            "award Wrapped",
                            "empty cell",
                            "hole",
                            "random candy",
                            "fixed candy",
                            "horizontal stripe",
                            "vertical stripe",
                            "wrapped",
                            "colour bomb",
                            "element Honey",
                            "element Ice",
                            "element Syrup1",
                            "element Syrup2",
                            "block Marshmallow",
                            "block Chocolate",
                            "block Unbreakable",
                            "collectable Cherry",
                            "collectable Watermelon"};
    for (const char* kind : wanted) {
        EXPECT_TRUE(used.contains(kind)) << kind;
    }
    const std::string goals[] = {
        typeid(ReachScoreGoal).name(),         typeid(CollectCandyGoal).name(),
        typeid(CollectElementGoal).name(),     typeid(CollectSpecialBlockGoal).name(),
        typeid(CollectCollectableGoal).name(), typeid(DestroyAllChocolateGoal).name()};
    for (const auto& goal : goals) {
        EXPECT_TRUE(used.contains("goal " + goal)) << goal;
    }
}

// Rules a level designer can get wrong without the loader noticing.
TEST(ShippedFiles, EveryLevelIsWinnableAsWritten) {
    for (const auto& [name, level] : ShippedLevels()) {
        SCOPED_TRACE("level " + name);
        EXPECT_GT(level.limit, 0);
        EXPECT_LT(level.score1, level.score2);
        EXPECT_LT(level.score2, level.score3);
        EXPECT_FALSE(level.goals.empty());

        std::map<ElementType, int> elements;
        std::map<SpecialBlockType, int> blocks;
        for (const auto& tile : level.tiles) {
            if (!tile) {
                continue;
            }
            ++elements[tile->elementType];
            if (tile->elementType == ElementType::Syrup2) {
                ++elements[ElementType::Syrup1];  // the second layer clears as one-layer syrup
            }
            if (const auto* block = dynamic_cast<const SpecialBlockTile*>(tile.get())) {
                ++blocks[block->type];
            }
            // Elements lie under candies; under a block they would outlast it unseen.
            if (tile->elementType != ElementType::None) {
                EXPECT_TRUE(dynamic_cast<const CandyTile*>(tile.get()) ||
                            dynamic_cast<const SpecialCandyTile*>(tile.get()));
            }
        }
        for (const auto& goal : level.goals) {
            if (const auto* g = dynamic_cast<const CollectCandyGoal*>(goal.get())) {
                EXPECT_NE(std::find(level.availableColors.begin(), level.availableColors.end(), g->candyType),
                          level.availableColors.end())
                    << goal->ToString();
            } else if (const auto* g = dynamic_cast<const CollectElementGoal*>(goal.get())) {
                EXPECT_LE(g->amount, elements[g->elementType]) << goal->ToString();
            } else if (const auto* g = dynamic_cast<const CollectSpecialBlockGoal*>(goal.get())) {
                EXPECT_NE(g->specialBlockType, SpecialBlockType::Unbreakable);
                EXPECT_LE(g->amount, blocks[g->specialBlockType]) << goal->ToString();
            } else if (dynamic_cast<const DestroyAllChocolateGoal*>(goal.get())) {
                EXPECT_GT(blocks[SpecialBlockType::Chocolate], 0);
            }
        }

        // Random candies avoid a line with the two cells left of them and the two above, but a
        // fixed candy placed after two random ones could still complete a line at level start.
        for (int y = 0; y < level.height; ++y) {
            for (int x = 0; x < level.width; ++x) {
                CandyColor colour{};
                if (!FixedColour(level.TileAt(x, y), colour)) {
                    continue;
                }
                for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}}) {
                    if (x - 2 * dx < 0 || y - 2 * dy < 0) {
                        continue;
                    }
                    bool blocked = false;
                    for (int step = 1; step <= 2; ++step) {
                        const LevelTile* before = level.TileAt(x - step * dx, y - step * dy);
                        CandyColor other{};
                        if (FixedColour(before, other) ? other != colour : !IsRandom(before)) {
                            blocked = true;
                        }
                    }
                    EXPECT_TRUE(blocked) << "a line may end at (" << x << ", " << y << ")";
                }
            }
        }
    }
}

}  // namespace
