// The gameplay HUD's layout numbers, the safe-area fitter and the pause menu's placement, on
// a canvas of one pixel per unit so that units and pixels read the same.
#include <gtest/gtest.h>

#include "core/FitUi.h"
#include "core/SafeAreaLayout.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Prefab.h"
#include "engine/Testing.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/RectTransform.h"
#include "popups/InGameSettingsPopup.h"
#include "ui/GameHudLayout.h"

using namespace Fondant;
using Lumo::Rect;
using Lumo::Vec2;
using Lumo::UI::RectTransform;

namespace {

// Both anchors sit on one point, so `sizeDelta` is the block's own size and doesn't depend on its
// parent's.
RectTransform* Block(const char* name, Lumo::Object* parent, Vec2 anchor, Vec2 pivot, Vec2 size) {
    RectTransform* rect = Lumo::UI::Controls::CreateRect(name, parent);
    rect->anchorMin = anchor;
    rect->anchorMax = anchor;
    rect->pivot = pivot;
    rect->sizeDelta = size;
    return rect;
}

TEST(FitUiTest, ShrinksToFitAndNeverEnlarges) {
    Lumo::HeadlessEngine engine;
    Lumo::Screen::SetSize(2000, 2000);
    struct Case {
        const char* name;
        Vec2 size, available;
        float scale;
    };
    // The expected scale is the smaller of the two ratios of available to own size, capped at 1.
    // For 1080 x 600 in 1080 x 528 the ratios are 1 and 0.88, so 0.88 wins; for 800 x 150 both
    // exceed 1, so the size stays. A zero size, which has no usable ratio, and a negative room
    // must both give 0.
    const Case cases[] = {
        {"the height is short", {1080, 600}, {1080, 528}, 0.88f},
        {"the width is short", {1000, 100}, {500, 1000}, 0.5f},
        {"room to spare keeps 1", {800, 150}, {1080, 352}, 1.0f},
        {"no area", {0, 100}, {1080, 352}, 0.0f},
        {"no room", {100, 100}, {-10, 50}, 0.0f},
    };
    Lumo::Object* canvas = Lumo::UI::Controls::CreateCanvas("Canvas", 0)->GetObject();
    for (const Case& c : cases) {
        RectTransform* rect = Block(c.name, canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, c.size);
        // The scale is returned and also written to the object, equally on x and y, so the block
        // keeps its proportions.
        EXPECT_NEAR(Core::FitUi::ApplyScale(rect, c.available), c.scale, 1e-5f) << c.name;
        EXPECT_NEAR(rect->GetObject()->LocalScale().x, c.scale, 1e-5f) << c.name;
        EXPECT_NEAR(rect->GetObject()->LocalScale().y, c.scale, 1e-5f) << c.name;
    }
}

// The HUD as the game builds it, with the sizes of the layout's worked examples: a screen of
// 1080 x 2260 pixels whose bottom 60 are unsafe, so the safe area is 1080 x 2200.
class HudLayoutTest : public ::testing::Test {
protected:
    // Builds the hierarchy by hand: the footer background hangs on the canvas root, so it can
    // reach into the unsafe strip at the bottom, while everything else hangs under the safe area.
    void SetUp() override {
        Lumo::Screen::SetSize(1080, 2260);
        // The y axis counts up from the bottom edge: the safe area starts at 60 and ends at 60 +
        // 2200 = 2260, the top of the screen.
        Lumo::Screen::SetSafeArea({0, 60, 1080, 2200});
        canvas = Lumo::UI::Controls::CreateCanvas("Canvas", 0);
        Lumo::Object* root = canvas->GetObject();
        footerBackground = Block("FooterBackground", root, {0, 0}, {0.5f, 0}, {0, 100});
        // With the anchors spread from 0 to 1 across the width, the `sizeDelta` width of 0 means
        // exactly as wide as the canvas.
        footerBackground->anchorMax = {1, 0};
        safe = Lumo::UI::Controls::CreateRect("SafeArea", root);
        safe->StretchToParent();
        safe->GetObject()->AddComponent<Core::SafeAreaLayout>();
        Lumo::Object* hud = safe->GetObject();
        viewport = Lumo::UI::Controls::CreateRect("BoardViewport", hud);
        viewport->StretchToParent();
        header = Block("Header", hud, {0.5f, 1}, {0.5f, 1}, {1080, 600});
        footer = Block("Footer", hud, {0.5f, 0}, {0.5f, 0}, {1120, 200});
        hint = Block("Hint", hud, {0.5f, 1}, {0.5f, 1}, {100, 120});
        pauseLayout = Block("PauseLayout", hud, {0.5f, 0}, {0.5f, 0}, {0, 0});
        // The pivot in the lower left corner makes `anchoredPosition` the button's left and bottom
        // edges, measured from the point where `pauseLayout` stands. Scaling `pauseLayout`
        // therefore scales this offset too: at 0.8 the left edge is 320 from the centre, not 400.
        pause = Block("Pause", pauseLayout->GetObject(), {0.5f, 0.5f}, {0, 0}, {140, 140});
        pause->anchoredPosition = {400, 30};
        layout = hud->AddComponent<Game::UI::GameHudLayout>();
        layout->header = header;
        layout->footer = footer;
        layout->pauseLayout = pauseLayout;
        layout->footerBackground = footerBackground;
        layout->boardViewport = viewport;
        layout->boosterHint = hint;
        layout->boardCamera = camera;
        // Comes last because the layout works on the rectangles and the camera assigned just
        // above.
        layout->Bind();
    }
    // The screen size is static and outlives the fixture, so it is set again here for the tests
    // that run afterwards.
    void TearDown() override { Lumo::Screen::SetSize(540, 960); }

    // Must stay above `camera`: members are initialized in the order they are declared, and the
    // camera's initializer already creates an object.
    Lumo::HeadlessEngine engine;
    Lumo::Camera* camera = Lumo::Object::Create("Camera")->AddComponent<Lumo::Camera>();
    Lumo::UI::Canvas* canvas = nullptr;
    RectTransform *safe = nullptr, *viewport = nullptr, *header = nullptr, *footer = nullptr, *hint = nullptr;
    RectTransform *footerBackground = nullptr, *pauseLayout = nullptr, *pause = nullptr;
    Game::UI::GameHudLayout* layout = nullptr;
};

TEST_F(HudLayoutTest, HeaderFooterBoardAndHintTakeTheirShareOfTheSafeArea) {
    engine.Step();
    struct Case {
        const char* what;
        float actual, expected;
    };
    // Works out to x from 36 to 1044 and y from 272 to 1700, so the board is 1008 x 1428.
    const Rect board = viewport->ScreenRect();
    const Case cases[] = {
        // 24 % of 2200 is 528: the 600-high header shrinks to 0.88.
        {"header scale", header->GetObject()->LocalScale().x, 0.88f},
        // 1080 less twice the side padding is 1008: the 1120-wide footer shrinks to 0.9.
        {"footer scale", footer->GetObject()->LocalScale().x, 0.9f},
        {"pause button follows the footer", pauseLayout->GetObject()->LocalScale().x, 0.9f},
        // The 60-pixel inset plus 0.9 x 200.
        {"footer background height", footerBackground->ScreenRect().height, 240},
        {"footer background from the bottom edge", footerBackground->ScreenRect().y, 0},
        {"board left", board.x, 36},
        {"board right", board.XMax(), 1080 - 36},
        {"board bottom: 32 above the scaled footer", board.y, 60 + 180 + 32},
        {"board top: 32 below the scaled header", board.YMax(), 2260 - 528 - 32},
        {"hint under the header", hint->anchoredPosition.y, -528 - 16},
        {"hint width", hint->ScreenRect().width, 1008},
        {"header top at the safe top", header->ScreenRect().YMax(), 2260},
        {"footer bottom at the safe bottom", footer->ScreenRect().y, 60},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.actual, c.expected, 1e-3f) << c.what;
    }
    // The board is drawn only inside its viewport.
    EXPECT_EQ(camera->clipRect, board);
}

TEST_F(HudLayoutTest, TheLayoutRunsOnceForEachChangeOfTheScreen) {
    engine.Step(3);
    // Later counts are compared with this one, so the runs caused by the setup and the first
    // frames don't matter.
    const int runs = layout->LayoutRuns();
    engine.Step(5);
    EXPECT_EQ(layout->LayoutRuns(), runs) << "an unchanged screen is not laid out again";

    // A notch appears: one new layout, the header moves below it.
    Lumo::Screen::SetSafeArea({0, 60, 1080, 2100});
    // Three frames but a single extra run: the change must be handled once, not on each following
    // frame. The new safe top is 60 + 2100 = 2160.
    engine.Step(3);
    EXPECT_EQ(layout->LayoutRuns(), runs + 1);
    EXPECT_NEAR(header->ScreenRect().YMax(), 2160, 1e-3f);

    // The window turns to landscape: laid out again, everything still inside the safe area.
    Lumo::Screen::SetSize(2260, 1080);
    engine.Step(3);
    EXPECT_EQ(layout->LayoutRuns(), runs + 2);
    // Read back from the fitted rectangle, so the checks below hold the parts against the area
    // actually in use and not against fixed numbers.
    const Rect safeRect = safe->ScreenRect();
    for (RectTransform* part : {header, footer, viewport}) {
        const Rect r = part->ScreenRect();
        EXPECT_GE(r.x, safeRect.x - 1e-3f);
        EXPECT_LE(r.XMax(), safeRect.XMax() + 1e-3f);
        EXPECT_GE(r.y, safeRect.y - 1e-3f);
        EXPECT_LE(r.YMax(), safeRect.YMax() + 1e-3f);
    }
    // From bottom to top the order is footer, board, header; the strict comparisons also demand a
    // gap between neighbours.
    EXPECT_LT(footer->ScreenRect().YMax(), viewport->ScreenRect().y);
    EXPECT_LT(viewport->ScreenRect().YMax(), header->ScreenRect().y);
}

TEST_F(HudLayoutTest, ASafeAreaOffTheCanvasFallsBackToTheWholeCanvas) {
    // Starts beyond both the 1080 width and the 2260 height, so it shares no pixel with the
    // canvas. Anchors taken straight from it would lie far above 1, for example 5000 / 1080, about
    // 4.6.
    Lumo::Screen::SetSafeArea({5000, 5000, 100, 100});
    engine.Step();
    EXPECT_EQ(safe->anchorMin, Vec2(0, 0));
    EXPECT_EQ(safe->anchorMax, Vec2(1, 1));
    EXPECT_EQ(safe->ScreenRect(), Rect(0, 0, 1080, 2260));
}

TEST_F(HudLayoutTest, ThePauseMenuStandsOverThePauseButtonAndGivesItBackOnClose) {
    // A wider footer: scale 1008 / 1260 = 0.8.
    footer->sizeDelta = {1260, 200};
    // Bound again so that the new footer width counts; the scale is checked right after, with no
    // frame in between.
    layout->Bind();
    ASSERT_NEAR(footer->GetObject()->LocalScale().x, 0.8f, 1e-5f);

    Lumo::Prefabs::Register(Game::Popups::InGameSettingsPopup::Name,
                            &Game::Popups::InGameSettingsPopup::Build);
    Lumo::Object* object =
        Lumo::Prefabs::Instantiate(Game::Popups::InGameSettingsPopup::Name, canvas->GetObject());
    auto* menu = object->GetComponent<Game::Popups::InGameSettingsPopup>();
    // Put the column at x = 250 of the menu's anchor.
    menu->GetComponent<RectTransform>()->anchoredPosition.x =
        250 - Game::Popups::InGameSettingsPopup::ColumnInset;
    ASSERT_NEAR(menu->ButtonColumnX(), 250, 1e-5f);

    // Opening puts the menu under a new anchor inside a safe area of its own, and moves
    // `pauseLayout` into that safe area as the last child.
    layout->OpenPauseMenu(menu, canvas);
    ASSERT_NE(layout->pauseMenuAnchor, nullptr);
    // (400 - 250) x 0.8.
    EXPECT_NEAR(layout->pauseMenuAnchor->anchoredPosition.x, 120, 1e-4f);
    // Kept in a local because `pauseMenuAnchor` is null once the menu closes, while the checks on
    // closing still need this object.
    Lumo::Object* safeObject = layout->pauseMenuAnchor->GetObject()->Parent();
    EXPECT_EQ(safeObject->Name(), "Pause Safe Area");
    EXPECT_EQ(object->Parent(), layout->pauseMenuAnchor->GetObject());
    EXPECT_EQ(safeObject->Children().back(), pauseLayout->GetObject())
        << "the pause button draws above the menu";
    engine.Step();
    // The music button's left edge (the column) is right above the pause button's.
    const float column = menu->musicButton->GetObject()->GetComponent<RectTransform>()->ScreenRect().x;
    // Both edges come to 860: the button at 540 + 400 x 0.8, the column at 540 + 120 + 250 x 0.8.
    // They meet only if the menu is scaled by the footer's 0.8 as well.
    EXPECT_NEAR(column, pause->ScreenRect().x, 1e-3f);

    // Added after the layout's own listener, so it sees what the layout did.
    bool backBeforeDestroy = false;
    // The button lives under the pause safe area while the menu is open, so it has to return to
    // the HUD before that object is destroyed. Looking only after `Close` would not show this
    // order, so it is recorded while the event runs.
    menu->onCloseStarted.AddListener([&] {
        backBeforeDestroy =
            pauseLayout->GetObject()->Parent() == safe->GetObject() && !safeObject->IsDestroyed();
    });
    menu->Close();
    EXPECT_TRUE(backBeforeDestroy);
    EXPECT_EQ(layout->pauseMenuAnchor, nullptr);
    // Last child again, as in `SetUp`, so the button regains its place in the drawing order too.
    EXPECT_EQ(safe->GetObject()->Children().back(), pauseLayout->GetObject());
    // The objects made for the menu are looked up only after a frame has passed; by then neither
    // may be found by name.
    engine.Step();
    EXPECT_EQ(Lumo::Object::Find("Pause Safe Area"), nullptr);
    EXPECT_EQ(Lumo::Object::Find("Pause Menu Anchor"), nullptr);
}

}  // namespace
