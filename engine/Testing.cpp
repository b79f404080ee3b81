/*
 * Drives an engine frame by frame from code, with time passed in as the length of each tick. The
 * stepping calls either run fixed frames or jump to the next deadline, and the waiting calls
 * repeat them until a predicate holds or the time limit is reached. A given data directory is
 * swapped in before the engine exists and swapped back after it is gone.
 */
#include "Testing.h"

#include <algorithm>

#include "Camera.h"
#include "Input.h"
#include "Paths.h"
#include "Settings.h"
#include "Time.h"

namespace Lumo {

HeadlessEngine::HeadlessEngine(std::filesystem::path dataDir) {
    if (!dataDir.empty()) {
        previousDataPath = Paths::PersistentDataPath();
        Paths::SetPersistentDataPath(dataDir);
        Settings::Reload();
        ownsDataPath = true;
    }
    engine = std::make_unique<Engine>();
}

HeadlessEngine::~HeadlessEngine() {
    // The engine goes first, so whatever its teardown reads or saves still uses the temporary data
    // path.
    engine.reset();
    if (ownsDataPath) {
        Paths::SetPersistentDataPath(previousDataPath);
        Settings::Reload();
    }
}

void HeadlessEngine::Step(int frames, float dt) {
    for (int i = 0; i < frames; ++i) {
        engine->Tick(dt);
    }
}

void HeadlessEngine::RunFor(double seconds, float dt) {
    // The small slack absorbs rounding in the summed frame times, which could otherwise cost one
    // extra frame.
    const double end = Time::RealtimeSinceStartup() + seconds - 1e-9;
    while (Time::RealtimeSinceStartup() < end) {
        engine->Tick(dt);
    }
}

bool HeadlessEngine::RunUntil(const std::function<bool()>& predicate, double maxSeconds, float dt) {
    const double end = Time::RealtimeSinceStartup() + maxSeconds;
    // Tested before the first tick, so a condition that already holds costs no frame, and again
    // after the last one.
    while (!predicate()) {
        if (Time::RealtimeSinceStartup() >= end) {
            return false;
        }
        engine->Tick(dt);
    }
    return true;
}

// Takes the nearest of the limit and the next deadline: with a limit of 1 and a deadline 0.25 s
// away it ticks 0.25, or 1/60 if something polls.
double HeadlessEngine::FastForward(double maxSeconds) {
    bool polls = false;
    auto next = engine->SecondsToNextDeadline(&polls);
    double dt = polls ? DefaultFrame : maxSeconds;
    if (next && *next < dt) {
        dt = *next;
    }
    // A frame of zero length cannot resume a wait started this frame.
    dt = std::max(dt, 1e-4);
    engine->Tick(static_cast<float>(dt));
    return dt;
}

bool HeadlessEngine::FastForwardUntil(const std::function<bool()>& predicate, double maxSeconds) {
    const double end = Time::RealtimeSinceStartup() + maxSeconds;
    while (!predicate()) {
        if (Time::RealtimeSinceStartup() >= end) {
            return false;
        }
        // The extra millisecond carries the last jump past the end, so the loop does not creep
        // towards it in tiny frames.
        FastForward(std::min(1.0, end - Time::RealtimeSinceStartup() + 1e-3));
    }
    return true;
}

void HeadlessEngine::PointerDown(Vec2 screen) { Input::QueuePointerDown(screen); }
void HeadlessEngine::PointerMove(Vec2 screen) { Input::QueuePointerMove(screen); }
void HeadlessEngine::PointerUp(Vec2 screen) { Input::QueuePointerUp(screen); }

Vec2 HeadlessEngine::WorldToScreen(Vec3 world) {
    Camera* camera = Camera::Main();
    // Without a main camera the world x and y serve as screen coordinates unchanged.
    if (!camera) {
        return world.XY();
    }
    return camera->WorldToScreenPoint(world).XY();
}

}  // namespace Lumo
