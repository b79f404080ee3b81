#pragma once

#include <vector>

namespace Lumo {

// Where the game's window stands, kept in the settings store so that the next start opens it
// the same way: its size and position in points (as it was before going full screen), the
// display it was on, and whether it was full screen.
struct WindowPlacement {
    struct Area {
        int x = 0, y = 0, width = 0, height = 0;
    };

    int width = 540;
    int height = 960;
    bool positioned = false;  // false: centred on its display
    int x = 0;
    int y = 0;
    int display = 0;
    bool fullscreen = false;

    static constexpr int SmallestSide = 64;

    // The stored placement; `fallback` for what the store does not hold or holds out of range.
    static WindowPlacement Load(const WindowPlacement& fallback);
    // Writes it into the store and saves the store. False when the save failed.
    bool Save() const;

    // The same window kept on a display that exists: its own when that is still there, else
    // the first; no larger than that display's usable area, and wholly on it.
    WindowPlacement ClampedTo(const std::vector<Area>& displays) const;

    bool operator==(const WindowPlacement&) const = default;
};

}  // namespace Lumo
