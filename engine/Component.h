#pragma once

#include <cstdint>

#include "Routine.h"

namespace Lumo {

class Object;

// Base of every component. The engine calls the hooks at fixed moments of the frame
// (see Engine.h); nothing else calls into a component behind the engine's back.
class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    Object* GetObject() const { return owner; }
    template <class T>
    T* GetComponent() const;

    bool Enabled() const { return enabled; }
    void SetEnabled(bool value);
    bool IsActiveAndEnabled() const;
    bool Started() const { return started; }

    // Runs the routine at once up to its first wait. It ends when it finishes, when stopped,
    // when this component is destroyed or when its object is deactivated.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

protected:
    virtual void Awake() {}  // created (AddComponent)
    virtual void OnEnable() {}
    virtual void Start() {}  // before the first Update
    // The base Update and LateUpdate do nothing and say so: after their first call the frame
    // walks past this component. An override must not call them.
    virtual void Update() { skipsUpdate = true; }
    virtual void LateUpdate() { skipsLateUpdate = true; }
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnApplicationQuit() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class Engine;
    friend class Object;
    friend struct Detail_Access;
    Object* owner = nullptr;
    bool enabled = true;
    bool started = false;
    bool awake = false;
    bool enabledCalled = false;  // OnEnable ran and OnDisable has not yet
    bool destroyed = false;
    bool listed = false;  // in the frame lists the engine walks, or waiting to join them
    bool skipsUpdate = false;
    bool skipsLateUpdate = false;
    // A routine was started and may still be listed: pooled objects are switched on and off by
    // the thousand, and most never start one, so only these need the routine list searched.
    bool mayHaveRoutines = false;
    uint64_t order = 0;  // creation order
};

}  // namespace Lumo

#include "Object.h"

namespace Lumo {
template <class T>
T* Component::GetComponent() const {
    return owner->GetComponent<T>();
}
}  // namespace Lumo
