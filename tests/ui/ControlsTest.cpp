/*
 * Drives buttons, canvas groups and input fields through a headless engine, with simulated pointer
 * and key events acted on when a frame is stepped. The shared fixture makes a 400 by 400 screen
 * with one canvas at order 0, and its buttons append their names to one list that tests compare
 * after a tap. The input field fixture builds on that with a centred field and a second list of
 * the texts reported when editing ends. Both lists only grow, so a test clears them before it
 * checks a new tap. The event system test makes its own engine, because it must begin before any
 * canvas exists.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Testing.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Controls.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

using namespace Lumo;
using namespace Lumo::UI;

namespace {

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Screen::SetSize(400, 400);
        canvas = Controls::CreateCanvas("Canvas", 0);
    }

    // A button centred at `centre` (screen pixels, canvas scale 1) that counts its clicks.
    Button* MakeButton(const std::string& name, Vec2 centre, Object* parent = nullptr) {
        Button* b = Controls::CreateButton(name, parent ? parent : canvas->GetObject(), name);
        RectTransform* rt = b->GetComponent<RectTransform>();
        rt->sizeDelta = {100, 50};
        // Positions count from the middle of the 400 by 400 screen, so a centre of (100, 100)
        // becomes (-100, -100) and the button covers x 50 to 150 and y 75 to 125. A parent other
        // than the canvas must be centred on the screen too.
        rt->anchoredPosition = centre - Vec2{200, 200};
        // The name is captured by value because the listener runs long after this call has
        // returned.
        b->onClick.AddListener([this, name] { clicks.push_back(name); });
        return b;
    }

    // The press gets a frame of its own, so the control under `down` has taken it before the
    // pointer moves away. Equal points make a plain click.
    void Tap(Vec2 down, Vec2 up) {
        engine.PointerDown(down);
        engine.Step();
        engine.PointerMove(up);
        engine.PointerUp(up);
        engine.Step(2);  // the release comes the frame after the move
    }

    // Declared first, so the engine exists before SetUp creates the canvas and outlives the other
    // members.
    HeadlessEngine engine;
    Canvas* canvas = nullptr;
    std::vector<std::string> clicks;
};

TEST_F(ControlsTest, ClickIsAReleaseOverTheButtonThatTookThePress) {
    Button* ok = MakeButton("Ok", {100, 100});
    MakeButton("Other", {300, 100});
    struct Case {
        const char* name;
        Vec2 down, up;
        std::vector<std::string> clicks;
    };
    // Ok covers x 50 to 150 and Other x 250 to 350, both y 75 to 125. So (120, 110) is still on
    // Ok, while a height of 300 is off both buttons.
    const Case cases[] = {
        {"press and release on it", {100, 100}, {120, 110}, {"Ok"}},
        {"drag off and release outside", {100, 100}, {100, 300}, {}},
        {"drag onto another button", {100, 100}, {300, 100}, {}},
        {"press outside, release on it", {100, 300}, {100, 100}, {}},
    };
    for (const Case& c : cases) {
        clicks.clear();
        Tap(c.down, c.up);
        EXPECT_EQ(clicks, c.clicks) << c.name;
    }
    // Press and release that arrive within one frame still click (on the frame after).
    clicks.clear();
    // No step separates the two events, so the press must not be lost when the release is already
    // waiting. The second step is the one that delivers the release.
    engine.PointerDown({100, 100});
    engine.PointerUp({100, 100});
    engine.Step(2);
    EXPECT_EQ(clicks, (std::vector<std::string>{"Ok"}));
    // The release has to clear the pressed state as well as fire the click.
    EXPECT_FALSE(ok->IsPressed());
}

TEST_F(ControlsTest, NonInteractableButtonsAndGroupsClickNothing) {
    Button* ok = MakeButton("Ok", {100, 100});
    ok->interactable = false;
    Tap({100, 100}, {100, 100});
    EXPECT_TRUE(clicks.empty());

    ok->interactable = true;
    // The group sits on the canvas object, an ancestor of the button. The button's own flag is
    // true again, so the group alone stops the click.
    CanvasGroup* group = canvas->GetObject()->AddComponent<CanvasGroup>();
    group->interactable = false;
    Tap({100, 100}, {100, 100});
    EXPECT_TRUE(clicks.empty());

    // Turned off between press and release: no click either.
    group->interactable = true;
    // Tap cannot be used here, since the flag has to change while the press is held.
    engine.PointerDown({100, 100});
    engine.Step();
    ok->interactable = false;
    engine.PointerUp({100, 100});
    engine.Step();
    EXPECT_TRUE(clicks.empty());
}

TEST_F(ControlsTest, PressGoesToTheTopmostControlThatTakesTouches) {
    MakeButton("Under", {200, 200});
    MakeButton("Over", {220, 200});  // later sibling: drawn above
    // Under covers x 150 to 250 and Over x 170 to 270, so the point lies on both.
    Tap({210, 200}, {210, 200});
    EXPECT_EQ(clicks, (std::vector<std::string>{"Over"}));

    // A canvas with a higher sorting order is above, even when it was made first... or later.
    Canvas* popup = Controls::CreateCanvas("Popup", 10);
    // Made last but ordered below 0, so creation order alone would pick the wrong canvas. The
    // order decides first, and Popup at 10 wins.
    Canvas* below = Controls::CreateCanvas("Below", -5);
    MakeButton("Popup", {210, 200}, popup->GetObject());
    MakeButton("Below", {210, 200}, below->GetObject());
    clicks.clear();
    Tap({210, 200}, {210, 200});
    EXPECT_EQ(clicks, (std::vector<std::string>{"Popup"}));

    // A blocking panel without a control swallows the press.
    Image* shield = Controls::CreateImage("Shield", popup->GetObject(), {}, Color{0, 0, 0, 0.5f});
    // The image is a later sibling of the Popup button and fills the canvas, so it covers the
    // button and the canvases beneath.
    shield->GetRectTransform()->StretchToParent();
    clicks.clear();
    Tap({210, 200}, {210, 200});
    EXPECT_TRUE(clicks.empty());

    // Graphics that do not take touches, and groups that let them through, do not block.
    shield->raycastTarget = false;
    // Both switches are needed: the flag above takes out the shield, and the group takes out the
    // Popup button. The press then falls to the order 0 canvas, where Over is on top.
    popup->GetObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    clicks.clear();
    Tap({210, 200}, {210, 200});
    EXPECT_EQ(clicks, (std::vector<std::string>{"Over"}));

    // ... except under a group of its own that ignores theirs.
    Button* inner = MakeButton("Inner", {210, 200}, popup->GetObject());
    // The button's own group cuts it off from the canvas group that lets touches through, so it
    // blocks and clicks again.
    inner->GetObject()->AddComponent<CanvasGroup>()->ignoreParentGroups = true;
    clicks.clear();
    Tap({210, 200}, {210, 200});
    EXPECT_EQ(clicks, (std::vector<std::string>{"Inner"}));
    inner->GetObject()->SetActive(false);

    // Inactive objects take no touches.
    popup->GetObject()->SetActive(false);
    // Under and Over on the order 0 canvas still lie at this point, so a control is found.
    EXPECT_NE(EventSystem::SelectableAt({210, 200}), nullptr);
}

TEST_F(ControlsTest, SwitchedOffEventSystemClicksNothing) {
    MakeButton("Ok", {100, 100});
    // An assertion rather than an expectation, because the next line dereferences the result.
    ASSERT_NE(EventSystem::Current(), nullptr);
    EventSystem::Current()->SetEnabled(false);
    Tap({100, 100}, {100, 100});
    EXPECT_TRUE(clicks.empty());
    // The pointer still rests on Ok after the tap, so false here comes from the switch and not
    // from the position.
    EXPECT_FALSE(EventSystem::Current()->IsPointerOverControl());
    EventSystem::Current()->SetEnabled(true);
    Tap({100, 100}, {100, 100});
    // Exactly one click: the tap made while the system was off is not replayed.
    EXPECT_EQ(clicks.size(), 1u);
}

// Adds one input field to the canvas of the base fixture. The field covers x 50 to 350 and y 170
// to 230, so (200, 200) focuses it and (20, 20) misses it.
class InputFieldTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        field = Controls::CreateInputField("Code", canvas->GetObject(), "Enter code");
        field->GetComponent<RectTransform>()->sizeDelta = {300, 60};  // centred at (200, 200)
        field->onEndEdit.AddListener([this](const std::string& s) { ended.push_back(s); });
    }
    void Type(const std::string& text) {
        Input::QueueText(text);
        engine.Step();
    }
    InputField* field = nullptr;
    std::vector<std::string> ended;
};

TEST_F(InputFieldTest, PressFocusesAndKeyboardTextFillsOneLine) {
    // Text typed without focus is dropped, not kept for later: it does not show up in the "ABCD"
    // expected below.
    Type("ignored");  // not focused yet
    EXPECT_EQ(field->GetText(), "");
    EXPECT_TRUE(field->placeholder->Enabled());

    Tap({200, 200}, {200, 200});
    ASSERT_TRUE(field->IsFocused());
    // Line breaks and tabs are left out one by one, and the letters after them are still accepted.
    Type("AB\nC\r\tD");
    EXPECT_EQ(field->GetText(), "ABCD");
    EXPECT_EQ(field->textComponent->text, "ABCD");
    EXPECT_FALSE(field->placeholder->Enabled());

    Input::QueueKey(Key::Backspace);
    engine.Step();
    EXPECT_EQ(field->GetText(), "ABC");

    // Return ends editing and reports the text once. The "Z" typed afterwards finds no focus and
    // changes nothing.
    Input::QueueKey(Key::Return);
    engine.Step();
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(ended, (std::vector<std::string>{"ABC"}));
    Type("Z");
    EXPECT_EQ(field->GetText(), "ABC");
}

TEST_F(InputFieldTest, CharacterLimitCountsCharactersAndAppliesToSetText) {
    field->characterLimit = 4;
    field->ActivateInputField();
    Type("\xC3\xA9t\xC3\xA9s!");  // "étés!": five characters, seven bytes
    EXPECT_EQ(field->GetText(), "\xC3\xA9t\xC3\xA9s");
    Type("x");
    EXPECT_EQ(field->GetText(), "\xC3\xA9t\xC3\xA9s");
    Input::QueueKey(Key::Backspace);
    engine.Step();
    EXPECT_EQ(field->GetText(), "\xC3\xA9t\xC3\xA9");  // a whole character goes
    // SetText works at once, without a step, and keeps the first four characters.
    field->SetText("LONGCODE\n");
    EXPECT_EQ(field->GetText(), "LONG");
}

TEST_F(InputFieldTest, LongContentScrollsToKeepItsEndInView) {
    field->ActivateInputField();
    const std::string code = "SWEET-CANDY-GIFT-CODE-FOR-THE-WHOLE-FAMILY-2026";
    Type(code);
    EXPECT_EQ(field->GetText(), code);
    const std::string& shown = field->textComponent->text;
    // Also guards the next line, where the unsigned subtraction would wrap if the shown text were
    // longer than the code.
    ASSERT_LT(shown.size(), code.size());
    EXPECT_EQ(code.substr(code.size() - shown.size()), shown);
    // Still a single line: the content is cut at the front, not wrapped.
    EXPECT_EQ(field->textComponent->Layout().size(), 1u);
    EXPECT_LE(field->textComponent->PreferredWidth(),
              field->textComponent->GetRectTransform()->GetRect().width);
}

TEST_F(InputFieldTest, TheCaretMovesThroughLongContentAndStaysInView) {
    field->ActivateInputField();
    const std::string code = "SWEET-CANDY-GIFT-CODE-FOR-THE-WHOLE-FAMILY-2026";
    Type(code);
    Input::QueueKey(Key::Home);
    engine.Step();
    EXPECT_EQ(field->CaretPosition(), 0u);
    const std::string& shown = field->textComponent->text;
    EXPECT_EQ(code.substr(0, shown.size()), shown) << "the start is in view";
    // This caret counts within the visible part, while CaretPosition counts within the whole text.
    // At the start of the content both are 0.
    EXPECT_EQ(field->textComponent->caretPosition, 0);
    EXPECT_LE(field->textComponent->PreferredWidth(),
              field->textComponent->GetRectTransform()->GetRect().width);
    Input::QueueKey(Key::Right);
    engine.Step();
    Type("!");
    // One step right puts the caret between "S" and "W", so the character goes in there and not at
    // the end.
    EXPECT_EQ(field->GetText(), "S!" + code.substr(1));
    Input::QueueKey(Key::End);
    engine.Step();
    // One more than the code's length, for the inserted "!".
    EXPECT_EQ(field->CaretPosition(), code.size() + 1);
    EXPECT_EQ(static_cast<size_t>(field->textComponent->caretPosition), field->textComponent->text.size());
}

TEST_F(InputFieldTest, PressElsewhereEndsEditing) {
    Tap({200, 200}, {200, 200});
    Type("GIFT");
    Tap({20, 20}, {20, 20});
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(ended, (std::vector<std::string>{"GIFT"}));
}

}  // namespace

namespace {

// Uses no fixture, because the fixture's canvas would bring an event system with it. The first
// canvas creates the system and the second one finds and keeps it.
TEST(EventSystemTest, CanvasesBuiltByHandShareOneEventSystem) {
    HeadlessEngine engine;
    EXPECT_EQ(EventSystem::Current(), nullptr);
    Object::Create("A")->AddComponent<Canvas>();
    EventSystem* first = EventSystem::Current();
    ASSERT_NE(first, nullptr);
    Object::Create("B")->AddComponent<Canvas>();
    EXPECT_EQ(EventSystem::Current(), first);
    EXPECT_EQ(Object::FindObjectsOfType<EventSystem>().size(), 1u);
}

}  // namespace
