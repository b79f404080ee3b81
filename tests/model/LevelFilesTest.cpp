/*
 * Loads the shipped levels and configuration and checks that they survive a round trip through the
 * serializer, use the listed kinds between them, pass LevelCheck and bring in new things one at a
 * time. ShippedLevels reads the files again for each test, so the tests share no loaded state. The
 * remaining tests work on text held in the code: small configurations go through two readers that
 * must agree, and SoundLevel gives a level LevelCheck accepts, which each case then spoils in one
 * place.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/GameConfiguration.h"
#include "common/Level.h"
#include "common/LevelCheck.h"
#include "common/LevelNews.h"
#include "core/FileUtils.h"
#include "engine/Paths.h"
#include "engine/Resources.h"
#include "services/ProgressDefaults.h"

using namespace Fondant::Game::Common;
using Fondant::Core::EnumName;
using Fondant::Core::FileUtils;
using Fondant::Core::ObjectSerializer;

// The levels and configuration the game ships with.
namespace {

// Opened in binary so that line endings arrive untouched, because the result is compared byte for
// byte. A missing file gives an empty string and no error here; the comparison is what fails.
std::string ReadResourceFile(const std::string& name) {
    std::ifstream in(Lumo::Paths::ResourcesPath() / (name + ".json"), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Shipped {
    // The file name without its extension; it has to equal the level's id.
    std::string name;
    Level level;
};

std::vector<Shipped> ShippedLevels() {
    const ObjectSerializer serializer;
    std::vector<Shipped> levels;
    // The listed names carry no ".json", so the same name serves the loader here and
    // ReadResourceFile, which adds the extension itself.
    for (const std::string& name : Lumo::Resources::List("Levels")) {
        levels.push_back({name, FileUtils::LoadJsonFile<Level>(serializer, "Levels/" + name)});
    }
    return levels;
}

TEST(ShippedFiles, LoadAndAreWrittenExactlyAsTheSerializerWritesThem) {
    const ObjectSerializer serializer;
    const auto configuration = FileUtils::LoadJsonFile<GameConfiguration>(serializer, "game_configuration");
    EXPECT_GT(configuration.maxLives, 0);
    EXPECT_FALSE(configuration.iapItems.empty());
    // Equality covers key order, spacing and number format as well as values, so a file edited by
    // hand into another layout fails even if it loads the same.
    EXPECT_EQ(serializer.Serialize(configuration), ReadResourceFile("game_configuration"));

    const auto levels = ShippedLevels();
    // Without a lower bound, an empty folder would let the loop below pass with nothing checked.
    ASSERT_GE(levels.size(), 6u);
    for (const auto& shipped : levels) {
        // The id is turned into text, so a level with id 7 must be in a file named 7, not 07.
        EXPECT_EQ(std::to_string(shipped.level.id), shipped.name);
        EXPECT_EQ(serializer.Serialize(shipped.level), ReadResourceFile("Levels/" + shipped.name))
            << shipped.name;
    }
}

TEST(ShippedFiles, BetweenThemEveryKindIsUsed) {
    // One readable label per kind found. A set is enough, because a kind used in ten levels counts
    // the same as in one.
    std::set<std::string> used;
    for (const auto& [name, level] : ShippedLevels()) {
        used.insert(std::string("limit ") + std::string(EnumName(level.limitType)));
        used.insert(std::string("award ") + std::string(EnumName(level.awardedSpecialCandyType)));
        for (const auto& tile : level.tiles) {
            // A null cell is a legal part of a level but has no element to read, so it is noted
            // and skipped before the pointer is used. A hole is a tile object and goes on to the
            // checks below.
            if (!tile) {
                used.insert("empty cell");
                continue;
            }
            used.insert(std::string("element ") + std::string(EnumName(tile->elementType)));
            if (const auto* candy = dynamic_cast<const CandyTile*>(tile.get())) {
                // CandyType holds the fixed colours and RandomCandy in one enum, so whatever is
                // not RandomCandy counts as fixed.
                used.insert(candy->type == CandyType::RandomCandy ? "random candy" : "fixed candy");
            } else if (const auto* special = dynamic_cast<const SpecialCandyTile*>(tile.get())) {
                // Leans on the order of the enum, six values for each of the first three kinds: 5
                // is still a horizontal stripe, 6 a vertical one, 17 wrapped, and 18 upward a
                // colour bomb. Reordering the enum would mislabel candies without a compile error.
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
            // Applied to the object and not the pointer, typeid gives the derived goal type. The
            // text of name() is implementation-defined, so the expected labels further down are
            // built the same way and not spelled out.
            used.insert(std::string("goal ") + typeid(*goal).name());
        }
    }
    // These must match the labels built above letter for letter. A new kind is demanded only once
    // it is listed here.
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
    // EXPECT lets the loop go on, so one run names each kind that is missing.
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

TEST(ShippedFiles, EveryLevelPlaysAsWritten) {
    for (const auto& [name, level] : ShippedLevels()) {
        // Compared with an empty list, not tested with empty(), so that a failure prints the
        // problems themselves.
        EXPECT_EQ(LevelCheck::Problems(level), std::vector<std::string>{}) << "level " << name;
    }
}

// Whether one of the level's goals is about `thing` (false for things no goal can ask for).
bool AGoalAsksFor(const Level& level, Novelty thing) {
    // One fitting goal is enough, so the search stops there. A level without goals gives false.
    for (const auto& goal : level.goals) {
        if (const auto* g = dynamic_cast<const CollectElementGoal*>(goal.get())) {
            // Pairs the elements a goal can name with their novelties. contains is asked before
            // at, because at throws for an element that has no entry.
            const std::map<ElementType, Novelty> of = {{ElementType::Honey, Novelty::Honey},
                                                       {ElementType::Ice, Novelty::Ice},
                                                       {ElementType::Syrup1, Novelty::Syrup1},
                                                       {ElementType::Syrup2, Novelty::Syrup2}};
            if (of.contains(g->elementType) && of.at(g->elementType) == thing) {
                return true;
            }
        } else if (const auto* g = dynamic_cast<const CollectSpecialBlockGoal*>(goal.get())) {
            // A goal for another kind of block, such as Unbreakable, matches nothing here.
            if ((g->specialBlockType == SpecialBlockType::Marshmallow && thing == Novelty::Marshmallow) ||
                (g->specialBlockType == SpecialBlockType::Chocolate && thing == Novelty::Chocolate)) {
                return true;
            }
        } else if (const auto* g = dynamic_cast<const CollectCollectableGoal*>(goal.get())) {
            // Anything but Cherry is taken for Watermelon, which holds while there are just these
            // two collectables.
            if (thing == (g->collectableType == CollectableType::Cherry ? Novelty::Cherry : Novelty::Watermelon)) {
                return true;
            }
        } else if (dynamic_cast<const DestroyAllChocolateGoal*>(goal.get()) && thing == Novelty::Chocolate) {
            // The second way to ask for chocolate; the first is a goal that counts its blocks.
            return true;
        }
    }
    return false;
}

// Each new blocker, element, fruit, special candy, the clock or kind of goal comes alone, on a
// level the curve's plan (tools/level_plan.json) means to be easy, with a goal about it where a
// goal can ask for it; the first level teaches matching and nothing else.
TEST(ShippedFiles, NewThingsComeOneAtATimeOnEasyLevels) {
    std::ifstream in(FONDANT_LEVEL_PLAN);
    // Stops with the path in the message, since parsing an unopened stream would only throw a
    // parse error.
    ASSERT_TRUE(in) << FONDANT_LEVEL_PLAN;
    const nlohmann::json plan = nlohmann::json::parse(in);
    // at throws when a key is absent, so an incomplete plan fails the test and is not read as 0.
    const int easy = plan.at("easy").get<int>();
    // Maps a level id to its target, where a higher number means an easier level.
    std::map<int, int> target;
    for (const auto& entry : plan.at("levels")) {
        target[entry.at("level").get<int>()] = entry.at("target").get<int>();
    }
    // The things AGoalAsksFor can say yes to. The two have to stay in step: a novelty listed here
    // without a branch there would fail on each level that introduces it.
    const std::set<Novelty> askable = {Novelty::Honey,       Novelty::Ice,       Novelty::Syrup1, Novelty::Syrup2,
                                       Novelty::Marshmallow, Novelty::Chocolate, Novelty::Cherry, Novelty::Watermelon};
    int taught = 0;
    for (const auto& [name, level] : ShippedLevels()) {
        const std::vector<Novelty> news = LevelNews::NewIn(level);
        // A level may bring nothing new; two new things at once fail.
        EXPECT_LE(news.size(), 1u) << "level " << name;
        if (level.id == 1) {
            for (Novelty held : LevelNews::Holds(level)) {
                EXPECT_TRUE(held == Novelty::ScoreGoal || held == Novelty::CandyGoal)
                    << "level 1 holds " << static_cast<int>(held);
            }
        }
        // Levels without news need neither an easy target nor a goal about it, and do not count as
        // teaching.
        if (news.empty()) {
            continue;
        }
        ++taught;
        // A level the plan does not mention is let through. The lookup comes first because
        // target[...] would insert a 0 for an unknown id and compare that.
        if (target.contains(level.id)) {
            // The bound itself is allowed: if easy were 70, a target of 70 would pass and 69 would
            // fail.
            EXPECT_GE(target[level.id], easy) << "level " << name << " teaches on a hard level";
        }
        for (Novelty thing : news) {
            if (askable.contains(thing)) {
                EXPECT_TRUE(AGoalAsksFor(level, thing)) << "level " << name << " has no goal about what it brings";
            }
        }
    }
    // Shows that the loop met at least one teaching level; otherwise the checks after the skip
    // would never have run.
    EXPECT_GT(taught, 0);
}

// A 3 x 3 level without design slips; each case below adds one.
Level SoundLevel() {
    // Cells run row by row, so index 6 is (0, 2). The Syrup2 tile is what covers the goal of 1
    // Syrup1. Red and blue stand on the board but are missing from availableColors, which the end
    // of the LevelCheck test relies on. The order of tiles and goals matters: the cases reach both
    // by index and static_cast the goals to a fixed type, so moving an entry means changing the
    // cases too.
    const char* text = R"({"id":1,"width":3,"height":3,"tiles":[
        {"$type":"CandyTile","elementType":"None","type":"RedCandy"},
        {"$type":"CandyTile","elementType":"Syrup2","type":"BlueCandy"},
        {"$type":"SpecialBlockTile","elementType":"None","type":"Chocolate"},
        {"$type":"CandyTile","elementType":"Honey","type":"RandomCandy"},
        {"$type":"SpecialBlockTile","elementType":"None","type":"Marshmallow"},
        {"$type":"CandyTile","elementType":"None","type":"RandomCandy"},
        {"$type":"CandyTile","elementType":"None","type":"RandomCandy"},
        {"$type":"HoleTile","elementType":"None"},
        null],
      "limitType":"Moves","limit":10,
      "goals":[{"$type":"CollectElementGoal","elementType":"Syrup1","amount":1},
               {"$type":"CollectSpecialBlockGoal","specialBlockType":"Marshmallow","amount":1},
               {"$type":"CollectCandyGoal","candyType":"Green","amount":5},
               {"$type":"DestroyAllChocolateGoal","completed":false}],
      "availableColors":["Green","Yellow","Orange"],"score1":1,"score2":2,"score3":3,
      "awardSpecialCandies":false,"awardedSpecialCandyType":"Striped","collectableChance":0,
      "availableBoosters":{"Lollipop":true,"Bomb":true,"Switch":true,"ColorBomb":true}})";
    return ObjectSerializer{}.Deserialize<Level>(text, "sound");
}

// The board's loader and the progress store's defaults read one file; they must agree on it, or an
// account cannot be bound under a configuration the game plays with.
TEST(GameConfigurationFile, BothReadersAcceptTheSameStartValues) {
    struct Case {
        const char* text;
        bool accepted;
    };
    // 2147483647 is the largest signed 32-bit integer; one more is refused. 1.5 is not whole,
    // 1e400 does not fit a double, and a repeated key is refused even when both values are the
    // same or valid alone. The empty object is accepted, so both readers need values to fall back
    // on.
    const Case cases[] = {
        {R"({"maxLives":5,"initialCoins":200})", true},
        {R"({})", true},
        {R"({"maxLives":2147483647})", true},
        {R"({"maxLives":-1})", false},
        {R"({"initialCoins":-5})", false},
        {R"({"maxLives":2147483648})", false},
        {R"({"maxLives":1.5})", false},
        {R"({"maxLives":1e400})", false},
        {R"({"maxLives":1,"maxLives":2})", false},
    };
    for (const Case& c : cases) {
        // Taken as accepted until a reader throws. Each reader has its own try block, so a refusal
        // by the first does not keep the second from being asked.
        bool configuration = true;
        bool defaults = true;
        GameConfiguration loaded;
        ProgressDefaults start;
        try {
            loaded = ObjectSerializer{}.Deserialize<GameConfiguration>(c.text, "game_configuration");
        } catch (const std::exception&) {
            configuration = false;
        }
        try {
            start = ProgressDefaults::Read(c.text);
        } catch (const std::exception&) {
            defaults = false;
        }
        EXPECT_EQ(configuration, c.accepted) << c.text;
        EXPECT_EQ(defaults, c.accepted) << c.text;
        // There are values to compare only if both readers succeeded. For the empty object this
        // also checks that their fallback values agree.
        if (configuration && defaults) {
            EXPECT_EQ(start.maxLives, loaded.maxLives);
            EXPECT_EQ(start.initialCoins, loaded.initialCoins);
        }
    }
}

TEST(LevelCheck, NamesTheSlipsThatLoadFine) {
    // The baseline: a problem already present here would turn up in each case below beside the
    // intended one.
    EXPECT_EQ(LevelCheck::Problems(SoundLevel()), std::vector<std::string>{});

    struct Case {
        const char* what;
        // Makes one slip, in place, in the level it is given.
        std::function<void(Level&)> spoil;
        std::string problem;
    };
    // Sets the colour and leaves the element at its default, so a replaced cell loses what it
    // held, such as the honey at index 3. No goal of the level asks for honey, so that causes no
    // second problem.
    auto candy = [](CandyType type) {
        auto tile = std::make_unique<CandyTile>();
        tile->type = type;
        return tile;
    };
    // Messages are compared in full, wording included, and start with the member at fault. Equal
    // thresholds count as a slip too: score2 = 3 gives 1, 3, 3, which does not rise.
    const Case cases[] = {
        {"fixed candy after two random ones", [&](Level& l) { l.tiles[6] = candy(CandyType::RedCandy); },
         R"(member "tiles[6]": the fixed candy at (0, 2) may start the level in a line with the random candies before it)"},
        {"line of fixed candies",
         [&](Level& l) {
             // Column 0 already starts with the fixed red at index 0, so this makes three fixed
             // reds. The case before leaves the middle cell random, and both lead to the same
             // message about index 6.
             l.tiles[3] = candy(CandyType::RedCandy);
             l.tiles[6] = candy(CandyType::RedCandy);
         },
         R"(member "tiles[6]": the fixed candy at (0, 2) may start the level in a line with the random candies before it)"},
        {"element in a hole", [](Level& l) { l.tiles[7]->elementType = ElementType::Ice; },
         R"(member "tiles[7].elementType": a hole cannot hold an element; nothing could ever clear it)"},
        {"no moves", [](Level& l) { l.limit = 0; }, R"(member "limit": must be at least 1)"},
        {"no goals", [](Level& l) { l.goals.clear(); }, R"(member "goals": a level needs at least one goal)"},
        {"more syrup than the board has",
         [](Level& l) { static_cast<CollectElementGoal&>(*l.goals[0]).amount = 2; },
         R"(member "goals[0]": Collect 2 Syrup1: the board has only 1)"},
        {"more marshmallows than placed",
         [](Level& l) { static_cast<CollectSpecialBlockGoal&>(*l.goals[1]).amount = 2; },
         R"(member "goals[1]": Collect 2 Marshmallow: the board has only 1)"},
        {"unbreakable goal",
         [](Level& l) {
             // The board has no unbreakable block either, yet only the rule about breaking is
             // reported and not a shortage.
             static_cast<CollectSpecialBlockGoal&>(*l.goals[1]).specialBlockType =
                 SpecialBlockType::Unbreakable;
         },
         R"(member "goals[1]": Collect 1 Unbreakable: unbreakable blocks never break)"},
        {"colour the refill never brings",
         [](Level& l) { static_cast<CollectCandyGoal&>(*l.goals[2]).candyType = CandyColor::Purple; },
         R"(member "goals[2]": Collect 5 Purple: the colour is not in availableColors)"},
        {"chocolate goal without chocolate", [](Level& l) { l.tiles[2] = nullptr; },
         R"(member "goals[3]": the board has no chocolate to destroy)"},
        {"thresholds out of order", [](Level& l) { l.score2 = 3; },
         R"(member "score1": the star thresholds must rise: score1 < score2 < score3)"},
        {"goal amount of 0", [](Level& l) { static_cast<CollectCandyGoal&>(*l.goals[2]).amount = 0; },
         R"(member "goals[2]": Collect 0 Green: met before the first move)"},
        {"score goal of 0",
         [](Level& l) {
             auto goal = std::make_unique<ReachScoreGoal>();
             goal->score = 0;
             // Four goals are there already, so the new one is goals[4] in the message.
             l.goals.push_back(std::move(goal));
         },
         R"(member "goals[4]": Reach 0 points: met before the first move)"},
        {"negative collectable chance", [](Level& l) { l.collectableChance = -1; },
         R"(member "collectableChance": below 0 no collectable ever comes in)"},
    };
    for (const auto& c : cases) {
        // Made anew for each case, so that slips do not pile up.
        Level level = SoundLevel();
        c.spoil(level);
        // The whole list is compared, so a slip must bring exactly its own problem and set off no
        // other rule.
        EXPECT_EQ(LevelCheck::Problems(level), std::vector<std::string>{c.problem}) << c.what;
    }
    // A fixed candy of a colour the refill lacks still counts toward its goal.
    Level level = SoundLevel();
    // The fixed red at index 0 covers an amount of 1 although the refill has no red. The purple
    // case above fails because the board holds no purple candy at all.
    auto& goal = static_cast<CollectCandyGoal&>(*level.goals[2]);
    goal.candyType = CandyColor::Red;
    goal.amount = 1;
    EXPECT_EQ(LevelCheck::Problems(level), std::vector<std::string>{});
}

}  // namespace
