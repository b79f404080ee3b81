#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "Engine.h"
#include "Math.h"

namespace Lumo {

// A headless engine on a virtual clock, for tests, the bot and benchmarks.
class HeadlessEngine {
public:
    static constexpr float DefaultFrame = 1.0f / 60.0f;

    // With a data directory, the persistent data path points there for the engine's lifetime.
    explicit HeadlessEngine(std::filesystem::path dataDir = {});
    ~HeadlessEngine();

    Engine& GetEngine() { return *engine; }

    void Step(int frames = 1, float dt = DefaultFrame);
    // Runs frames of `dt` until `seconds` of real time have passed.
    void RunFor(double seconds, float dt = DefaultFrame);
    // Runs frames until the predicate holds, at most maxSeconds; true if it held.
    bool RunUntil(const std::function<bool()>& predicate, double maxSeconds = 60, float dt = DefaultFrame);
    // One frame that jumps straight to the next routine or tween deadline (at most maxSeconds
    // ahead); a plain frame when something polls every frame. Returns the seconds advanced.
    double FastForward(double maxSeconds = 1.0);
    // RunUntil, jumping over idle time with FastForward.
    bool FastForwardUntil(const std::function<bool()>& predicate, double maxSeconds = 600);

    // Pointer input in screen pixels: takes effect on the next frame.
    void PointerDown(Vec2 screen);
    void PointerMove(Vec2 screen);
    void PointerUp(Vec2 screen);
    // The same through the main camera from world coordinates.
    static Vec2 WorldToScreen(Vec3 world);
    void PointerDownAtWorld(Vec3 world) { PointerDown(WorldToScreen(world)); }
    void PointerMoveToWorld(Vec3 world) { PointerMove(WorldToScreen(world)); }
    void PointerUpAtWorld(Vec3 world) { PointerUp(WorldToScreen(world)); }

private:
    std::unique_ptr<Engine> engine;
    std::filesystem::path previousDataPath;
    bool ownsDataPath = false;
};

}  // namespace Lumo
