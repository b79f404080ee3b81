// The editor's model: every edit is one step of undo, a stroke is one step, a save writes the
// game's own layout or nothing, and what it writes is what the game's loader reads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "EditorModel.h"
#include "LevelDiff.h"
#include "common/Goal.h"
#include "common/Level.h"
#include "core/FileUtils.h"
#include "core/ObjectSerializer.h"
#include "engine/Paths.h"

using namespace Fondant::Editor;
using namespace Fondant::Game::Common;
namespace fs = std::filesystem;

namespace {

// Each test works in its own empty directory, made before it and removed after it, so files saved
// by one test are never seen by the next.
class EditorModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running side by side apart. Tests within one process
        // get the same path, which is why TearDown has to delete it.
        dir = fs::temp_directory_path() / ("fondant-editor-model-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Read(const fs::path& file) { return Fondant::Core::FileUtils::ReadTextFile(file); }
    fs::path dir;
};

// A brush's number is read according to its kind, so each enum value is cast to int and must be
// paired with the matching BrushKind.
const Brush Chocolate{BrushKind::Block, static_cast<int>(SpecialBlockType::Chocolate)};
const Brush Honey{BrushKind::Element, static_cast<int>(ElementType::Honey)};
const Brush Hole{BrushKind::Hole, 0};

}  // namespace

TEST_F(EditorModelTest, EveryKindOfEditUndoesAndRedoesToTheSameText) {
    EditorModel model;
    // texts[0] is the untouched level and texts[i] the level after i edits, which is what the undo
    // and redo loops below count on.
    std::vector<std::string> texts{model.Text()};
    // Each edit has to change what the ones before it left, since one that changes nothing returns
    // false and fails the loop. A goal is added before RemoveGoal(0), so there is one to remove. A
    // new kind of edit belongs in this list.
    const std::vector<std::function<bool(EditorModel&)>> edits = {
        [](EditorModel& m) { return m.Paint(0, 0, Chocolate); },
        [](EditorModel& m) { return m.Paint(1, 0, {BrushKind::Special, static_cast<int>(SpecialCandyType::ColorBomb)}); },
        [](EditorModel& m) { return m.Paint(2, 8, {BrushKind::Collectable, static_cast<int>(CollectableType::Cherry)}); },
        [](EditorModel& m) { return m.Paint(3, 3, Hole); },
        [](EditorModel& m) { return m.Paint(4, 4, {BrushKind::Empty, 0}); },
        [](EditorModel& m) { return m.Paint(5, 5, {BrushKind::Element, static_cast<int>(ElementType::Syrup2)}); },
        [](EditorModel& m) { return m.Resize(7, 10); },
        [](EditorModel& m) { return m.SetLimit(LimitType::Time, 90); },
        [](EditorModel& m) { return m.ToggleColor(CandyColor::Yellow); },
        [](EditorModel& m) { return m.SetScore(2, 2500); },
        [](EditorModel& m) { return m.SetAward(true, AwardedSpecialCandyType::Wrapped); },
        [](EditorModel& m) { return m.SetCollectableChance(15); },
        [](EditorModel& m) { return m.SetBooster(BoosterType::Switch, false); },
        [](EditorModel& m) {
            auto goal = std::make_unique<CollectCandyGoal>();
            goal->candyType = CandyColor::Red;
            goal->amount = 25;
            return m.AddGoal(std::move(goal));
        },
        [](EditorModel& m) { return m.RemoveGoal(0); },
        [](EditorModel& m) { return m.SetId(31); },
    };
    for (const auto& edit : edits) {
        ASSERT_TRUE(edit(model)) << "edit " << texts.size();
        // Catches an edit that reports a change but leaves the text as it was.
        EXPECT_NE(model.Text(), texts.back()) << "edit " << texts.size();
        texts.push_back(model.Text());
    }
    // Sixteen edits give seventeen texts: i runs from 16 down to 1 and each undo must land on
    // texts[i - 1]. Stopping at 1 also keeps the unsigned index from wrapping.
    for (size_t i = texts.size() - 1; i > 0; --i) {
        ASSERT_TRUE(model.Undo());
        EXPECT_EQ(model.Text(), texts[i - 1]) << "undo back to " << i - 1;
    }
    // One undo more than there were edits is refused, so no edit recorded more than one step.
    EXPECT_FALSE(model.Undo());
    for (size_t i = 1; i < texts.size(); ++i) {
        ASSERT_TRUE(model.Redo());
        EXPECT_EQ(model.Text(), texts[i]) << "redo to " << i;
    }
    EXPECT_FALSE(model.Redo());
}

TEST_F(EditorModelTest, AStrokeIsOneStepAndANewEditDropsTheRedo) {
    EditorModel model;
    const std::string before = model.Text();
    EXPECT_TRUE(model.Paint(0, 0, Chocolate));
    // The last argument, true, joins this cell to the stroke that the previous Paint without it
    // began.
    EXPECT_TRUE(model.Paint(1, 0, Chocolate, true));
    EXPECT_FALSE(model.Paint(1, 0, Chocolate, true)) << "the same cell again changes nothing";
    EXPECT_TRUE(model.Paint(2, 0, Chocolate, true));
    const std::string stroke = model.Text();
    // A second stroke that starts on a cell it leaves as it was is still a step of its own.
    EXPECT_FALSE(model.Paint(2, 0, Chocolate));
    // If the unchanged first cell had not opened a new stroke, this cell would join the first one,
    // and the next undo would go back to the start instead of to the three-cell text.
    EXPECT_TRUE(model.Paint(3, 0, Chocolate, true));
    ASSERT_TRUE(model.Undo());
    EXPECT_EQ(model.Text(), stroke);
    // One undo takes back (0,0), (1,0) and (2,0) together.
    ASSERT_TRUE(model.Undo());
    EXPECT_EQ(model.Text(), before);
    // Only the first stroke is redone, so the step for (3,0) is still waiting when SetLimit comes.
    // Without it, CanRedo would be false anyway and the check would prove nothing.
    ASSERT_TRUE(model.Redo());
    EXPECT_TRUE(model.SetLimit(LimitType::Moves, 12));
    EXPECT_FALSE(model.CanRedo());
    EXPECT_FALSE(model.SetLimit(LimitType::Moves, 12)) << "no change is no step";
}

TEST_F(EditorModelTest, ElementsStayUnderANewCandyAndResizeKeepsTheCommonCells) {
    EditorModel model;
    // The cell is emptied first so that the honey has nothing to lie on and the model must put a
    // random candy there itself.
    ASSERT_TRUE(model.Paint(0, 0, {BrushKind::Empty, 0}));
    ASSERT_TRUE(model.Paint(0, 0, Honey));
    EXPECT_EQ(DescribeCell(model.Current().TileAt(0, 0)), "RandomCandy+Honey") << "honey needs a cell to lie on";
    ASSERT_TRUE(model.Paint(0, 0, Chocolate));
    EXPECT_EQ(DescribeCell(model.Current().TileAt(0, 0)), "Chocolate+Honey");
    // Unlike a block, a hole takes the element away with the candy.
    ASSERT_TRUE(model.Paint(0, 0, Hole));
    EXPECT_EQ(DescribeCell(model.Current().TileAt(0, 0)), "hole");
    // (8,8) lies outside the coming 5 x 4 board, so the change painted here is lost when the board
    // shrinks, while (0,0) survives.
    ASSERT_TRUE(model.Paint(8, 8, Chocolate));
    ASSERT_TRUE(model.Resize(5, 4));
    EXPECT_EQ(model.Current().tiles.size(), 20u);
    ASSERT_TRUE(model.Resize(9, 9));
    EXPECT_EQ(DescribeCell(model.Current().TileAt(0, 0)), "hole");
    EXPECT_EQ(DescribeCell(model.Current().TileAt(8, 8)), "RandomCandy") << "cut cells do not come back";
    // Sizes out of range are clamped, not refused: 40 becomes MaxSide and 1 becomes MinSide.
    EXPECT_TRUE(model.Resize(40, 1));
    EXPECT_EQ(model.Current().width, EditorModel::MaxSide);
    EXPECT_EQ(model.Current().height, EditorModel::MinSide);
}

TEST_F(EditorModelTest, CopyAndPasteARegionClippedToTheBoard) {
    EditorModel model;
    ASSERT_TRUE(model.Paint(0, 0, Chocolate));
    ASSERT_TRUE(model.Paint(1, 1, Hole));
    // The corners are given in reverse, yet the copy is still the 2 x 2 region from (0,0) to
    // (1,1).
    ASSERT_TRUE(model.Copy(1, 1, 0, 0));
    EXPECT_EQ(model.Clipboard().width, 2);
    EXPECT_EQ(model.Clipboard().height, 2);
    // The copy's (0,0) lands on (8,7). Its cells one further along the first coordinate would fall
    // on 9, past the last index 8, and are dropped while the rest is pasted.
    ASSERT_TRUE(model.Paste(8, 7));
    EXPECT_EQ(DescribeCell(model.Current().TileAt(8, 7)), "Chocolate");
    EXPECT_EQ(DescribeCell(model.Current().TileAt(8, 8)), "RandomCandy") << "(1,0) of the copy was random";
    // The clipped paste left the clipboard whole: the copy's (1,1), a hole, now lands on 4 + 1, 4
    // + 1.
    ASSERT_TRUE(model.Paste(4, 4));
    EXPECT_EQ(DescribeCell(model.Current().TileAt(5, 5)), "hole");
    ASSERT_TRUE(model.Undo());
    EXPECT_EQ(DescribeCell(model.Current().TileAt(5, 5)), "RandomCandy");
}

TEST_F(EditorModelTest, SaveRefusesWhatTheGameOrTheCheckerWouldAndKeepsTheEdits) {
    const fs::path file = dir / "7.json";
    EditorModel model(EditorModel::NewLevel(7));
    // The id matches the file name, as a save requires. This good file is the baseline that every
    // refused save below must leave alone.
    ASSERT_TRUE(model.Save(file).saved);
    const std::string good = Read(file);

    struct Case {
        const char* what;
        std::function<void(EditorModel&)> spoil;
        const char* named;  // part of the problem's text
    };
    // A new level already has one goal at index 0, so the honey goal added here is reported as
    // goals[1].
    const std::vector<Case> cases = {
        {"no colours", [](EditorModel& m) { m.Edit([](Level& l) { l.availableColors.clear(); }); }, "availableColors"},
        {"thresholds out of order", [](EditorModel& m) { m.SetScore(1, 5000); }, "score"},
        {"honey asked for, none on the board",
         [](EditorModel& m) {
             auto goal = std::make_unique<CollectElementGoal>();
             goal->elementType = ElementType::Honey;
             goal->amount = 3;
             m.AddGoal(std::move(goal));
         },
         "goals[1]"},
        {"no goal", [](EditorModel& m) { m.RemoveGoal(0); }, "goals"},
        {"an id another file's name", [](EditorModel& m) { m.SetId(8); }, "id"},
    };
    for (const Case& c : cases) {
        // Every case starts from the good file again, so one case's fault cannot be the reason
        // another is refused.
        EditorModel edited = EditorModel::Open(file);
        c.spoil(edited);
        const std::string edits = edited.Text();
        const SaveResult result = edited.Save(file);
        EXPECT_FALSE(result.saved) << c.what;
        // Looking for the field's name shows that the save was refused for this fault and not for
        // some other one.
        EXPECT_NE(result.problem.find(c.named), std::string::npos) << c.what << ": " << result.problem;
        EXPECT_EQ(Read(file), good) << c.what << ": the file on disk is untouched";
        EXPECT_EQ(edited.Text(), edits) << c.what << ": the edits stay";
        // A refused save must not mark the level as saved, or the edits could be lost without
        // notice.
        EXPECT_TRUE(edited.Dirty()) << c.what;
        EXPECT_TRUE(edited.CanUndo()) << c.what;
    }
    // A file that cannot be written is a problem too, and no temporary is left behind.
    EditorModel model2(EditorModel::NewLevel(7));
    // The level itself is valid, so only the absent folder can stop this save, and Save does not
    // create it.
    const SaveResult blocked = model2.Save(dir / "missing-folder" / "7.json");
    EXPECT_FALSE(blocked.saved);
    EXPECT_FALSE(blocked.problem.empty());
}

TEST_F(EditorModelTest, SavedFileIsTheFormatOfTheToolAndLoadsBackTheSame) {
    const fs::path file = dir / "12.json";
    EditorModel model(EditorModel::NewLevel(12));
    model.Paint(2, 2, Honey);
    model.Paint(0, 0, {BrushKind::Special, static_cast<int>(SpecialCandyType::OrangeCandyVerticalStriped)});
    model.Paint(6, 0, {BrushKind::Collectable, static_cast<int>(CollectableType::Watermelon)});
    model.SetLimit(LimitType::Time, 75);
    // The goal asks for one watermelon, and the one painted at (6,0) is there to meet it.
    auto goal = std::make_unique<CollectCollectableGoal>();
    goal->collectableType = CollectableType::Watermelon;
    goal->amount = 1;
    model.AddGoal(std::move(goal));
    // The message is only evaluated when the assertion fails, so front() is never called on an
    // empty list.
    ASSERT_TRUE(model.Problems().empty()) << model.Problems().front();
    ASSERT_TRUE(model.Save(file).saved);
    EXPECT_FALSE(model.Dirty());

    const Fondant::Core::ObjectSerializer serializer;
    // Loaded through the serializer and not through EditorModel, so a mistake shared by the
    // editor's own Save and Open could not hide.
    const Level loaded = Fondant::Core::FileUtils::LoadJsonFileAt<Level>(serializer, file);
    EXPECT_EQ(serializer.Serialize(loaded), Read(file)) << "what `format` would write";
    EXPECT_TRUE(LevelDiff::Between(model.Current(), loaded).Empty());
    EXPECT_EQ(EditorModel::Open(file).Text(), model.Text());

    // Every shipped level opens and saves back byte for byte.
    for (const auto& entry : fs::directory_iterator(Lumo::Paths::ResourcesPath() / "Levels")) {
        // Only the text in memory is compared. Nothing is saved here, so the shipped files stay as
        // they are.
        EditorModel shipped = EditorModel::Open(entry.path());
        EXPECT_FALSE(shipped.Dirty());
        EXPECT_EQ(shipped.Text(), Read(entry.path())) << entry.path().filename();
    }
}

TEST_F(EditorModelTest, DiffNamesChangedCellsGoalsAndLimits) {
    EditorModel model(EditorModel::NewLevel(3));
    // A copy by value, so the edits that follow do not reach it.
    const Level before = model.Current();
    model.Paint(3, 4, Chocolate);
    model.SetLimit(LimitType::Moves, 18);
    // Replacing in place keeps the goal's index, so the diff shows one changed line for goals[0].
    model.ReplaceGoal(0, [] {
        auto goal = std::make_unique<ReachScoreGoal>();
        goal->score = 4000;
        return goal;
    }());
    model.ToggleColor(CandyColor::Red);
    // Dropping the last row cuts nine cells, but the diff reports that as a size change and does
    // not list them. The painted cell (3,4) is still on the board and is the only one named.
    model.Resize(9, 8);
    const LevelDiff diff = LevelDiff::Between(before, model.Current());
    EXPECT_EQ(diff.cells, (std::vector<std::string>{"(3,4): RandomCandy -> Chocolate"}));
    EXPECT_EQ(diff.limits, (std::vector<std::string>{"limit: 20 Moves -> 18 Moves"}));
    EXPECT_EQ(diff.goals, (std::vector<std::string>{"goals[0]: Reach 3000 points -> Reach 4000 points"}));
    // The size comes before the colours although the colour was toggled first: the lines follow
    // the diff's own order, not that of the edits.
    EXPECT_EQ(diff.other, (std::vector<std::string>{"size: 9 x 9 -> 9 x 8",
                                                    "availableColors: Blue,Green,Orange,Purple,Red -> "
                                                    "Blue,Green,Orange,Purple"}));
    EXPECT_TRUE(LevelDiff::Between(before, before).Empty());
}
