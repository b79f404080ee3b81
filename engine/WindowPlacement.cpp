/*
 * Carries the window's placement between runs through the settings store and fits it to the
 * displays present. Load checks stored values against fixed limits only; ClampedTo then needs the
 * real display areas to bring the window on screen. Save writes the values as they are, so the
 * range checks happen on reading.
 */
#include "WindowPlacement.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "Settings.h"

namespace Lumo {

namespace {
constexpr const char* WidthKey = "window_width";
constexpr const char* HeightKey = "window_height";
constexpr const char* XKey = "window_x";
constexpr const char* YKey = "window_y";
constexpr const char* DisplayKey = "window_display";
constexpr const char* FullscreenKey = "window_fullscreen";
constexpr int LargestSide = 16384;
// Positions beyond this are no display's: a damaged file, not a window.
constexpr int FarthestPosition = 1 << 20;

// A side out of range is replaced, not clamped: 20 gives the fallback, not 64. The fallback itself
// is not checked.
int SideOr(const char* key, int fallback) {
    const int v = Settings::GetInt(key, fallback);
    return v >= WindowPlacement::SmallestSide && v <= LargestSide ? v : fallback;
}
}  // namespace

WindowPlacement WindowPlacement::Load(const WindowPlacement& fallback) {
    WindowPlacement p = fallback;
    p.width = SideOr(WidthKey, fallback.width);
    p.height = SideOr(HeightKey, fallback.height);
    {
        // Out of range reads as unset (INT_MIN), as do the keys missing.
        const int x = Settings::GetInt(XKey, INT_MIN), y = Settings::GetInt(YKey, INT_MIN);
        // Both coordinates must be usable, or the fallback's position stays whole. INT_MIN is
        // ruled out before std::abs, which cannot represent its positive value.
        if (x != INT_MIN && y != INT_MIN && std::abs(x) <= FarthestPosition && std::abs(y) <= FarthestPosition) {
            p.positioned = true;
            p.x = x;
            p.y = y;
        }
    }
    p.display = std::max(0, Settings::GetInt(DisplayKey, fallback.display));
    p.fullscreen = Settings::GetInt(FullscreenKey, fallback.fullscreen ? 1 : 0) != 0;
    return p;
}

bool WindowPlacement::Save() const {
    Settings::SetInt(WidthKey, width);
    Settings::SetInt(HeightKey, height);
    if (positioned) {
        Settings::SetInt(XKey, x);
        Settings::SetInt(YKey, y);
    } else {
        // Otherwise a position from an earlier save would be loaded as if it still held.
        Settings::DeleteKey(XKey);
        Settings::DeleteKey(YKey);
    }
    Settings::SetInt(DisplayKey, display);
    Settings::SetInt(FullscreenKey, fullscreen ? 1 : 0);
    return Settings::Save();
}

WindowPlacement WindowPlacement::ClampedTo(const std::vector<Area>& displays) const {
    WindowPlacement p = *this;
    if (displays.empty()) {
        p.positioned = false;
        p.display = 0;
        return p;
    }
    if (p.display < 0 || p.display >= static_cast<int>(displays.size())) {
        p.display = 0;
    }
    const Area& a = displays[static_cast<size_t>(p.display)];
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires, even on an area smaller than SmallestSide.
    p.width = std::clamp(p.width, SmallestSide, std::max(SmallestSide, a.width));
    p.height = std::clamp(p.height, SmallestSide, std::max(SmallestSide, a.height));
    if (p.positioned) {
        // Uses the width already clamped above. On an area from 1920 that is 1920 wide, a 540 wide
        // window goes no further right than 3300.
        p.x = std::clamp(p.x, a.x, std::max(a.x, a.x + a.width - p.width));
        p.y = std::clamp(p.y, a.y, std::max(a.y, a.y + a.height - p.height));
    }
    return p;
}

}  // namespace Lumo
