/*
 * Runs timed changes of objects and plain numbers from one list that the whole program shares.
 * Each starter fills a state, and Add gives it an id and puts it at the back. The handle returned
 * holds only that id, so chained calls look the state up again and do nothing once it has ended.
 * AdvanceTweens walks the list, applies the eased values, runs completions and then erases what
 * has ended. Cancelling only sets a flag, so indices hold during that walk.
 */
#include "Tween.h"

#include <algorithm>
#include <vector>

#include "Engine_local.h"
#include "Log.h"
#include "Object.h"

namespace Lumo {

namespace {
enum class TweenKind { Move, MoveLocal, Scale, Rotate, Value };

// The vectors serve the move and scale kinds, the floats Rotate and Value. The delay is kept apart
// from start, so the two can be changed in either order.
struct TweenState {
    uint64_t id = 0;
    TweenKind kind = TweenKind::Value;
    Weak<Object> target;
    // Tells a value tween without an owner, which runs on, from one whose object is gone: target
    // gives null for both.
    bool hasTarget = false;
    Vec3 from, to;
    float fromValue = 0, toValue = 0;
    double start = 0;
    float duration = 0;
    float delay = 0;
    bool ignoreTimeScale = false;
    bool begun = false;
    Ease ease = Ease::Linear;
    std::function<void(float)> onUpdate;
    std::function<void()> onComplete;
    bool cancelled = false;
};

struct TweenSystem {
    std::vector<TweenState> tweens;
    // Not set back by ResetTweens, so an old handle cannot reach a newer tween.
    uint64_t nextId = 1;
};
TweenSystem gTweens;

// The list stays in id order (added at the back, erased in place), so an id is found by halving.
TweenState* FindTween(uint64_t id) {
    // The pointer given out lasts only until the list next grows or is swept, so callers use it at
    // once.
    auto& tweens = gTweens.tweens;
    auto it = std::lower_bound(tweens.begin(), tweens.end(), id,
                               [](const TweenState& t, uint64_t value) { return t.id < value; });
    // The search may land on a later id: with 3, 5 and 8 left, asking for 4 finds 5. A cancelled
    // tween counts as gone although it is still in the list.
    if (it != tweens.end() && it->id == id && !it->cancelled) {
        return &*it;
    }
    return nullptr;
}

// A start time means something only on the clock it was read from, so starting and advancing both
// ask here.
double ClockFor(const TweenState& t) {
    return t.ignoreTimeScale ? Detail::Clock().realtime : Detail::Clock().now;
}

// Captures the starting value when the tween's delay is over.
void Begin(TweenState& t) {
    t.begun = true;
    Object* object = t.target.Get();
    if (!object) {
        return;
    }
    switch (t.kind) {
        case TweenKind::Move:
            t.from = object->Position();
            break;
        case TweenKind::MoveLocal:
            t.from = object->LocalPosition();
            break;
        case TweenKind::Scale:
            t.from = object->LocalScale();
            break;
        case TweenKind::Rotate:
            t.fromValue = object->LocalRotation();
            break;
        case TweenKind::Value:
            break;
    }
}

// k is the share of the time gone by, before easing. The object kinds use the pointer unchecked,
// so the caller must first drop a tween whose object is gone.
void Apply(TweenState& t, float k) {
    const float e = Evaluate(t.ease, k);
    Object* object = t.target.Get();
    switch (t.kind) {
        case TweenKind::Move:
            object->SetPosition(Vec3::Lerp(t.from, t.to, e));
            break;
        case TweenKind::MoveLocal:
            object->SetLocalPosition(Vec3::Lerp(t.from, t.to, e));
            break;
        case TweenKind::Scale:
            object->SetLocalScale(Vec3::Lerp(t.from, t.to, e));
            break;
        case TweenKind::Rotate:
            // Plain interpolation, not the shortest way round: from 350 to 10 the halfway angle is
            // 180.
            object->SetLocalRotation(t.fromValue + (t.toValue - t.fromValue) * e);
            break;
        case TweenKind::Value:
            if (t.onUpdate) {
                t.onUpdate(t.fromValue + (t.toValue - t.fromValue) * e);
            }
            break;
    }
}

TweenRef Add(TweenState state) {
    state.id = gTweens.nextId++;
    state.start = ClockFor(state);
    // A negative duration becomes 0, which completes on the first advance that reaches it.
    state.duration = std::max(0.0f, state.duration);
    const uint64_t id = state.id;
    gTweens.tweens.push_back(std::move(state));
    TweenState& added = gTweens.tweens.back();
    // Without a delay the tween starts from the object's values at this call, not from those at
    // the next frame.
    Begin(added);
    return TweenRef(id);
}

TweenState MakeObjectTween(TweenKind kind, Object* object, float seconds, Ease ease) {
    TweenState t;
    t.kind = kind;
    t.target = object;
    t.hasTarget = true;
    t.duration = seconds;
    t.ease = ease;
    return t;
}
}  // namespace

// Gives 0 at 0 and 1 at 1 for each curve, but OutBack passes its goal on the way: at 0.5, u is
// -0.5 and the result about 1.088.
float Evaluate(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2 - t);
        case Ease::InOutQuad:
            // The halves meet at 0.5: 0.25 gives 0.125 and 0.75 gives 0.875.
            return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
        case Ease::OutBack: {
            const float c1 = 1.70158f, c3 = c1 + 1;
            const float u = t - 1;
            return 1 + c3 * u * u * u + c1 * u * u;
        }
    }
    return t;
}

// Replaces a callback set before. On a tween that has ended, the new one is dropped unused.
TweenRef& TweenRef::OnComplete(std::function<void()> callback) {
    if (TweenState* t = FindTween(id)) {
        t->onComplete = std::move(callback);
    }
    return *this;
}

TweenRef& TweenRef::SetDelay(float seconds) {
    if (TweenState* t = FindTween(id)) {
        t->delay = std::max(0.0f, seconds);
        // Makes the starting value be read again when the delay ends, so an object moved in the
        // meantime does not jump back.
        t->begun = false;
    }
    return *this;
}

TweenRef& TweenRef::SetIgnoreTimeScale(bool ignore) {
    if (TweenState* t = FindTween(id)) {
        t->ignoreTimeScale = ignore;
        // The two clocks can be far apart, so the tween starts afresh on the new one and loses the
        // time already run.
        t->start = ClockFor(*t);
    }
    return *this;
}

TweenRef Tween::Move(Object* object, Vec3 worldTarget, float seconds, Ease ease) {
    TweenState t = MakeObjectTween(TweenKind::Move, object, seconds, ease);
    t.to = worldTarget;
    return Add(std::move(t));
}

TweenRef Tween::MoveLocal(Object* object, Vec3 localTarget, float seconds, Ease ease) {
    TweenState t = MakeObjectTween(TweenKind::MoveLocal, object, seconds, ease);
    t.to = localTarget;
    return Add(std::move(t));
}

TweenRef Tween::Scale(Object* object, Vec3 target, float seconds, Ease ease) {
    TweenState t = MakeObjectTween(TweenKind::Scale, object, seconds, ease);
    t.to = target;
    return Add(std::move(t));
}

TweenRef Tween::Rotate(Object* object, float targetDegrees, float seconds, Ease ease) {
    TweenState t = MakeObjectTween(TweenKind::Rotate, object, seconds, ease);
    t.toValue = targetDegrees;
    return Add(std::move(t));
}

TweenRef Tween::Value(float from, float to, float seconds, std::function<void(float)> onUpdate, Ease ease,
                      Object* owner) {
    TweenState t;
    t.kind = TweenKind::Value;
    t.fromValue = from;
    t.toValue = to;
    t.duration = seconds;
    t.ease = ease;
    t.onUpdate = std::move(onUpdate);
    if (owner) {
        t.target = owner;
        t.hasTarget = true;
    }
    return Add(std::move(t));
}

// The completion callback does not run; the state itself goes at the end of the next advance.
void Tween::Cancel(uint64_t id) {
    if (TweenState* t = FindTween(id)) {
        t->cancelled = true;
    }
}

void Tween::CancelAll() {
    for (auto& t : gTweens.tweens) {
        t.cancelled = true;
    }
}

void Tween::CancelFor(const Object* object) {
    for (auto& t : gTweens.tweens) {
        // Without the hasTarget test, a null object would match every value tween that has no
        // owner.
        if (t.hasTarget && t.target.Get() == object) {
            t.cancelled = true;
        }
    }
}

bool Tween::IsRunning(uint64_t id) { return FindTween(id) != nullptr; }

// Cancelled tweens stay in the list until the next sweep, so its size would count too many.
size_t Tween::RunningCount() {
    return static_cast<size_t>(
        std::count_if(gTweens.tweens.begin(), gTweens.tweens.end(), [](const TweenState& t) { return !t.cancelled; }));
}

namespace Detail {
void ResetTweens() { gTweens.tweens.clear(); }

void AdvanceTweens() {
    // Taken before the loop, so tweens started by callbacks wait for the next advance.
    const size_t count = gTweens.tweens.size();
    for (size_t i = 0; i < count; ++i) {
        // Index access: a callback may start new tweens and grow the vector.
        if (gTweens.tweens[i].cancelled) {
            continue;
        }
        if (gTweens.tweens[i].hasTarget && !gTweens.tweens[i].target.Get()) {
            gTweens.tweens[i].cancelled = true;  // its object is gone: dropped silently
            continue;
        }
        const double now = ClockFor(gTweens.tweens[i]);
        const double begin = gTweens.tweens[i].start + gTweens.tweens[i].delay;
        if (now < begin) {
            continue;
        }
        if (!gTweens.tweens[i].begun) {
            Begin(gTweens.tweens[i]);
        }
        const float duration = gTweens.tweens[i].duration;
        // With start 10, delay 1 and duration 2, a clock at 12 gives (12 - 11) / 2 = 0.5. A
        // duration of 0 goes straight to the end without dividing.
        const float k = duration <= 0 ? 1.0f : static_cast<float>((now - begin) / duration);
        Apply(gTweens.tweens[i], std::min(k, 1.0f));
        if (k >= 1.0f) {
            // Marked as ended first, so the callback already sees it as not running. The callback
            // is moved out because a tween it starts can make the vector move its elements.
            gTweens.tweens[i].cancelled = true;
            std::function<void()> done = std::move(gTweens.tweens[i].onComplete);
            if (done) {
                try {
                    done();
                } catch (const std::exception& e) {
                    Log::Error(std::string("Tween completion failed: ") + e.what());
                }
            }
        }
    }
    std::erase_if(gTweens.tweens, [](const TweenState& t) { return t.cancelled; });
}

// Real seconds until the earliest tween ends, 0 if one is overdue, and none if no tween can end.
std::optional<double> NextTweenDeadline() {
    std::optional<double> best;
    const ClockState& clock = Clock();
    for (const auto& t : gTweens.tweens) {
        if (t.cancelled) {
            continue;
        }
        const double end = t.start + t.delay + t.duration;
        double seconds;
        if (t.ignoreTimeScale) {
            seconds = end - clock.realtime;
        } else {
            // The game clock stands still, so a tween on it has no end to wait for.
            if (clock.scale <= 0) {
                continue;
            }
            // Turns game seconds into real ones: 3 left at scale 0.5 take 6.
            seconds = (end - clock.now) / clock.scale;
        }
        if (!best || seconds < *best) {
            best = std::max(0.0, seconds);
        }
    }
    return best;
}
}  // namespace Detail

}  // namespace Lumo
