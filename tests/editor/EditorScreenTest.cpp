// The editor driven through its own screen on a headless engine, as a designer would use it:
// paint a stroke, undo and redo it, save, have a bad save refused, play-test and come back,
// and see the live estimate settle.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "EditorScene.h"
#include "EditorSession.h"
#include "common/GameBoard.h"
#include "common/Level.h"
#include "core/FileUtils.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Paths.h"
#include "engine/Scene.h"
#include "engine/Testing.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "scenes/GameScene.h"

using namespace Fondant::Editor;
namespace fs = std::filesystem;

namespace {

// Every test works in its own folder with its own headless engine and drives the editor by queued
// pointer and key input. That input takes effect as frames are stepped, so the helpers step the
// host themselves and a test can look at the result as soon as a helper returns. Checks read the
// session's model for the level and the scene's objects for what is shown.
class EditorScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs that run side by side out of each other's folder.
        // Tests within one process share the path, which works because TearDown removes it each
        // time.
        dir = fs::temp_directory_path() / ("fondant-editor-screen-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        host = std::make_unique<Lumo::HeadlessEngine>(dir / "player");
        Lumo::Screen::SetSize(1280, 800);
    }
    void TearDown() override {
        // Taken down in the reverse of use: the session while the engine still stands, then the
        // engine, and the folder last, when neither is left that could hold a file in it.
        EditorSession::End();
        host.reset();
        fs::remove_all(dir);
    }

    // Starts a session on the file and loads the editor scene for it; the file need not exist yet.
    // The ASSERT leaves only this function, so after a failed load the calling test still carries
    // on.
    void Open(const fs::path& file, bool live, const fs::path& draft = {}) {
        EditorOptions options;
        options.file = file;
        options.levelsProgram = FONDANT_LEVELS_PROGRAM;
        options.scratch = dir / "measure";
        options.jobs = 4;
        options.liveDifficulty = live;
        EditorModel model = EditorModel::ForFile(file, draft);
        // The session takes the model over by move, so from here on the level is reached through
        // Session().model and no longer through the local variable.
        EditorSession::Begin(std::make_unique<EditorSession>(options, std::move(model)));
        RegisterEditorScenes();
        ASSERT_TRUE(Lumo::SceneManager::LoadSceneNow(EditorSceneName));
        host->Step(2);
    }

    // Looks an object up by name and returns the middle of its screen rectangle. A missing object
    // fails the test but still yields a point, one outside the 1280 by 800 screen, so the helper
    // that asked can finish without touching a null pointer.
    Lumo::Vec2 Centre(const std::string& name) {
        Lumo::Object* object = Lumo::Object::Find(name);
        EXPECT_NE(object, nullptr) << name;
        if (!object) {
            return {-100, -100};
        }
        // A rectangle at 100,40 that is 60 wide and 20 high gives 130,50.
        const Lumo::Rect r = object->GetComponent<Lumo::UI::RectTransform>()->ScreenRect();
        return {r.x + r.width / 2, r.y + r.height / 2};
    }

    // Press and release fall into different frames, so the editor sees the button held for one
    // frame. The position is looked up once, before the press, and two frames run after the
    // release so that the effect is there on return.
    void Click(const std::string& name) {
        const Lumo::Vec2 at = Centre(name);
        host->PointerMove(at);
        host->PointerDown(at);
        host->Step();
        host->PointerUp(at);
        host->Step(2);
    }

    // Press on the first cell, drag over the others, let go: one stroke.
    void Stroke(const std::vector<std::string>& cells) {
        // The list must hold at least one cell, since front() and back() need one. With a single
        // cell the loop below does nothing and the stroke is a plain click.
        host->PointerMove(Centre(cells.front()));
        host->PointerDown(Centre(cells.front()));
        host->Step();
        // Each further cell gets a frame of its own, so the pointer is seen on every cell named
        // and not just on the last one.
        for (size_t i = 1; i < cells.size(); ++i) {
            host->PointerMove(Centre(cells[i]));
            host->Step();
        }
        host->PointerUp(Centre(cells.back()));
        host->Step(2);
    }

    // The key is only queued here; the two frames after it are what let the editor act on it
    // before the caller checks.
    void Key(Lumo::Key key) {
        Lumo::Input::QueueKey(key);
        host->Step(2);
    }

    // Reads the model and not the drawn cell, so a check on it shows that the input really changed
    // the level.
    std::string Cell(int x, int y) { return DescribeCell(Session().model.Current().TileAt(x, y)); }
    // Dereferences the current session, so it may be used only between Open and
    // EditorSession::End.
    EditorSession& Session() { return *EditorSession::Current(); }
    // Gives an empty string when there is no status object, so that it can be put into any failure
    // message without a check.
    std::string StatusText() {
        Lumo::Object* status = Lumo::Object::Find("Status");
        return status ? status->GetComponent<Lumo::UI::Text>()->text : std::string();
    }

    fs::path dir;
    std::unique_ptr<Lumo::HeadlessEngine> host;
};

}  // namespace

// One long session whose steps build on each other: the chocolate row and the honey painted at the
// start are what the save, the play-test and the return are checked against later. The file does
// not exist when the editor opens it, so the first Save creates it.
TEST_F(EditorScreenTest, PaintUndoSavePlayTestAndBack) {
    const fs::path file = dir / "5.json";
    Open(file, false);

    Click("Brush Chocolate");
    Stroke({"Cell 0,0", "Cell 1,0", "Cell 2,0"});
    EXPECT_EQ(Cell(0, 0), "Chocolate");
    EXPECT_EQ(Cell(2, 0), "Chocolate");
    Click("Button Undo");
    EXPECT_EQ(Cell(0, 0), "RandomCandy") << "the stroke is one step";
    EXPECT_EQ(Cell(2, 0), "RandomCandy");
    // Redo has to bring the whole stroke back too, which is why the middle cell, not looked at
    // before, is checked now.
    Key(Lumo::Key::Redo);
    EXPECT_EQ(Cell(1, 0), "Chocolate");

    // Keyboard painting: the frame moves with the arrows, Space paints under it.
    Click("Brush Honey");
    // The stroke ended on 2,0 and Down adds one to y, so Space paints at 2,1. Honey goes on top of
    // the candy there, which is why the description names both.
    Key(Lumo::Key::Down);
    Key(Lumo::Key::Space);
    EXPECT_EQ(Cell(2, 1), "RandomCandy+Honey") << "the frame was left on the stroke's last cell";

    Click("Button Goal Chocolate");
    ASSERT_EQ(Session().model.Current().goals.size(), 2u);
    Click("Button Save");
    ASSERT_TRUE(fs::exists(file)) << StatusText();
    // These bytes are the reference for two later checks: a refused save must leave the file equal
    // to them, and undoing the refused edits must bring the model's text back to them.
    const std::string saved = Fondant::Core::FileUtils::ReadTextFile(file);
    EXPECT_EQ(EditorModel::Open(file).Text(), Session().model.Text());

    // A level the checker refuses is not saved, the reason is on the screen, the edits stay.
    for (int i = 0; i < 10; ++i) {
        Click("Button Score1 +");
    }
    // Saved by key this time, after the button above, so both ways into Save are used.
    Key(Lumo::Key::Save);
    EXPECT_EQ(Fondant::Core::FileUtils::ReadTextFile(file), saved);
    EXPECT_NE(StatusText().find("not saved"), std::string::npos) << StatusText();
    EXPECT_NE(StatusText().find("score"), std::string::npos) << StatusText();
    EXPECT_EQ(Session().model.Current().score1, 3500);
    // Each click on the score button was a history step of its own, so ten undos lead back to
    // exactly the saved text.
    for (int i = 0; i < 10; ++i) {
        Key(Lumo::Key::Undo);
    }
    EXPECT_EQ(Session().model.Text(), saved);

    // Play-test in the game's own scene, then come back to the same place.
    const std::string before = Session().model.Text();
    // Text and revision are noted before the switch because the editor scene gives way to the
    // play-test scene; the session has to carry them across, along with the history, the brush and
    // the cursor.
    const uint64_t revision = Session().model.Revision();
    Click("Button Play");
    // The extra frames let the play-test scene come up and build its board before the test looks
    // inside it.
    host->Step(3);
    ASSERT_EQ(Lumo::SceneManager::ActiveScene(), PlayTestSceneName);
    auto* scene = Lumo::Object::FindObjectOfType<Fondant::Game::Scenes::GameScene>();
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->gameBoard, nullptr);
    EXPECT_TRUE(scene->loadError.empty()) << scene->loadError;
    EXPECT_EQ(scene->gameBoard->level.id, 5);
    EXPECT_EQ(DescribeCell(scene->gameBoard->level.TileAt(1, 0)), "Chocolate") << "the level on screen, not a file";
    Click("Button Back To Editor");
    host->Step(2);
    ASSERT_EQ(Lumo::SceneManager::ActiveScene(), EditorSceneName);
    EXPECT_EQ(Session().model.Text(), before);
    EXPECT_EQ(Session().model.Revision(), revision);
    EXPECT_TRUE(Session().model.CanUndo()) << "the history survives the play-test";
    EXPECT_EQ(Session().brush.kind, BrushKind::Element);
    // 2,1 is the cell where Space painted the honey, so the frame is back where it was left.
    EXPECT_EQ(Session().cursorX, 2);
    EXPECT_EQ(Session().cursorY, 1);
    // The game's way out of a level (here F5 from the play-test) leads back as well.
    Key(Lumo::Key::F5);
    host->Step(2);
    ASSERT_EQ(Lumo::SceneManager::ActiveScene(), PlayTestSceneName);
    Key(Lumo::Key::F5);
    host->Step(2);
    EXPECT_EQ(Lumo::SceneManager::ActiveScene(), EditorSceneName);
}

// The shipped levels were made in the editor and stay editable there: each opens, goes through
// Save unchanged to the byte, and plays from the editor's Play.
TEST_F(EditorScreenTest, EveryShippedLevelSavesUnchangedAndPlaysFromTheEditor) {
    const fs::path shipped = Lumo::Paths::ResourcesPath() / "Levels";
    // Counts up from 1 and stops at the first number without a file, so the shipped levels have to
    // be numbered without gaps for all of them to be covered.
    for (int n = 1; fs::exists(shipped / (std::to_string(n) + ".json")); ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        const fs::path file = dir / (std::to_string(n) + ".json");
        // The editor works on a copy, so saving never writes to the shipped level.
        fs::copy_file(shipped / file.filename(), file, fs::copy_options::overwrite_existing);
        const std::string text = Fondant::Core::FileUtils::ReadTextFile(file);
        // The bytes are expected to be the same after Save, so they cannot show that it wrote
        // anything. With the time set back to the clock's epoch, any other time afterwards proves
        // that the file was written.
        fs::last_write_time(file, fs::file_time_type{});
        Open(file, false);
        Key(Lumo::Key::Save);
        EXPECT_NE(fs::last_write_time(file), fs::file_time_type{}) << "Save wrote the file: " << StatusText();
        EXPECT_EQ(Fondant::Core::FileUtils::ReadTextFile(file), text);
        Click("Button Play");
        host->Step(3);
        ASSERT_EQ(Lumo::SceneManager::ActiveScene(), PlayTestSceneName);
        auto* scene = Lumo::Object::FindObjectOfType<Fondant::Game::Scenes::GameScene>();
        ASSERT_NE(scene, nullptr);
        EXPECT_TRUE(scene->loadError.empty()) << scene->loadError;
        EXPECT_EQ(scene->gameBoard->level.id, n);
        EXPECT_EQ(scene->gameBoard->tiles.size(), Session().model.Current().tiles.size());
        Key(Lumo::Key::F5);
        host->Step(2);
        ASSERT_EQ(Lumo::SceneManager::ActiveScene(), EditorSceneName);
        // The fixture and its engine stay for the whole loop, so the session is ended here and the
        // next level opens with a fresh one.
        EditorSession::End();
    }
}

// A generator's proposal opens as the level of the file, is adjusted, and Save writes the file;
// the draft itself stays as the generator wrote it.
TEST_F(EditorScreenTest, AGeneratedDraftIsAdjustedAndSavedAsItsLevel) {
    const fs::path draft = dir / "draft.json";
    const std::string command = std::string(FONDANT_LEVELS_PROGRAM) +
                                " generate --target 70 --seed 3 --runs 60 --jobs 4 --max-tries 12 --out " +
                                draft.string() + " 2>/dev/null";
    // The real program is run through the shell. A result of 0 means that it ran and exited with
    // 0, so a generator that found no level ends the test before the draft is read.
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string proposed = Fondant::Core::FileUtils::ReadTextFile(draft);
    const fs::path file = dir / "31.json";
    Open(file, false, draft);
    // The command named no id; 31 comes from the name of the file that the draft is opened for.
    EXPECT_EQ(Session().model.Current().id, 31);
    EXPECT_TRUE(Session().model.Dirty()) << "not saved yet: the level is new to its file";

    Click("Brush Marshmallow");
    Stroke({"Cell 0,0"});
    Key(Lumo::Key::Save);
    ASSERT_TRUE(fs::exists(file)) << StatusText();
    const EditorModel saved = EditorModel::Open(file);
    EXPECT_EQ(saved.Current().id, 31);
    // The cell is checked in the session and in the reopened file, so the adjustment is known to
    // have reached both.
    EXPECT_EQ(Cell(0, 0), "Marshmallow");
    EXPECT_EQ(DescribeCell(saved.Current().TileAt(0, 0)), "Marshmallow");
    EXPECT_EQ(saved.Text(), Session().model.Text());
    EXPECT_FALSE(Session().model.Dirty());
    EXPECT_EQ(Fondant::Core::FileUtils::ReadTextFile(draft), proposed);

    // A draft that does not load opens nothing.
    Fondant::Core::FileUtils::WriteTextFile(dir / "broken.json", "{\"id\": 3}");
    EXPECT_ANY_THROW(EditorModel::ForFile(dir / "32.json", dir / "broken.json"));
    EXPECT_FALSE(fs::exists(dir / "32.json"));
}

TEST_F(EditorScreenTest, CopyARegionAndPasteIt) {
    Open(dir / "5.json", false);
    Click("Brush Marshmallow");
    Stroke({"Cell 0,0", "Cell 1,0"});
    Click("Button Select");
    // With Select chosen, the same drag marks a region instead of painting. The two cells are
    // opposite corners, so 0,0 to 1,1 gives two columns by two rows, with marshmallow in the upper
    // row only.
    Stroke({"Cell 0,0", "Cell 1,1"});
    Click("Button Copy");
    EXPECT_EQ(Session().model.Clipboard().width, 2);
    EXPECT_EQ(Session().model.Clipboard().height, 2);
    Click("Button Paste");
    // The clicked cell becomes the upper left corner of the pasted region: the marshmallows land
    // on 6,7 and 7,7, and 6,8 gets the plain candy from the lower row. One undo takes the whole
    // paste back.
    Stroke({"Cell 6,7"});
    EXPECT_EQ(Cell(6, 7), "Marshmallow");
    EXPECT_EQ(Cell(7, 7), "Marshmallow");
    EXPECT_EQ(Cell(6, 8), "RandomCandy");
    Click("Button Undo");
    EXPECT_EQ(Cell(6, 7), "RandomCandy");
}

// Compare plays the saved file against the level on screen and names what changed.
TEST_F(EditorScreenTest, CompareNamesTheChangeAndWhetherItPlaysDifferently) {
    const fs::path file = dir / "5.json";
    Open(file, false);
    // The file does not exist yet, so there is nothing to play against and a single line says so
    // at once.
    Click("Button Compare");
    ASSERT_EQ(Session().compareLines.size(), 1u);
    EXPECT_NE(Session().compareLines[0].find("Nothing saved yet"), std::string::npos);
    Key(Lumo::Key::Escape);
    EXPECT_FALSE(Session().compareOpen);

    Click("Button Save");
    ASSERT_TRUE(fs::exists(file)) << StatusText();
    // Fourteen clicks take the limit from 20 moves to 6, a change large enough for the verdict in
    // the last line to be that the two play differently.
    for (int i = 0; i < 14; ++i) {
        Click("Button Limit -");
    }
    Click("Button Compare");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(180);
    // The comparison goes on while frames are stepped. The deadline merely ends the wait; if it is
    // reached, the checks on the lines below fail and not the loop.
    while (Session().compare.Running() && std::chrono::steady_clock::now() < deadline) {
        host->Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    host->Step(2);
    const std::vector<std::string>& lines = Session().compareLines;
    ASSERT_FALSE(lines.empty());
    // The lines are joined so that a phrase can be looked for wherever it stands, and so that a
    // failure prints the whole report.
    std::string all;
    for (const std::string& line : lines) {
        all += line + "\n";
    }
    EXPECT_EQ(lines.front(), "Compared with the saved file:") << all;
    EXPECT_NE(all.find("limit: 20 Moves -> 6 Moves"), std::string::npos) << all;
    EXPECT_NE(all.find("the level on screen"), std::string::npos) << all;
    EXPECT_EQ(lines.back(), "=> the two play differently.") << all;
}

TEST_F(EditorScreenTest, LiveEstimateSettlesAndANewEditStartsAgain) {
    Open(dir / "5.json", true);
    // Steps frames until the condition holds or two minutes are over, and asks it once more at the
    // end, so the result says whether it was met and not merely that the wait ended.
    const auto waitFor = [&](const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            host->Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    };
    LiveDifficulty& live = *Session().live;
    // The entry can be empty, so it is tested before its done flag is read.
    ASSERT_TRUE(waitFor([&] { return live.Figures()[0] && live.Figures()[0]->done; })) << live.Status();
    // A copy and not a reference, because the edits below discard these figures and the win rate
    // is needed afterwards for the comparison.
    const Fondant::Bot::DifficultyEstimate first = *live.Figures()[0];
    EXPECT_LE(first.interval.HalfWidth(), 0.03);
    EXPECT_EQ(first.strategy, "greedy");

    // Fewer moves: the old figures go at once and new ones come.
    for (int i = 0; i < 12; ++i) {
        Click("Button Limit -");
    }
    // An empty entry and one that is still running both pass; what must not be there any more is a
    // finished figure for the old limit.
    EXPECT_FALSE(live.Figures()[0] && live.Figures()[0]->done);
    ASSERT_TRUE(waitFor([&] { return live.Figures()[0] && live.Figures()[0]->done; })) << live.Status();
    EXPECT_LT(live.Figures()[0]->winRate, first.winRate);
    Lumo::Object* panel = Lumo::Object::Find("Difficulty");
    ASSERT_NE(panel, nullptr);
    EXPECT_NE(panel->GetComponent<Lumo::UI::Text>()->text.find("greedy: "), std::string::npos);
}
