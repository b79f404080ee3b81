#pragma once

// Engine internals shared by the engine's own source files.

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Engine.h"
#include "Input.h"
#include "Math.h"
#include "Object.h"
#include "Routine.h"

namespace Lumo {

class BoxCollider2D;
class Camera;

struct RoutineTask {
    uint64_t id = 0;
    Component* owner = nullptr;
    Routine::Handle root;
    std::coroutine_handle<> leaf;
    WaitKind kind = WaitKind::None;
    double deadline = 0;
    int64_t waitFrame = 0;
    std::function<bool()> predicate;
    bool running = false;
    bool stopped = false;
    bool done = false;
};

struct ClockState {
    double now = 0;
    double realtime = 0;
    float delta = 0;
    float unscaledDelta = 0;
    float scale = 1;
    int64_t frame = 0;
};

struct PadState {
    int connected = 0;
    bool buttons[PadButtonCount] = {};  // held on the pad itself
    bool down[PadButtonCount] = {};     // this frame, repeats of a held direction too
    float axes[2] = {0, 0};
    int stickDirection = -1;  // the PadButton the stick leans to, or -1
    int repeating = -1;       // the direction held since the last press, or -1
    double repeatAt = 0;      // real time of its next repeat
    StickSensitivity sensitivity = StickSensitivity::Normal;
};

struct InputState {
    struct Event {
        enum Kind { Down, Up, Move, Text, KeyPress, Scroll, Pad, PadStick, PadAdded, PadRemoved } kind;
        Vec2 position;
        int button = 0;
        std::string text;
        Key key = Key::Return;
        float scroll = 0;
        PadButton padButton = PadButton::A;
        bool padDown = false;
        PadAxis padAxis = PadAxis::LeftX;
    };
    std::vector<Event> queue;
    bool held[3] = {false, false, false};
    bool down[3] = {false, false, false};
    bool up[3] = {false, false, false};
    Vec2 position;
    std::string text;
    std::vector<Key> keys;
    float scroll = 0;  // wheel steps this frame, positive away from the player
    PadState pad;
    InputDevice lastDevice = InputDevice::KeyboardAndMouse;
};

struct ScreenState {
    int width = 540;
    int height = 960;
    Rect safeArea{0, 0, 540, 960};
    float pixelDensity = 1;
};

struct Engine::Impl {
    std::vector<std::unique_ptr<Object>> objects;  // creation order
    std::vector<Object*> objectView;
    // The objects without a parent, in creation order: a scene load looks at these alone, not
    // at the thousands of pooled copies under the kept pools.
    std::vector<Object*> roots;
    std::vector<Component*> components;  // creation order
    // The components the frame walks, each list in creation order: those still to start, and
    // those with an Update or a LateUpdate of their own (or not yet known to have none). Pooled
    // copies waiting in their pools are in none of them. Newly enabled ones wait in `joining`
    // until the next phase of the frame, so no walk sees its list change under it; those that
    // left are dropped now and then (CompactLive).
    std::vector<Component*> joining;
    std::vector<Component*> unstarted;
    std::vector<Component*> updaters;
    std::vector<Component*> lateUpdaters;
    size_t leftSinceCompact = 0;
    uint64_t nextComponentOrder = 1;
    std::vector<std::unique_ptr<RoutineTask>> routines;  // start order
    uint64_t nextRoutineId = 1;
    uint64_t nextSerial = 1;
    bool pendingSweep = false;
    std::vector<Object*> doomed;  // destroyed since the last sweep (with repeats)
    std::string pendingScene;
    bool hasPendingScene = false;
    std::vector<Camera*> cameras;           // creation order
    std::vector<BoxCollider2D*> colliders;  // the enabled ones on active objects, creation order
};

namespace Detail {
Engine::Impl* Impl();  // null without an engine
ClockState& Clock();
InputState& InputData();
ScreenState& ScreenData();
void BeginInputFrame();
// Frame step 2, after the queue: the stick's direction and the repeats of a held one.
void ApplyPadFrame();
void ApplyPadEvent(const InputState::Event& event);
void AdvanceTweens();
void ResetTweens();
std::optional<double> NextTweenDeadline();
void DropComponentRoutines(Component* component);
void JoinLive(Component* component);
uint64_t ComponentOrder(const Component* component);
void ResetScenes();
}  // namespace Detail

}  // namespace Lumo
