#pragma once

#include <cstdint>
#include <functional>

#include "Math.h"

namespace Lumo {

class Object;

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, OutBack };
float Evaluate(Ease ease, float t);

// A started tween; chain OnComplete on it.
class TweenRef {
public:
    explicit TweenRef(uint64_t id) : id(id) {}
    TweenRef& OnComplete(std::function<void()> callback);
    TweenRef& SetDelay(float seconds);
    TweenRef& SetIgnoreTimeScale(bool ignore = true);
    uint64_t Id() const { return id; }

private:
    uint64_t id;
};

// Tweens advance after routines each frame (frame order step 6). A tween started at game time
// t completes on the first frame at or after t + seconds; its callback runs that frame. A tween
// whose object has been destroyed is dropped without its callback.
class Tween {
public:
    static TweenRef Move(Object* object, Vec3 worldTarget, float seconds, Ease ease = Ease::Linear);
    static TweenRef MoveLocal(Object* object, Vec3 localTarget, float seconds, Ease ease = Ease::Linear);
    static TweenRef Scale(Object* object, Vec3 target, float seconds, Ease ease = Ease::Linear);
    static TweenRef Rotate(Object* object, float targetDegrees, float seconds, Ease ease = Ease::Linear);
    // owner may be null; when set, the tween is dropped with it.
    static TweenRef Value(float from, float to, float seconds, std::function<void(float)> onUpdate,
                          Ease ease = Ease::Linear, Object* owner = nullptr);
    static void Cancel(uint64_t id);
    static void CancelAll();
    static void CancelFor(const Object* object);  // every tween that moves or is owned by object
    static bool IsRunning(uint64_t id);
    static size_t RunningCount();
};

}  // namespace Lumo
