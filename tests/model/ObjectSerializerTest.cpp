/*
 * Checks how levels and the game configuration are read from JSON and written back, from strict
 * parsing up to files on disk. GoodLevel is the common starting point: tests spoil, edit or save a
 * fresh copy of it and then load the result. Errors begin with the source name given by the caller
 * and, where a member is at fault, give its path, so the tests compare message text as well as
 * exception types. The FileUtils tests run the same serializer over a temporary resources folder
 * that the fixture sets up and removes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <unistd.h>

#include "common/GameConfiguration.h"
#include "common/Level.h"
#include "core/FileUtils.h"
#include "core/ObjectSerializer.h"
#include "engine/Log.h"
#include "engine/Paths.h"

using namespace Fondant::Game::Common;
using Fondant::Core::DataError;
using Fondant::Core::FileUtils;
using Fondant::Core::IoError;
using Fondant::Core::Json;
using Fondant::Core::JsonError;
using Fondant::Core::ObjectSerializer;

namespace {

// A 2 x 2 level that loads; each bad document below breaks one thing in it.
Json GoodLevel() {
    // Parsed anew on each call, so a test may change its copy freely. The values satisfy the rules
    // the table below breaks: 2 x 2 = 4 tiles with null as a legal cell, at least one colour, a
    // class for each goal, and an entry for every booster.
    return Json::parse(R"({
      "id": 4, "width": 2, "height": 2,
      "tiles": [
        {"$type":"CandyTile","elementType":"None","type":"RandomCandy"},
        null,
        {"$type":"SpecialBlockTile","elementType":"Honey","type":"Chocolate"},
        {"$type":"HoleTile","elementType":"None"}
      ],
      "limitType": "Moves", "limit": 20,
      "goals": [{"$type":"ReachScoreGoal","score":1000}],
      "availableColors": ["Blue","Red","Green"],
      "score1": 1000, "score2": 2000, "score3": 3000,
      "awardSpecialCandies": true, "awardedSpecialCandyType": "Striped", "collectableChance": 5,
      "availableBoosters": {"Lollipop":true,"Bomb":true,"Switch":false,"ColorBomb":true}
    })");
}

// Json stands for a JsonError, where a member's name, type or value cannot be read into the class.
// Data stands for a DataError, where each member reads well but the level as a whole breaks a
// rule, such as three tiles on a 2 x 2 board.
enum class Kind { Json, Data };

// One row of the table: a label, the change to make, and the error that must follow.
struct BadDocument {
    const char* what;
    // Takes the document by reference so that it can replace the whole of it, as the row that
    // wraps it in a list does.
    std::function<void(Json&)> spoil;
    Kind kind;
    std::string message;  // the whole message
};

// GoogleTest prints a test parameter through operator<< when the type has one, so a failing row
// shows its label instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const BadDocument& c) {
    return out << c.what;
}

class BadLevel : public ::testing::TestWithParam<BadDocument> {};

// Spoils a fresh good level, turns it into text and loads that text, so each row passes through
// the parser as well as the member checks. An exception of some other type is not caught here, and
// GoogleTest reports it as a failure.
TEST_P(BadLevel, StopsTheLoadNamingFileAndMember) {
    Json document = GoodLevel();
    GetParam().spoil(document);
    const std::string text = document.dump();
    try {
        ObjectSerializer{}.Deserialize<Level>(text, "Levels/4");
        // Reached only when the load did not throw. Without it, a document accepted by mistake
        // would pass the test silently.
        FAIL() << "loaded: " << text;
    } catch (const JsonError& error) {
        EXPECT_EQ(GetParam().kind, Kind::Json);
        // The expected side is a std::string, so this compares the characters and not two
        // pointers.
        EXPECT_EQ(error.what(), GetParam().message);
    } catch (const DataError& error) {
        EXPECT_EQ(GetParam().kind, Kind::Data);
        EXPECT_EQ(error.what(), GetParam().message);
    }
}

// Each row changes one thing, but some changes could upset two rules, and the message then shows
// which check comes first. With width 0 the four tiles no longer fit the board either, yet the
// width is reported. 4294967296 is 2^32, one past the largest unsigned 32-bit number. Colours run
// from 0 to 5, so 6 is the first value without a name. The good level already lists all four
// boosters by name, so adding the key "1" repeats one of them.
INSTANTIATE_TEST_SUITE_P(
    Table, BadLevel,
    ::testing::Values(
        BadDocument{"unknown member", [](Json& d) { d["speed"] = 3; }, Kind::Json,
                    R"(Levels/4: unknown member "speed")"},
        BadDocument{"unknown member in a cell", [](Json& d) { d["tiles"][0]["colour"] = "Red"; }, Kind::Json,
                    R"(Levels/4: unknown member "tiles[0].colour")"},
        BadDocument{"missing required member", [](Json& d) { d.erase("goals"); }, Kind::Json,
                    R"(Levels/4: missing member "goals")"},
        BadDocument{"missing member of a cell", [](Json& d) { d["tiles"][2].erase("type"); }, Kind::Json,
                    R"(Levels/4: missing member "tiles[2].type")"},
        BadDocument{"text for a number", [](Json& d) { d["width"] = "2"; }, Kind::Json,
                    R"(Levels/4: member "width": expected a whole number, found a string)"},
        BadDocument{"fraction for a whole number", [](Json& d) { d["limit"] = 20.5; }, Kind::Json,
                    R"(Levels/4: member "limit": expected a whole number, found a fraction)"},
        BadDocument{"number too large", [](Json& d) { d["score3"] = 4294967296LL; }, Kind::Json,
                    R"(Levels/4: member "score3": number out of range)"},
        BadDocument{
            "number for a flag", [](Json& d) { d["awardSpecialCandies"] = 1; }, Kind::Json,
            R"(Levels/4: member "awardSpecialCandies": expected true or false, found a whole number)"},
        BadDocument{"object for a list", [](Json& d) { d["goals"] = Json::object(); }, Kind::Json,
                    R"(Levels/4: member "goals": expected a list, found an object)"},
        BadDocument{"unknown enumeration name", [](Json& d) { d["tiles"][0]["type"] = "PinkCandy"; },
                    Kind::Json, R"(Levels/4: member "tiles[0].type": unknown CandyType "PinkCandy")"},
        BadDocument{"enumeration value out of range", [](Json& d) { d["availableColors"][1] = 6; },
                    Kind::Json, R"(Levels/4: member "availableColors[1]": no CandyColor has the value 6)"},
        BadDocument{"cell without a class", [](Json& d) { d["tiles"][3].erase("$type"); }, Kind::Json,
                    R"(Levels/4: missing member "tiles[3].$type")"},
        BadDocument{"cell of an unknown class", [](Json& d) { d["tiles"][3]["$type"] = "PitTile"; },
                    Kind::Json,
                    R"(Levels/4: member "tiles[3].$type": unknown class "PitTile" (one of CandyTile, )"
                    R"(SpecialCandyTile, SpecialBlockTile, CollectableTile, HoleTile))"},
        BadDocument{"goal class used as a cell", [](Json& d) { d["tiles"][0] = d["goals"][0]; }, Kind::Json,
                    R"(Levels/4: member "tiles[0].$type": unknown class "ReachScoreGoal" (one of CandyTile, )"
                    R"(SpecialCandyTile, SpecialBlockTile, CollectableTile, HoleTile))"},
        BadDocument{"member of another cell class", [](Json& d) { d["tiles"][3]["type"] = "Cherry"; },
                    Kind::Json, R"(Levels/4: unknown member "tiles[3].type")"},
        BadDocument{"unknown booster", [](Json& d) { d["availableBoosters"]["Hammer"] = true; }, Kind::Json,
                    R"(Levels/4: member "availableBoosters.Hammer": unknown BoosterType "Hammer")"},
        BadDocument{"booster given by name and by value",
                    [](Json& d) { d["availableBoosters"]["1"] = false; }, Kind::Json,
                    R"(Levels/4: member "availableBoosters.1": given twice (by name and by value))"},
        BadDocument{"short tiles list", [](Json& d) { d["tiles"].erase(3); }, Kind::Data,
                    R"(Levels/4: member "tiles": has 3 entries; a 2 x 2 board needs 4)"},
        BadDocument{"long tiles list", [](Json& d) { d["tiles"].push_back(nullptr); }, Kind::Data,
                    R"(Levels/4: member "tiles": has 5 entries; a 2 x 2 board needs 4)"},
        BadDocument{"missing booster key", [](Json& d) { d["availableBoosters"].erase("Switch"); },
                    Kind::Data, R"(Levels/4: member "availableBoosters": has no entry for Switch)"},
        BadDocument{"no colours", [](Json& d) { d["availableColors"] = Json::array(); }, Kind::Data,
                    R"(Levels/4: member "availableColors": needs at least one colour)"},
        BadDocument{"no columns", [](Json& d) { d["width"] = 0; }, Kind::Data,
                    R"(Levels/4: member "width": must be at least 1)"},
        BadDocument{"null goal", [](Json& d) { d["goals"][0] = nullptr; }, Kind::Data,
                    R"(Levels/4: member "goals[0]": is null; every goal needs a class)"},
        BadDocument{"list as the document", [](Json& d) { d = Json::array({d}); }, Kind::Json,
                    R"(Levels/4: expected an object, found a list)"}));

// Trailing commas, comments, repeated members, stray NUL bytes and numbers too large for a double
// all have to end in a JsonError. A repeated member is reported with its full path, even inside a
// list.
TEST(ObjectSerializer, TextThatIsNotStrictJsonIsRejected) {
    const ObjectSerializer serializer;
    // Only the start of each message is given, because the parser's own wording may follow it. The
    // NUL case passes its length because a plain literal would end at the NUL: nine characters of
    // {"id": 4}, the NUL at offset 9, and five more make 15.
    struct Case {
        std::string text;
        std::string start;
    } cases[] = {
        {"", "Levels/4: not valid JSON: parse error at line 1, column 1"},
        {R"({"id": 4,})", "Levels/4: not valid JSON: parse error"},
        {"{\"id\": 4} // note", "Levels/4: not valid JSON: parse error"},
        {R"({"id": 4, "id": 5})", R"(Levels/4: member "id" appears twice in one object)"},
        {R"({"tiles": [{"type": 1, "type": 2}]})",
         R"(Levels/4: member "tiles[0].type" appears twice in one object)"},
        // The library alone would stop at the NUL and read {"id": 4}.
        {std::string("{\"id\": 4}\0{\"b\":", 15), "Levels/4: not valid JSON: a NUL byte at offset 9"},
        // Numbers beyond a double come out as our JSON error, naming the member.
        {"1e310", "Levels/4: number out of range"},
        {R"({"id": 1e400})", R"(Levels/4: member "id": number out of range)"},
        {R"({"tiles": [null, {"type": -1e999}]})",
         R"(Levels/4: member "tiles[1].type": number out of range)"},
    };
    for (const auto& c : cases) {
        try {
            serializer.Deserialize<Level>(c.text, "Levels/4");
            ADD_FAILURE() << "loaded: " << c.text;
        } catch (const JsonError& error) {
            EXPECT_TRUE(std::string(error.what()).starts_with(c.start)) << c.text << " -> " << error.what();
        }
    }
}

// A number is accepted wherever an enumeration name is, but writing uses the name, so a file that
// is loaded and saved ends up with names. Here 8 becomes OrangeCandyVerticalStriped, element 2
// becomes Ice and limit type 1 becomes Time.
TEST(ObjectSerializer, EnumerationsReadByNameOrValueAndWriteByName) {
    Json document = GoodLevel();
    document["tiles"][0] = Json::parse(R"({"$type":"SpecialCandyTile","elementType":2,"type":8})");
    document["limitType"] = 1;
    const Level level = ObjectSerializer{}.Deserialize<Level>(document.dump(), "test");
    // The "$type" member decides which class is created, and the cast confirms it. The assertion
    // stops the test before a null pointer is used.
    const auto* cell = dynamic_cast<const SpecialCandyTile*>(level.tiles[0].get());
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->type, SpecialCandyType::OrangeCandyVerticalStriped);
    EXPECT_EQ(cell->elementType, ElementType::Ice);
    EXPECT_EQ(level.limitType, LimitType::Time);

    const Json written = ObjectSerializer{}.ToJson(level);
    // Comparing the dumped text also fixes the order of the members, with "$type" in front.
    EXPECT_EQ(written["tiles"][0].dump(),
              R"({"$type":"SpecialCandyTile","elementType":"Ice","type":"OrangeCandyVerticalStriped"})");
    EXPECT_EQ(written["limitType"], "Time");
}

// Builds a 4 x 2 board with each cell class and two null cells, plus all six goal classes, then
// writes, reads and writes again. The values are mostly not defaults, so that a member lost on the
// way shows up.
TEST(ObjectSerializer, NullCellsAndEveryClassSurviveARoundTrip) {
    Level level;
    level.id = 9;
    level.width = 4;
    level.height = 2;
    // Takes ownership of the tile and appends it in board order. A null cell has nowhere to keep
    // an element, so the element is ignored and the null itself is stored.
    auto add = [&](std::unique_ptr<LevelTile> tile, ElementType element) {
        if (tile) {
            tile->elementType = element;
        }
        level.tiles.push_back(std::move(tile));
    };
    auto candy = std::make_unique<CandyTile>();
    candy->type = CandyType::YellowCandy;
    add(std::move(candy), ElementType::Honey);
    auto special = std::make_unique<SpecialCandyTile>();
    special->type = SpecialCandyType::ColorBomb;
    add(std::move(special), ElementType::Syrup2);
    auto block = std::make_unique<SpecialBlockTile>();
    block->type = SpecialBlockType::Unbreakable;
    add(std::move(block), ElementType::None);
    auto collectable = std::make_unique<CollectableTile>();
    collectable->type = CollectableType::Watermelon;
    add(std::move(collectable), ElementType::Ice);
    add(std::make_unique<HoleTile>(), ElementType::None);
    // The sixth cell, index 5 in the list, which is checked for null after the round trip.
    add(nullptr, ElementType::None);
    add(std::make_unique<CandyTile>(), ElementType::Syrup1);
    add(nullptr, ElementType::None);
    level.limitType = LimitType::Time;
    level.limit = 90;
    auto score = std::make_unique<ReachScoreGoal>();
    score->score = 700;
    level.goals.push_back(std::move(score));
    auto colour = std::make_unique<CollectCandyGoal>();
    colour->candyType = CandyColor::Purple;
    colour->amount = 12;
    level.goals.push_back(std::move(colour));
    auto element = std::make_unique<CollectElementGoal>();
    element->elementType = ElementType::Syrup2;
    element->amount = 3;
    level.goals.push_back(std::move(element));
    auto blocks = std::make_unique<CollectSpecialBlockGoal>();
    blocks->specialBlockType = SpecialBlockType::Marshmallow;
    blocks->amount = 4;
    level.goals.push_back(std::move(blocks));
    auto fruit = std::make_unique<CollectCollectableGoal>();
    fruit->collectableType = CollectableType::Watermelon;
    fruit->amount = 2;
    level.goals.push_back(std::move(fruit));
    level.goals.push_back(std::make_unique<DestroyAllChocolateGoal>());
    // The loader refuses an empty colour list, so the level needs at least one colour before it
    // can be read back.
    level.availableColors = {CandyColor::Purple, CandyColor::Yellow};
    level.score1 = 1;
    level.score2 = 2;
    level.score3 = 3;
    level.awardedSpecialCandyType = AwardedSpecialCandyType::Wrapped;
    level.collectableChance = 100;
    // The loader also requires an entry for every booster. Switch is set to false so that the
    // round trip carries both values.
    for (const auto& member : EnumMembers(BoosterType{})) {
        level.availableBoosters[member.value] = member.value != BoosterType::Switch;
    }

    const ObjectSerializer serializer;
    const std::string text = serializer.Serialize(level);
    const Level back = serializer.Deserialize<Level>(text, "round trip");
    // Equal texts show that reading loses nothing that was written. A member that the writer left
    // out would be absent from both texts, which is why single values are checked below as well.
    EXPECT_EQ(serializer.Serialize(back), text);
    // The sizes are asserted before any indexing, so a short list ends the test instead of reading
    // past its end.
    ASSERT_EQ(back.tiles.size(), 8u);
    EXPECT_EQ(back.tiles[5], nullptr);
    EXPECT_NE(dynamic_cast<const HoleTile*>(back.tiles[4].get()), nullptr);
    EXPECT_EQ(back.tiles[1]->elementType, ElementType::Syrup2);
    ASSERT_EQ(back.goals.size(), 6u);
    // Also shows that the goal came back as its own class, since the wording comes from that class
    // and its two members.
    EXPECT_EQ(back.goals[3]->ToString(), "Collect 4 Marshmallow");
    EXPECT_FALSE(back.availableBoosters.at(BoosterType::Switch));
    EXPECT_EQ(back.collectableChance, 100);

    // A copy owns its own cells: changing one element leaves the other level alone.
    Level copy = back;
    copy.tiles[0]->elementType = ElementType::None;
    EXPECT_EQ(back.tiles[0]->elementType, ElementType::Honey);
    // Only the first cell held Honey, so after the change the name must be gone from the copy's
    // text altogether.
    EXPECT_EQ(serializer.Serialize(copy).find("\"Honey\""), std::string::npos);
}

// A configuration file may leave out top-level members, and they keep their defaults. Maps are
// merged by key: naming only Bomb sets it to 250 and leaves Lollipop at 100. Entries inside a list
// get no such leniency, as the missing "type" case below shows.
TEST(ObjectSerializer, ConfigurationKeepsDefaultsForWhatTheFileLeavesOut) {
    const ObjectSerializer serializer;
    const auto configuration = serializer.Deserialize<GameConfiguration>(
        R"({"maxLives": 5, "ingameBoosterCost": {"Bomb": 250}, "defaultZoomLevel": 1.1,
            "scoreOverrides": [{"$type":"ElementScore","score":7,"type":"Ice"}]})",
        "game_configuration");
    EXPECT_EQ(configuration.maxLives, 5);
    EXPECT_EQ(configuration.initialCoins, 0);
    EXPECT_EQ(configuration.ingameBoosterCost.at(BoosterType::Bomb), 250);
    EXPECT_EQ(configuration.ingameBoosterCost.at(BoosterType::Lollipop), 100);
    EXPECT_EQ(configuration.ingameBoosterAmount.at(BoosterType::ColorBomb), 1);
    EXPECT_FLOAT_EQ(configuration.defaultZoomLevel, 1.1f);
    EXPECT_EQ(configuration.GetElementScore(ElementType::Ice), 7);
    // 1.1f is written back as 1.1, not as the nearest double.
    EXPECT_NE(serializer.Serialize(configuration).find("\"defaultZoomLevel\": 1.1,"), std::string::npos);

    // Score overrides come in several classes and need a "$type", while resolution overrides have
    // a single class, so there the same member is unknown. The class also decides which names are
    // valid: NormalCandy is a TileScoreType, so an ElementScore refuses it. 1e300 fits a double
    // but not the float that holds the zoom, whose limit is about 3.4e38.
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {R"({"iapItems": [{"storeId":"a","numCoins":1,"usdPriceCents":99,"discount":0,"mostPopular":"yes",)"
         R"("bestValue":false,"coinIcon":"Small"}]})",
         R"(game_configuration: member "iapItems[0].mostPopular": expected true or false, found a string)"},
        {R"({"resolutionOverrides": [{"$type":"ResolutionOverride","name":"a","width":1,"height":1,)"
         R"("zoomLevel":1,"canvasScalingMatch":0}]})",
         R"(game_configuration: unknown member "resolutionOverrides[0].$type")"},
        {R"({"scoreOverrides": [{"$type":"TileScore","score":5}]})",
         R"(game_configuration: missing member "scoreOverrides[0].type")"},
        {R"({"scoreOverrides": [{"score":5,"type":"Ice"}]})",
         R"(game_configuration: missing member "scoreOverrides[0].$type")"},
        {R"({"scoreOverrides": [{"$type":"ElementScore","score":5,"type":"NormalCandy"}]})",
         R"(game_configuration: member "scoreOverrides[0].type": unknown ElementType "NormalCandy")"},
        {R"({"defaultZoomLevel": "1.1"})",
         R"(game_configuration: member "defaultZoomLevel": expected a number, found a string)"},
        {R"({"defaultZoomLevel": 1e300})",
         R"(game_configuration: member "defaultZoomLevel": number out of range)"},
    };
    for (const auto& c : cases) {
        try {
            serializer.Deserialize<GameConfiguration>(c.text, "game_configuration");
            ADD_FAILURE() << "loaded: " << c.text;
        } catch (const JsonError& error) {
            // Both sides are character pointers, so the string form of the check is needed;
            // EXPECT_EQ would compare addresses.
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

// Resource loading goes through the engine's resources folder.
class FileUtilsTest : public ::testing::Test {
protected:
    // Points the engine's assets path at an empty folder of this test's own. The old path has to
    // be read before it is replaced, or TearDown would have nothing to go back to.
    void SetUp() override {
        previous = Lumo::Paths::AssetsPath();
        // Each test runs in a process of its own, possibly beside the others: a folder each.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = std::filesystem::temp_directory_path() /
               ("fondant-model-files-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
        // Process numbers are reused, so a folder left by an interrupted run could carry the same
        // name and bring its old files along.
        std::filesystem::remove_all(root);
        // Opening an ofstream does not create folders, so Write depends on Resources/Levels being
        // here already.
        std::filesystem::create_directories(root / "Resources/Levels");
        Lumo::Paths::SetAssetsPath(root);
    }
    // Restores the path before deleting the folder, so the engine is not left pointing at a folder
    // that is gone. GoogleTest calls this after a failed test body too.
    void TearDown() override {
        Lumo::Paths::SetAssetsPath(previous);
        std::filesystem::remove_all(root);
    }
    // The stream is a temporary that closes at the end of the statement, so the text is in the
    // file before the next load. An existing file is overwritten, and binary mode keeps the bytes
    // as given.
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(root / "Resources" / name, std::ios::binary) << text;
    }
    std::filesystem::path previous, root;
};

// A resource is named without its folder or extension: "Levels/4" is read from
// Resources/Levels/4.json. The same short name opens the error message, both for a missing file
// and for a faulty one.
TEST_F(FileUtilsTest, LoadsAResourceOrNamesItInTheError) {
    Write("Levels/4.json", GoodLevel().dump());
    const ObjectSerializer serializer;
    const Level level = FileUtils::LoadJsonFile<Level>(serializer, "Levels/4");
    EXPECT_EQ(level.id, 4);
    EXPECT_EQ(level.tiles.size(), 4u);

    Lumo::LogCapture quiet;
    try {
        // No file was written under this name, so the load must end in an IoError and not in an
        // empty level.
        FileUtils::LoadJsonFile<Level>(serializer, "Levels/5");
        ADD_FAILURE() << "a missing level loaded";
    } catch (const IoError& error) {
        EXPECT_STREQ(error.what(), "Levels/5: resource not found");
    }

    Json broken = GoodLevel();
    // Replaces the null cell with a well-formed one whose only fault is the name Banana, so the
    // error has to come from inside the file's second tile.
    broken["tiles"][1] = Json::parse(R"({"$type":"CollectableTile","elementType":"None","type":"Banana"})");
    Write("Levels/6.json", broken.dump());
    try {
        FileUtils::LoadJsonFile<Level>(serializer, "Levels/6");
        ADD_FAILURE() << "a broken level loaded";
    } catch (const JsonError& error) {
        EXPECT_STREQ(error.what(), R"(Levels/6: member "tiles[1].type": unknown CollectableType "Banana")");
    }
}

// Loads the same name again after its file has changed and expects the new content each time. A
// cache of texts or levels keyed by name would break this.
TEST_F(FileUtilsTest, AnEditedFileIsReadAfreshOnTheNextLoad) {
    const ObjectSerializer serializer;
    Json level = GoodLevel();
    Write("Levels/4.json", level.dump());
    EXPECT_EQ(FileUtils::LoadJsonFile<Level>(serializer, "Levels/4").limit, level["limit"].get<int>());
    // The second load of the unchanged file would fill or use a cache if there were one, before
    // the edit puts it to the test.
    EXPECT_EQ(FileUtils::LoadJsonFile<Level>(serializer, "Levels/4").limit, level["limit"].get<int>());

    level["limit"] = 7;
    Write("Levels/4.json", level.dump());
    EXPECT_EQ(FileUtils::LoadJsonFile<Level>(serializer, "Levels/4").limit, 7);

    // The text is cut off after the comma. The load must throw rather than fall back on the level
    // with limit 7 that was read just before.
    Write("Levels/4.json", "{\"id\": 4,");
    EXPECT_THROW(FileUtils::LoadJsonFile<Level>(serializer, "Levels/4"), JsonError)
        << "not the last good text";
}

// Saves to a full path, extension included, unlike loading by resource name. The level read back
// must serialize to the same text as the one saved.
TEST_F(FileUtilsTest, SavingReplacesTheFileWhole) {
    const ObjectSerializer serializer;
    const Level level = serializer.Deserialize<Level>(GoodLevel().dump(), "test");
    const auto file = root / "Resources/Levels/7.json";
    FileUtils::SaveJsonFileAt(serializer, file, level);
    // A finished save leaves no .tmp file beside the real one.
    EXPECT_FALSE(std::filesystem::exists(root / "Resources/Levels/7.json.tmp"));
    const Level back = FileUtils::LoadJsonFileAt<Level>(serializer, file);
    EXPECT_EQ(serializer.Serialize(back), serializer.Serialize(level));
    // The folders in this path do not exist, and saving reports that as an IoError instead of
    // creating them.
    EXPECT_THROW(FileUtils::SaveJsonFileAt(serializer, root / "no/such/dir/8.json", level), IoError);
}

}  // namespace
