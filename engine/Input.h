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
    PageUp,
    PageDown,
};

// A game controller's buttons, by where they sit on a common pad (A at the bottom of the four).
enum class PadButton {
    A,
    B,
    X,
    Y,
    Back,
    Start,
    LeftShoulder,
    RightShoulder,
    Up,
    Down,
    Left,
    Right,
};
inline constexpr int PadButtonCount = 12;

// The left stick's two axes, each from -1 to 1: X positive to the right, Y positive up.
enum class PadAxis { LeftX, LeftY };

// What the player touched last: prompts show keys or pad buttons by it.
enum class InputDevice { KeyboardAndMouse, Pad };

// How far the stick must lean to move the focus, and how fast a held lean repeats.
enum class StickSensitivity { Low, Normal, High };

// What a sensitivity means: the lean (0 to 1) that counts as a press, and the seconds before a
// held direction repeats and between repeats.
struct StickFeel {
    float deadZone;
    float repeatDelay;
    float repeatInterval;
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

    // Pads: any connected pad counts, all of them act as one. The four directions go down when
    // the d-pad is pressed or the left stick leans past its dead zone, and again while either
    // is held, as a held key repeats.
    static bool GetPadButtonDown(PadButton button);
    static bool GetPadButton(PadButton button);  // held (the d-pad's or the stick's direction)
    static float GetPadAxis(PadAxis axis);
    static int PadCount();
    static InputDevice LastDevice();
    static StickSensitivity GetStickSensitivity();
    static void SetStickSensitivity(StickSensitivity sensitivity);
    static StickFeel Feel(StickSensitivity sensitivity);

    static void QueuePointerDown(Vec2 position, int button = 0);
    static void QueuePointerUp(Vec2 position, int button = 0);
    static void QueuePointerMove(Vec2 position);
    static void QueueText(const std::string& text);
    static void QueueKey(Key key);
    static void QueueScroll(float steps);
    static void QueuePadButton(PadButton button, bool down);
    static void QueuePadAxis(PadAxis axis, float value);  // clamped to -1 ... 1
    static void QueuePadAdded();
    static void QueuePadRemoved();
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
