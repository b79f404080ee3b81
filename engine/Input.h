#pragma once

#include <string>

#include "Math.h"

namespace Lumo {

// Undo ... Save are the platform's edit chords (Ctrl+Z, Ctrl+Y or Ctrl+Shift+Z, Ctrl+C, Ctrl+V,
// Ctrl+S); a paste also arrives as typed text for the focused field.
enum class Key {
    Backspace,
    Delete,
    Return,
    Escape,
    Left,
    Right,
    Up,
    Down,
    Home,
    End,
    Tab,
    F11,
    Space,
    F5,
    Undo,
    Redo,
    Copy,
    Paste,
    Save,
};

// Pointer and keyboard state of the current frame. The backend or a test queues events;
// they take effect at the start of the next frame (frame order step 2).
// Positions are screen pixels with the origin at the bottom left.
class Input {
public:
    static bool GetMouseButtonDown(int button = 0);  // went down this frame
    static bool GetMouseButtonUp(int button = 0);    // went up this frame
    static bool GetMouseButton(int button = 0);      // held
    static Vec2 MousePosition();
    static const std::string& InputString();  // text typed this frame (UTF-8)
    static bool GetKeyDown(Key key);
    // Wheel steps this frame: positive when the wheel turns away from the player.
    static float MouseScrollDelta();

    static void QueuePointerDown(Vec2 position, int button = 0);
    static void QueuePointerUp(Vec2 position, int button = 0);
    static void QueuePointerMove(Vec2 position);
    static void QueueText(const std::string& text);
    static void QueueKey(Key key);
    static void QueueScroll(float steps);
};

// Screen size in pixels and the safe area (the part not covered by notches or bars).
class Screen {
public:
    static int Width();
    static int Height();
    static Rect SafeArea();
    static void SetSize(int width, int height);  // also resets the safe area to the full screen
    static void SetSafeArea(Rect area);
    // Pixels per point of the window: 2 on a high-DPI display, where the layout has twice the
    // pixels of the window's size in points. Text keeps its smallest size in points.
    static float PixelDensity();
    static void SetPixelDensity(float pixelsPerPoint);
};

}  // namespace Lumo
