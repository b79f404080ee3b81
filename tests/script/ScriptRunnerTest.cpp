// The script runner on a small screen of its own: it sees what a player sees and presses through
// the pointer, so a covered or disabled button is not pressed and a failure shows the screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

#include "ScriptRunner.h"
#include "ScriptSource.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Testing.h"
#include "engine/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Controls.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Gui.h"
#include "engine/ui/GuiLayer.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {

using Fondant::App::ScriptRunner;
using Fondant::App::ScriptSource;
namespace UI = Lumo::UI;

// Counts the quit notification, as the game's services would flush on it.
class QuitWatcher : public Lumo::Component {
public:
    // A count and not a flag, so that a second notification would show up as 2 where the tests
    // expect exactly 1.
    int quits = 0;

protected:
    void OnApplicationQuit() override { ++quits; }
};

// Rebuilds the first row once, in the frame a press goes down, as the shop rebuilds its rows
// when the catalog arrives.
class Rebuilder : public Lumo::Component {
public:
    std::function<void()> rebuild;

protected:
    void Update() override {
        if (rebuild && Lumo::Input::GetMouseButtonDown(0)) {
            // The exchange empties the member before the old function runs. When the runner
            // presses a second time, rebuild is already empty and the new button stays in place.
            std::exchange(rebuild, nullptr)();
        }
    }
};

// Three "Buy" rows top to bottom (the middle one disabled), a field, a label, and on demand a
// shade over everything and an immediate-mode "Retry" box.
class ScriptRunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Lumo::Screen::SetSize(540, 960);
        UI::EventSystem::Ensure();
        UI::Canvas* canvas = UI::Controls::CreateCanvas("Shop", 10);
        shop = canvas->GetObject();
        for (int row = 0; row < 3; ++row) {
            MakeRow(row);
        }
        rows[1]->interactable = false;
        field = UI::Controls::CreateInputField("Code", canvas->GetObject(), "Gift code");
        Place(field->GetObject(), 0.15f);
        // The label holds a line break, but the output tests expect "Payment successful", so each
        // printed text stays on one line.
        UI::Text* label = UI::Controls::CreateText("Note", canvas->GetObject(), "Payment\nsuccessful", 20);
        Place(label->GetObject(), 0.05f);
        watcher = Lumo::Object::Create("Watcher")->AddComponent<QuitWatcher>();
        UI::GuiLayer* layer = Lumo::Object::Create("Gui")->AddComponent<UI::GuiLayer>();
        // In immediate mode the box exists only while this callback draws it, and LayoutButton
        // reports the press as its return value. Changing showGui therefore shows or hides the box
        // from the next drawing on.
        layer->onGui = [this] {
            if (showGui) {
                UI::Gui::BeginArea({100, 100, 340, 120}, true);
                UI::Gui::LayoutLabel("Unable to start.");
                retries += UI::Gui::LayoutButton("Retry") ? 1 : 0;
                UI::Gui::EndArea();
            }
        };
        // The stream allocates buffer itself and may move it as the output grows. Both buffer and
        // size are valid only after a flush or a close.
        output = open_memstream(&buffer, &size);
        // The runner advances the game through this lambda, so a command that waits steps the same
        // host that the tests step by hand.
        runner = std::make_unique<ScriptRunner>(
            host.GetEngine(), [this] { host.Step(); }, output);
        runner->appearSeconds = 0.1;
        host.Step();
    }
    void TearDown() override {
        // Close before free: closing still writes to the buffer and sets the final pointer, which
        // the caller then has to free.
        std::fclose(output);
        std::free(buffer);
    }
    // Row 0 is labelled "Buy 100" and row 2 "Buy 300". A repeated call for the same row replaces
    // the pointer in rows, which the rebuild test relies on.
    void MakeRow(int row) {
        UI::Button* button = UI::Controls::CreateButton("Row" + std::to_string(row), shop,
                                                        "Buy " + std::to_string(100 * (row + 1)));
        Place(button->GetObject(), 0.8f - 0.2f * static_cast<float>(row));
        // The row is captured by value because the parameter is gone when a click arrives. Clicks
        // are appended in order, so "02" means row 0 and then row 2.
        button->onClick.AddListener([this, row] { clicks += std::to_string(row); });
        rows[row] = button;
    }
    // Each object is 0.08 of the parent's height, and larger y is higher up. The rows start at
    // 0.8, 0.6 and 0.4, the field at 0.15 and the label at 0.05, so none overlaps: the field ends
    // at 0.23, well below row 2.
    static void Place(Lumo::Object* object, float y) {
        UI::RectTransform* rect = object->GetComponent<UI::RectTransform>();
        rect->anchorMin = {0.1f, y};
        rect->anchorMax = {0.9f, y + 0.08f};
        rect->sizeDelta = {0, 0};
    }
    // The sheet's canvas is created with 100 against the shop's 10, so the shade lies on top and
    // takes the pointer, although the rows remain visible through it.
    void Cover() {
        UI::Canvas* top = UI::Controls::CreateCanvas("Sheet", 100);
        UI::Image* shade =
            UI::Controls::CreateImage("Shade", top->GetObject(), {}, Lumo::Color{0, 0, 0, 0.6f});
        shade->GetRectTransform()->StretchToParent();
    }
    bool Run(const std::string& line) {
        const auto parsed = Fondant::App::ScriptCommand::ParseLine(line, 1);
        EXPECT_TRUE(parsed.command) << parsed.error;
        return runner->Run(*parsed.command);
    }
    // Returns all output since SetUp, not just that of the last command. Without the flush, buffer
    // and size could be out of date.
    std::string Output() {
        std::fflush(output);
        return std::string(buffer, size);
    }

    // Members are destroyed in reverse order, so the runner, declared last, goes before the host
    // whose engine it was given.
    Lumo::HeadlessEngine host;
    Lumo::Object* shop = nullptr;
    UI::Button* rows[3] = {};
    UI::InputField* field = nullptr;
    QuitWatcher* watcher = nullptr;
    bool showGui = false;
    int retries = 0;
    std::string clicks;
    std::FILE* output = nullptr;
    char* buffer = nullptr;
    size_t size = 0;
    std::unique_ptr<ScriptRunner> runner;
};

TEST_F(ScriptRunnerTest, PressCountsOnlyEnabledButtonsTopToBottom) {
    EXPECT_TRUE(Run("press buy"));
    // Matching ignores case and accepts part of a label. Of the enabled rows, "Buy 100" is number
    // 1 and "Buy 300" number 2, so this clicks row 2.
    EXPECT_TRUE(Run("press BUY 2"));       // the disabled middle row is not counted
    EXPECT_FALSE(Run("press \"Buy 2\""));  // only "Buy 200" has it, and it is disabled
    EXPECT_EQ(clicks, "02");
}

// The pointer goes down on the old row 0, which is destroyed in that same frame, so the press
// gives no click. The runner then has to find the new row and press again; a single "0" shows that
// only one click was counted.
TEST_F(ScriptRunnerTest, APressLostToARebuiltButtonIsPressedAgainOnce) {
    Rebuilder* rebuilder = Lumo::Object::Create("Rebuilder")->AddComponent<Rebuilder>();
    rebuilder->rebuild = [this] {
        Lumo::Object::Destroy(rows[0]->GetObject());
        MakeRow(0);
    };
    EXPECT_TRUE(Run("press \"Buy 100\"")) << Output();
    EXPECT_EQ(clicks, "0");
}

TEST_F(ScriptRunnerTest, AButtonUnderAShadeIsNotPressedAndTheScreenIsPrinted) {
    Cover();
    // The new canvas gets a frame before the runner looks at the screen, as SetUp does for the
    // first one.
    host.Step();
    EXPECT_FALSE(Run("press Buy"));
    EXPECT_EQ(clicks, "");
    const std::string out = Output();
    EXPECT_NE(out.find("scene "), std::string::npos) << out;
    EXPECT_NE(out.find("text Buy 100\n"), std::string::npos) << out;
    EXPECT_NE(out.find("text Payment successful\n"), std::string::npos) << out;
    // The status line comes last.
    EXPECT_NE(out.find("error line 1: press Buy: no button 1 of that label to press\n"), std::string::npos)
        << out;
    // Starting at size - 2 skips the final newline and finds the one before the last line. For
    // "a\nbc\n", of size 5, the search starts at 3, finds 1, and adding 1 gives 2, where "bc"
    // begins.
    EXPECT_EQ(out.rfind("error line 1:"), out.rfind('\n', out.size() - 2) + 1) << out;
}

// Two kinds of invisible differ here. An image with clear colour can still be pressed, and having
// no label it is found by its object name. A button in a group with alpha 0 cannot, although it
// has a label.
TEST_F(ScriptRunnerTest, AClearHitAreaIsPressedByItsNameAndAFadedOutButtonIsNot) {
    UI::Canvas* counters = UI::Controls::CreateCanvas("Counters", 20);
    UI::Image* area =
        UI::Controls::CreateImage("LivesButton", counters->GetObject(), {}, Lumo::Color{1, 1, 1, 0});
    Place(area->GetObject(), 0.9f);
    area->GetObject()->AddComponent<UI::Button>()->onClick.AddListener([this] { clicks += "L"; });
    UI::Canvas* faded = UI::Controls::CreateCanvas("Faded", 30);
    faded->GetObject()->AddComponent<UI::CanvasGroup>()->alpha = 0;
    UI::Button* gone = UI::Controls::CreateButton("Gone", faded->GetObject(), "Sell");
    Place(gone->GetObject(), 0.7f);
    gone->onClick.AddListener([this] { clicks += "S"; });
    host.Step();
    EXPECT_FALSE(Run("press Sell"));
    EXPECT_TRUE(Run("press livesbutton"));
    EXPECT_EQ(clicks, "L");
}

TEST_F(ScriptRunnerTest, TheImmediateModeScreenIsReadAndPressed) {
    showGui = true;
    // No step is needed after setting showGui, because the wait runs frames until the text is
    // drawn. The final 1 is the limit in seconds.
    EXPECT_TRUE(Run("wait-text unable to START 1"));
    EXPECT_TRUE(Run("press Retry"));
    EXPECT_EQ(retries, 1);
}

// The order matters: typing fails first because nothing has the focus, then the press gives it to
// the field, and the focus must last across the commands that follow.
TEST_F(ScriptRunnerTest, TypeGoesToTheFocusedFieldOnly) {
    EXPECT_FALSE(Run("type SWEET"));
    EXPECT_NE(Output().find("no text field has the focus"), std::string::npos);
    EXPECT_TRUE(Run("press Gift code"));  // a field is reached by its placeholder, as a player taps it
    EXPECT_TRUE(Run("type SWEET deal"));
    EXPECT_EQ(field->GetText(), "SWEET deal");
    EXPECT_TRUE(Run("key Backspace"));
    EXPECT_EQ(field->GetText(), "SWEET dea");
}

TEST_F(ScriptRunnerTest, AWaitThatNeverHoldsGivesUpOnBothClocks) {
    const double start = Lumo::Time::RealtimeSinceStartup();
    EXPECT_FALSE(Run("wait-text Level complete 0.2"));
    // Only a lower bound is checked, as a busy machine may take longer.
    EXPECT_GE(Lumo::Time::RealtimeSinceStartup() - start, 0.2);
    EXPECT_NE(Output().find("error line 1: wait-text Level complete 0.2: not shown after 0.2 s"),
              std::string::npos)
        << Output();
}

TEST_F(ScriptRunnerTest, AScriptEndsByQuittingAsTheWindowDoes) {
    auto source = ScriptSource::FromText("press Buy 1 # the first row\nprint texts\nframes 3\n");
    // The script has no quit line, so reaching its end must itself send the quit notification.
    EXPECT_EQ(runner->RunAll(*source), ScriptRunner::Finished);
    EXPECT_EQ(clicks, "0");
    EXPECT_EQ(watcher->quits, 1);
    const std::string out = Output();
    EXPECT_NE(out.find("ok press Buy 1\n"), std::string::npos) << out;
    // Texts come out from top to bottom, and the empty field is listed by its placeholder.
    EXPECT_NE(out.find("text Buy 300\ntext Gift code\ntext Payment successful\nok texts"), std::string::npos)
        << out;
    EXPECT_NE(out.find("ok frames 3\n"), std::string::npos) << out;
}

TEST_F(ScriptRunnerTest, AFailedOrBadLineStopsTheScriptAndStillQuits) {
    auto failing = ScriptSource::FromText("press Sell\npress Buy\n");
    EXPECT_EQ(runner->RunAll(*failing), ScriptRunner::Failed);
    // Still empty because the failed first line keeps "press Buy" from running.
    EXPECT_EQ(clicks, "");
    EXPECT_EQ(watcher->quits, 1);
}

TEST_F(ScriptRunnerTest, ABadLineArrivingLaterStopsTheScript) {
    auto bad = ScriptSource::FromText("press Buy\nprint wallet\npress Buy\n");
    EXPECT_EQ(runner->RunAll(*bad), ScriptRunner::BadLine);
    EXPECT_EQ(clicks, "0");
    EXPECT_NE(Output().find("error line 2: print: \"wallet\""), std::string::npos) << Output();
}

TEST_F(ScriptRunnerTest, ScriptLinesAfterTheGameQuitByItselfFail) {
    host.GetEngine().RequestQuit();
    auto rest = ScriptSource::FromText("# nothing\nprint scene\n");
    EXPECT_EQ(runner->RunAll(*rest), ScriptRunner::Failed);
    EXPECT_NE(Output().find("print scene: the game has quit"), std::string::npos) << Output();
}

}  // namespace
