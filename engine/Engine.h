#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "Backend.h"
#include "Routine.h"

namespace Lumo {

class Object;
class Component;

// The engine: owns every object and runs the frame. One engine exists at a time.
//
// Frame order of Tick(dt):
//  1. clocks advance (scaled game time, unscaled real time)
//  2. backend events: input for this frame, screen size, focus/pause/resume/quit notifications
//  3. Start for every enabled component on an active object that has not started
//  4. Update, in creation order
//  5. routines whose wait is over resume, in start order
//  6. tweens advance; completion callbacks run
//  7. LateUpdate
//  8. deferred work: destroyed objects go (OnDestroy), a requested scene load happens
//  9. render
class Engine {
public:
    explicit Engine(std::unique_ptr<Backend> backend = nullptr);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* Instance();

    void Tick(float dt);
    Backend& GetBackend() { return *backend; }

    // Application notifications, forwarded to every live component.
    void NotifyPause(bool paused);
    void NotifyFocus(bool focused);
    void NotifyQuit();
    void RequestQuit() { quitRequested = true; }
    bool QuitRequested() const { return quitRequested; }

    // Real seconds until a waiting routine or a running tween next needs a frame; nullopt when
    // nothing waits on time. `pollsEveryFrame` is set when a routine waits on a condition or on
    // the next frame (then no time can be skipped safely).
    std::optional<double> SecondsToNextDeadline(bool* pollsEveryFrame = nullptr) const;

    size_t ObjectCount() const;
    size_t RoutineCount() const;
    const std::vector<Component*>& AllComponents() const;

    struct Impl;
    Impl* Internals() const { return impl.get(); }

private:
    friend class Object;
    friend class Component;
    friend struct Detail_Access;
    std::unique_ptr<Backend> backend;
    bool quitRequested = false;
    std::unique_ptr<Impl> impl;
};

}  // namespace Lumo
