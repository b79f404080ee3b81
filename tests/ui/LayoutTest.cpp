/*
 * Checks where rectangles land on the screen, from anchors and offsets through nested scales to
 * canvases scaled for a reference resolution. The fixture uses a 400 by 200 screen, so at canvas
 * scale 1 the expected pixels can be worked out by hand. Tests set fields on a rectangle and read
 * its position straight away; no frame is stepped, because the layout is computed from the current
 * values. The scaler's arithmetic is tested separately, without an engine.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Testing.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Controls.h"
#include "engine/ui/RectTransform.h"

using namespace Lumo;
using namespace Lumo::UI;

namespace {

void ExpectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, 1e-3f);
    EXPECT_NEAR(r.y, y, 1e-3f);
    EXPECT_NEAR(r.width, w, 1e-3f);
    EXPECT_NEAR(r.height, h, 1e-3f);
}

class LayoutTest : public ::testing::Test {
protected:
    void SetUp() override { Screen::SetSize(400, 200); }
    // The screen size is global state that outlasts the fixture, so it is put back for later
    // tests.
    void TearDown() override { Screen::SetSize(540, 960); }
    HeadlessEngine engine;
};

struct AnchorCase {
    const char* name;
    // Anchors are fractions of the parent, and sizeDelta is added to the span between them. With
    // equal anchors it is the whole size.
    Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Rect expected;  // screen pixels
};

TEST_F(LayoutTest, AnchorsPivotAndOffsetsPlaceTheRectangle) {
    // For "stretched with insets" the size is 400 - 40 = 360 by 200 - 60 = 140. The centre moves
    // from (200, 100) to (190, 90), and half the size less gives the corner (10, 20).
    const AnchorCase cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {150, 75, 100, 50}},
        {"top left corner", {0, 1}, {0, 1}, {0, 1}, {5, -5}, {50, 20}, {5, 175, 50, 20}},
        {"bottom right pivot", {1, 0}, {1, 0}, {1, 0}, {-10, 10}, {40, 30}, {350, 10, 40, 30}},
        {"stretched with insets", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-10, -10}, {-40, -60}, {10, 20, 360, 140}},
        {"horizontal band", {0.1f, 0.55f}, {0.9f, 0.55f}, {0.5f, 0.5f}, {0, 0}, {0, 40}, {40, 90, 320, 40}},
    };
    Canvas* canvas = Controls::CreateCanvas("Canvas", 0);
    for (const AnchorCase& c : cases) {
        RectTransform* rt = Controls::CreateRect(c.name, canvas->GetObject());
        rt->anchorMin = c.anchorMin;
        rt->anchorMax = c.anchorMax;
        rt->pivot = c.pivot;
        rt->anchoredPosition = c.anchoredPosition;
        rt->sizeDelta = c.sizeDelta;
        // Adds the case name to failures inside ExpectRect, which would otherwise point only at
        // the helper.
        SCOPED_TRACE(c.name);
        ExpectRect(rt->ScreenRect(), c.expected.x, c.expected.y, c.expected.width, c.expected.height);
    }
}

TEST_F(LayoutTest, OffsetsRoundTripAndStretchInsets) {
    Canvas* canvas = Controls::CreateCanvas("Canvas", 0);
    RectTransform* rt = Controls::CreateRect("R", canvas->GetObject());
    // An off-centre pivot, because the offsets must come out the same wherever the pivot is.
    rt->pivot = {0.25f, 0.75f};
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->SetOffsetMin({10, 20});
    // The upper offset counts from the parent's top right corner, so it is negative to go inwards:
    // the width is 400 - 10 - 30 = 360.
    rt->SetOffsetMax({-30, -40});
    EXPECT_NEAR(rt->OffsetMin().x, 10, 1e-4f);
    EXPECT_NEAR(rt->OffsetMin().y, 20, 1e-4f);
    EXPECT_NEAR(rt->OffsetMax().x, -30, 1e-4f);
    EXPECT_NEAR(rt->OffsetMax().y, -40, 1e-4f);
    ExpectRect(rt->ScreenRect(), 10, 20, 360, 140);

    rt->StretchToParent(20, 10, 20, 10);
    ExpectRect(rt->ScreenRect(), 20, 10, 360, 180);
    // Axis 1 is the height; the width must stay as it was.
    rt->SetSizeWithCurrentAnchors(1, 50);
    EXPECT_NEAR(rt->Size().y, 50, 1e-4f);
    EXPECT_NEAR(rt->Size().x, 360, 1e-4f);
}

TEST_F(LayoutTest, WorldCornersFollowNestedScalesAndPivots) {
    Canvas* canvas = Controls::CreateCanvas("Canvas", 0);
    RectTransform* parent = Controls::CreateRect("Parent", canvas->GetObject());
    parent->sizeDelta = {100, 100};  // centred at (200, 100)
    // Scaling works about the pivot, here the centre, so the parent covers x 100 to 300 and y 0 to
    // 200.
    parent->GetObject()->SetLocalScale({2, 2, 1});
    RectTransform* child = Controls::CreateRect("Child", parent->GetObject());
    child->anchorMin = child->anchorMax = {1, 1};  // parent's top-right corner
    child->pivot = {0, 0};
    child->sizeDelta = {10, 20};
    child->anchoredPosition = {5, 0};
    // Scales multiply down the tree: across, 0.5 × 2 is one pixel per unit; upwards, 1 × 2 makes
    // 20 units 40 pixels.
    child->GetObject()->SetLocalScale({0.5f, 1, 1});

    Vec2 corners[4];
    parent->GetWorldCorners(corners);
    EXPECT_EQ(corners[0], (Vec2{100, 0}));
    EXPECT_EQ(corners[2], (Vec2{300, 200}));

    // Parent corner (50, 50) from its pivot, times 2: (300, 200); then 5 units right, times 2.
    child->GetWorldCorners(corners);
    EXPECT_EQ(corners[0], (Vec2{310, 200}));  // bottom left
    EXPECT_EQ(corners[1], (Vec2{310, 240}));  // top left
    EXPECT_EQ(corners[2], (Vec2{320, 240}));  // top right: 10 units × 0.5 × 2
    EXPECT_EQ(corners[3], (Vec2{320, 200}));
    // The child's own rectangle is unscaled.
    EXPECT_EQ(child->GetRect(), (Rect{0, 0, 10, 20}));
    // Screen corners map back into a canvas's local units (what fitting the board camera does).
    const RectTransform* root = canvas->GetComponent<RectTransform>();
    // Local points count from the pivot. The canvas has its pivot at (200, 100), so (320, 240)
    // becomes (120, 140).
    EXPECT_EQ(root->ScreenToLocal(corners[2]), (Vec2{120, 140}));
    EXPECT_EQ(child->ScreenToLocal(corners[2]), (Vec2{10, 20}));
    EXPECT_EQ(child->LocalToScreen({10, 20}), corners[2]);
}

TEST(CanvasScalerTest, ScaleWithScreenSizeBlendsWidthAndHeightInLogSpace) {
    // ScaleFor takes the screen size as arguments, so the scaler needs no object or canvas here.
    CanvasScaler scaler;
    scaler.uiScaleMode = ScaleMode::ScaleWithScreenSize;
    scaler.referenceResolution = {1080, 1920};
    struct Case {
        float w, h, match, expected;
    };
    // At 1080 x 960 the ratios are 1 and 0.5, whose base 2 logarithms are 0 and -1. Halfway is
    // -0.5, which gives 0.7071; a plain average would give 0.75.
    const Case cases[] = {
        {540, 960, 0, 0.5f},
        {540, 960, 1, 0.5f},
        {1080, 960, 0, 1},
        {1080, 960, 1, 0.5f},
        {1080, 960, 0.5f, std::sqrt(0.5f)},
        {2160, 1920, 0.5f, std::sqrt(2.0f)},
    };
    for (const Case& c : cases) {
        scaler.matchWidthOrHeight = c.match;
        EXPECT_NEAR(scaler.ScaleFor(c.w, c.h), c.expected, 1e-4f)
            << c.w << "x" << c.h << " match " << c.match;
    }
    // Expand takes the smaller ratio and Shrink the larger. The match value is still 0.5 from the
    // loop and has no effect on either.
    scaler.screenMatchMode = ScreenMatchMode::Expand;
    EXPECT_NEAR(scaler.ScaleFor(1080, 960), 0.5f, 1e-4f);
    scaler.screenMatchMode = ScreenMatchMode::Shrink;
    EXPECT_NEAR(scaler.ScaleFor(1080, 960), 1.0f, 1e-4f);
    scaler.uiScaleMode = ScaleMode::ConstantPixelSize;
    scaler.scaleFactor = 1.5f;
    EXPECT_FLOAT_EQ(scaler.ScaleFor(100, 100), 1.5f);
}

TEST_F(LayoutTest, ScaledCanvasLaysOutInReferenceUnits) {
    Screen::SetSize(540, 960);
    // Both ratios are 0.5, so the scale is half a pixel per unit however width and height are
    // weighed.
    Canvas* canvas = Controls::CreateCanvas("Canvas", 0, {1080, 1920});
    const Rect root = canvas->GetComponent<RectTransform>()->GetRect();
    EXPECT_NEAR(root.width, 1080, 1e-3f);
    EXPECT_NEAR(root.height, 1920, 1e-3f);
    RectTransform* band = Controls::CreateRect("Band", canvas->GetObject());
    band->anchorMin = {0.1f, 0.55f};
    band->anchorMax = {0.9f, 0.55f};
    band->sizeDelta = {0, 100};
    EXPECT_NEAR(band->GetRect().width, 864, 1e-3f);                 // canvas units
    // The 100 units of height are 50 pixels, half of them below the anchor line, hence the 25.
    ExpectRect(band->ScreenRect(), 54, 0.55f * 960 - 25, 432, 50);  // pixels

    // The layout follows a resize without any call.
    Screen::SetSize(1080, 1920);
    // The scale is now 1, so the same band takes 864 by 100 pixels.
    ExpectRect(band->ScreenRect(), 108, 0.55f * 1920 - 50, 864, 100);
}

}  // namespace
