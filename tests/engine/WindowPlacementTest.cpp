// The window's size, place and full-screen state, kept for the next start.
#include <fstream>

#include "EngineFixture.h"
#include "engine/Settings.h"
#include "engine/WindowPlacement.h"

using Lumo::WindowPlacement;

namespace {

// Adds nothing to the engine fixture; it gives these tests a suite name of their own.
class WindowPlacementTest : public EngineTest {};

TEST_F(WindowPlacementTest, ComesBackFromTheSettingsFileAsItWasSaved) {
    WindowPlacement closed;
    closed.width = 1280;
    closed.height = 800;
    closed.positioned = true;
    closed.x = 1930;
    closed.y = 40;
    closed.display = 1;
    closed.fullscreen = true;
    ASSERT_TRUE(closed.Save());
    Lumo::Settings::Reload();
    // The fallback passed in is a default placement, so any field that was not saved would differ
    // from closed.
    EXPECT_EQ(WindowPlacement::Load(WindowPlacement{}), closed);

    // A window never placed is centred: the keys of an old place go.
    WindowPlacement centred;
    // This saves over the placed window above, so old position keys left in the store would make
    // the window count as placed.
    ASSERT_TRUE(centred.Save());
    Lumo::Settings::Reload();
    EXPECT_FALSE(WindowPlacement::Load(WindowPlacement{}).positioned);
}

TEST_F(WindowPlacementTest, AFirstStartOrADamagedValueTakesTheDefault) {
    WindowPlacement fallback;
    fallback.width = 540;
    fallback.height = 960;
    EXPECT_EQ(WindowPlacement::Load(fallback), fallback);
    // The sizes are out of range and window_x does not fit 32 bits. The y of 10 is good, but
    // without a usable x the window does not count as placed.
    std::ofstream(dataDir / "settings.json")
        << R"({"window_width":-5,"window_height":99999999,"window_x":3000000000,"window_y":10,)"
           R"("window_display":-2,"window_fullscreen":"yes"})";
    Lumo::Settings::Reload();
    const WindowPlacement read = WindowPlacement::Load(fallback);
    EXPECT_EQ(read.width, 540);
    EXPECT_EQ(read.height, 960);
    EXPECT_FALSE(read.positioned);
    EXPECT_EQ(read.display, 0);
    EXPECT_FALSE(read.fullscreen);
}

TEST_F(WindowPlacementTest, StaysOnADisplayThatExists) {
    // The second display starts where the first ends, at x 1920, and reaches to x 3200.
    const std::vector<WindowPlacement::Area> two = {{0, 0, 1920, 1080}, {1920, 0, 1280, 800}};
    const std::vector<WindowPlacement::Area> one = {{0, 0, 1920, 1080}};
    struct Case {
        const char* what;
        WindowPlacement stored;
        // A reference, so the lists must outlive the cases; both are locals of the test.
        const std::vector<WindowPlacement::Area>& displays;
        int x, y, width, height, display;
    };
    const auto at = [](int x, int y, int w, int h, int display) {
        WindowPlacement p;
        p.positioned = true;
        p.x = x;
        p.y = y;
        p.width = w;
        p.height = h;
        p.display = display;
        return p;
    };
    // A window is moved no further than needed. Half off display 1, x becomes 3200 - 540 = 2660
    // and y rises from -30 to 0. A window that is too large is cut to 1280 by 800. With display 1
    // gone, display 0 takes over: x becomes 1920 - 540 = 1380, and y 50 still fits. From y 9000
    // the lowest place is 1080 - 960 = 120.
    const Case cases[] = {
        {"where it was", at(2000, 50, 540, 700, 1), two, 2000, 50, 540, 700, 1},
        {"half off its display", at(2900, -30, 540, 700, 1), two, 2660, 0, 540, 700, 1},
        {"larger than its display", at(1920, 0, 2000, 1200, 1), two, 1920, 0, 1280, 800, 1},
        {"its display unplugged", at(2000, 50, 540, 960, 1), one, 1380, 50, 540, 960, 0},
        {"on no display at all", at(-5000, 9000, 540, 960, 0), one, 0, 120, 540, 960, 0},
    };
    for (const Case& c : cases) {
        const WindowPlacement p = c.stored.ClampedTo(c.displays);
        EXPECT_EQ(p.x, c.x) << c.what;
        EXPECT_EQ(p.y, c.y) << c.what;
        EXPECT_EQ(p.width, c.width) << c.what;
        EXPECT_EQ(p.height, c.height) << c.what;
        EXPECT_EQ(p.display, c.display) << c.what;
    }
}

}  // namespace
