/*
 * Runs toasts in a headless engine and checks their order, timing, layout, stacking and lifetime.
 * Show queues a message, a Step lets the overlay start and take the first one, and RunFor moves
 * time on until the queue runs out and the overlay disappears. The tests find the overlay by its
 * object name and read its text and box, so they see what a player would. Time scale is shared
 * between tests and is put back after each one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Testing.h"
#include "engine/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasWalk.h"
#include "engine/ui/Controls.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "services/GameToast.h"

using namespace Lumo;

namespace {

class GameToastTest : public ::testing::Test {
protected:
    // The layout expectations below depend on this size: the canvas is 1080 units wide, so two
    // units make one pixel.
    void SetUp() override { Screen::SetSize(540, 960); }
    void TearDown() override { Time::SetTimeScale(1); }

    // Looked up anew on each call, because the overlay is destroyed when its queue ends; null
    // means none is showing.
    static UI::Text* ToastText() {
        Object* root = Object::Find("Game Notifications");
        return root ? root->GetComponentInChildren<UI::Text>() : nullptr;
    }
    static UI::RectTransform* Box() {
        Object* root = Object::Find("Game Notifications");
        Object* box = root ? root->FindChild("Message") : nullptr;
        return box ? box->GetComponent<UI::RectTransform>() : nullptr;
    }
    // What the overlay shows at each half second until it is gone (at most 10 s).
    std::vector<std::string> Timeline() {
        std::vector<std::string> seen;
        for (int i = 0; i < 20; ++i) {
            UI::Text* t = ToastText();
            seen.push_back(t ? t->text : "-");
            engine.RunFor(0.5);
        }
        return seen;
    }

    HeadlessEngine engine;
};

TEST_F(GameToastTest, MessagesOfOneFrameShowInCallOrderTwoSecondsEach) {
    GameToast::Show("Payment successful");
    GameToast::Show("coin +1,200");
    GameToast::Show("Gift code expired");
    ASSERT_NE(GameToast::Active(), nullptr);
    // All three still wait here, as the overlay takes its first message only in the step that
    // follows.
    EXPECT_EQ(GameToast::Active()->Messages().size(), 3u);
    engine.Step();  // the overlay starts and shows the first message
    const std::vector<std::string> seen = Timeline();
    // Two seconds at two samples a second give four entries a message: three messages fill 12 of
    // the 20, and the last 8 find no overlay.
    const std::vector<std::string> expected = {"Payment successful",
                                               "Payment successful",
                                               "Payment successful",
                                               "Payment successful",
                                               "coin +1,200",
                                               "coin +1,200",
                                               "coin +1,200",
                                               "coin +1,200",
                                               "Gift code expired",
                                               "Gift code expired",
                                               "Gift code expired",
                                               "Gift code expired",
                                               "-",
                                               "-",
                                               "-",
                                               "-",
                                               "-",
                                               "-",
                                               "-",
                                               "-"};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(GameToast::Active(), nullptr);
    EXPECT_EQ(Object::Find("Game Notifications"), nullptr);
}

TEST_F(GameToastTest, LaterMessageExtendsTheSequenceAndTimeIsReal) {
    Time::SetTimeScale(0);  // a paused game still lets toasts run out
    GameToast::Show("first");
    engine.Step();
    engine.RunFor(1.5);
    // Added at 1.5 s, while the first message is still up, so it must wait its turn. The checks
    // then fall at 2.1 s (second), 3.7 s (still second) and 4.1 s (gone), which gives each message
    // its full two seconds.
    GameToast::Show("second");
    EXPECT_EQ(ToastText()->text, "first");
    engine.RunFor(0.6);
    EXPECT_EQ(ToastText()->text, "second");
    engine.RunFor(1.6);
    EXPECT_EQ(ToastText()->text, "second");
    engine.RunFor(0.4);
    EXPECT_EQ(GameToast::Active(), nullptr);
    // The next message builds a fresh overlay.
    GameToast::Show("third");
    engine.Step();
    ASSERT_NE(ToastText(), nullptr);
    EXPECT_EQ(ToastText()->text, "third");
}

TEST_F(GameToastTest, BoxIsTheTextsHeightPlusPaddingAndLongMessagesWrap) {
    GameToast::Show("Short");
    GameToast::Show(
        "This gift code was already redeemed on another account, so no coins were added this time");
    engine.Step();
    UI::Text* text = ToastText();
    ASSERT_NE(text, nullptr);
    // Taken while the one-line message shows, as the measure for the wrapped one later.
    const float oneLine = text->LineHeight();
    // The 28 units are the box's vertical padding above and below the text together.
    EXPECT_FLOAT_EQ(Box()->Size().y, text->PreferredHeight() + 28);
    EXPECT_FLOAT_EQ(text->PreferredHeight(), oneLine);
    // 80 % of the 1080-unit canvas, less 20 + 20 of insets.
    EXPECT_NEAR(text->GetRectTransform()->Size().x, 864 - 40, 1e-3f);
    EXPECT_EQ(text->fontSize, 32);
    EXPECT_EQ(text->alignment, UI::TextAnchor::MiddleCenter);

    engine.RunFor(2.0);
    // Stops the test if the long message fits on one line, as the height checks below would then
    // prove nothing about wrapping.
    ASSERT_GT(text->WrapLines(text->GetRectTransform()->Size().x).size(), 1u);
    EXPECT_FLOAT_EQ(Box()->Size().y, text->PreferredHeight() + 28);
    EXPECT_GE(text->PreferredHeight(), 2 * oneLine);
    // Every line is laid out inside the box.
    EXPECT_EQ(text->Layout().size(), text->WrapLines(text->GetRectTransform()->Size().x).size());
    // Centred at 55 % of the screen height.
    EXPECT_NEAR(Box()->ScreenRect().Center().y, 0.55f * 960, 1e-2f);
}

// A row of buttons where a message would usually stand: the message moves off them, and a
// screen covered by buttons from top to bottom gets the place that covers the least.
TEST_F(GameToastTest, MessagesStandClearOfControls) {
    UI::Canvas* screen = UI::Controls::CreateCanvas("Shop", 10);
    UI::Button* row = UI::Controls::CreateButton("Row", screen->GetObject(), "Buy");
    UI::RectTransform* rowRect = row->GetComponent<UI::RectTransform>();
    // The row spans 45 % to 65 % of the height, right across the usual centre at 55 %, so a
    // message that did not move would cover it.
    rowRect->anchorMin = {0, 0.45f};
    rowRect->anchorMax = {1, 0.65f};
    rowRect->sizeDelta = {0, 0};
    GameToast::Show("Payment canceled");
    engine.Step();
    ASSERT_NE(Box(), nullptr);
    const Rect box = Box()->ScreenRect();
    const Rect button = rowRect->ScreenRect();
    // Either fully past one edge of the row or fully past the other; touching edges count as
    // clear.
    EXPECT_TRUE(box.y >= button.YMax() || box.YMax() <= button.y) << "the message covers the row";
    EXPECT_GE(box.y, 0);
    EXPECT_LE(box.YMax(), 960);

    // Every place covered but one thin strip: the message covers as little as it can.
    rowRect->anchorMin = {0, 0};
    rowRect->anchorMax = {1, 0.6f};
    UI::Button* top = UI::Controls::CreateButton("Top", screen->GetObject(), "Top");
    UI::RectTransform* topRect = top->GetComponent<UI::RectTransform>();
    // The buttons now cover 0 to 60 % and 76 to 100 %, which leaves 576 to 729.6 pixels free. The
    // expected centre, 72 % or 691.2 pixels, lies in that strip.
    topRect->anchorMin = {0, 0.76f};
    topRect->anchorMax = {1, 1};
    topRect->sizeDelta = {0, 0};
    GameToast::Show("Payment Error");
    // The first message has to run out before the second is shown and placed against the new
    // layout.
    engine.RunFor(2.1);
    ASSERT_NE(ToastText(), nullptr);
    EXPECT_EQ(ToastText()->text, "Payment Error");
    EXPECT_NEAR(Box()->ScreenRect().Center().y, 0.72f * 960, 1e-2f);
}

TEST_F(GameToastTest, DrawnAboveEverythingAndNeverTakesTouches) {
    UI::Canvas* popup = UI::Controls::CreateCanvas("Popup", 500);
    UI::Button* button = UI::Controls::CreateButton("Ok", popup->GetObject(), "Ok");
    // The button fills the screen, so the centre of the toast is certain to lie over it.
    button->GetComponent<UI::RectTransform>()->StretchToParent();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    GameToast::Show("Payment successful");
    engine.Step();

    std::vector<UI::GraphicEntry> drawn;
    UI::CollectGraphics(drawn);
    ASSERT_FALSE(drawn.empty());
    // Entries come in drawing order, so the last one lies on top; its canvas order of 32000 is far
    // above the popup's 500.
    EXPECT_EQ(drawn.back().graphic, ToastText());  // the last thing drawn
    EXPECT_EQ(drawn.back().canvasOrder, 32000);

    const Vec2 centre = Box()->ScreenRect().Center();
    // Press and release each get a step of their own so that the engine handles them as separate
    // events. One click means the touch went through the toast to the button.
    engine.PointerDown(centre);
    engine.Step();
    engine.PointerUp(centre);
    engine.Step();
    EXPECT_EQ(clicks, 1);
}

TEST_F(GameToastTest, SceneChangeTakesTheOverlayAndItsQueue) {
    SceneManager::Register("ToastA", [] {});
    SceneManager::Register("ToastB", [] {});
    ASSERT_TRUE(SceneManager::LoadSceneNow("ToastA"));
    GameToast::Show("one");
    // Still queued when the scene changes, so it would turn up later if the queue outlived its
    // overlay.
    GameToast::Show("two");
    engine.Step();
    ASSERT_TRUE(SceneManager::LoadSceneNow("ToastB"));
    engine.Step();
    EXPECT_EQ(GameToast::Active(), nullptr);
    EXPECT_EQ(ToastText(), nullptr);
    GameToast::Show("three");
    engine.Step();
    ASSERT_NE(ToastText(), nullptr);
    // Shows after a single step, so nothing left over from the old scene stood ahead of it.
    EXPECT_EQ(ToastText()->text, "three");
    // A message leaves the queue when it is shown, so with "three" on screen nothing waits.
    EXPECT_TRUE(GameToast::Active()->Messages().empty());
}

}  // namespace
