#pragma once

namespace Lumo {

class Engine;

// What sits under the engine: events in, pictures out. Headless does nothing.
class Backend {
public:
    virtual ~Backend() = default;
    virtual const char* Name() const = 0;
    // Frame step 2: queue input (Input::Queue*), update Screen, call the engine's Notify*.
    virtual void PollEvents(Engine& /*engine*/) {}
    // Frame step 9.
    virtual void Render(Engine& /*engine*/) {}
};

class HeadlessBackend : public Backend {
public:
    const char* Name() const override { return "headless"; }
};

}  // namespace Lumo
