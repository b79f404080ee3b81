/*
 * Runs the frame loop and owns the object tree behind it. Objects and components are registered in
 * creation order, and each Tick advances the clocks, applies queued input, then runs Start,
 * Update, routines, tweens and LateUpdate before it frees what was destroyed and renders.
 * Destruction and LoadScene are put off to the end of the frame, so pointers held by running hooks
 * stay valid until then. One engine exists at a time; the free functions reach it through a global
 * pointer, and clock, input and screen state are globals beside it. The lists stay sorted by
 * serial or order number, because the merging and sweeping code searches them by those numbers.
 */
#include "Engine.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <stdexcept>

#include "Audio.h"
#include "Component.h"
#include "Engine_local.h"
#include "Log.h"
#include "Object.h"
#include "Physics2D.h"
#include "Prefab.h"
#include "Scene.h"
#include "Time.h"

namespace Lumo {

namespace {
// Not owned. Set near the end of the constructor's checks and cleared as the last step of the
// destructor, so hooks that run during teardown can still reach the engine.
Engine* gEngine = nullptr;
ClockState gClock;
InputState gInput;
ScreenState gScreen;

// For calls that cannot go on without an engine: throws std::logic_error, where Detail::Impl
// returns null and leaves the choice to the caller.
Engine::Impl* RequireImpl(const char* what) {
    if (!gEngine) {
        throw std::logic_error(std::string(what) + " needs a running engine");
    }
    return Detail::Impl();
}

// Calls OnEnable/OnDisable on the subtree whose effective activity just changed.
void PropagateActivity(Object* object, bool nowActive);

// A coroutine frame must not be destroyed while it executes, so a routine that stops itself is
// only flagged here and RunTask destroys it once resume returns. The entry stays in the routine
// list either way, which lets callers stop tasks while looping over that list.
void StopTask(RoutineTask* task) {
    if (task->done) {
        return;
    }
    task->stopped = true;
    if (!task->running) {
        if (task->root) {
            task->root.destroy();
            task->root = {};
        }
        task->done = true;
    }
}

// Resumes the given handle, which may be a routine nested deep inside the task, until it waits
// again or ends. The old wait is cleared first because SuspendTask writes the new one during the
// resume; clearing afterwards would wipe it.
void RunTask(RoutineTask* task, std::coroutine_handle<> handle) {
    task->running = true;
    task->kind = WaitKind::None;
    task->predicate = nullptr;
    handle.resume();
    task->running = false;
    // Covers both a routine that ran to its end and one stopped from within its own run. The root
    // is destroyed, not the handle just resumed, since the root is the frame the task owns.
    if (task->stopped || task->done) {
        if (task->root) {
            task->root.destroy();
            task->root = {};
        }
        task->done = true;
    }
}

// Tells whether a waiting task may go on this frame. A wait begun in frame 10 has waitFrame 10, so
// it is refused for the rest of frame 10 and first looked at in frame 11, even if its time is
// already up.
bool TaskReady(RoutineTask* task) {
    if (task->waitFrame >= gClock.frame) {
        return false;
    }
    switch (task->kind) {
        case WaitKind::GameSeconds:
            return gClock.now >= task->deadline;
        case WaitKind::RealSeconds:
            return gClock.realtime >= task->deadline;
        // An empty predicate counts as fulfilled. One that throws ends its routine, since it would
        // otherwise fail and log again on each later frame.
        case WaitKind::Until:
            try {
                return !task->predicate || task->predicate();
            } catch (const std::exception& e) {
                Log::Error(std::string("Routine wait condition failed: ") + e.what());
                StopTask(task);
                return false;
            }
        case WaitKind::NextFrame:
        case WaitKind::None:
            return true;
    }
    return true;
}

// Tasks still marked as running are kept, because RunTask goes on to use the task after its resume
// returns.
void EraseFinishedTasks(Engine::Impl* impl) {
    std::erase_if(impl->routines,
                  [](const std::unique_ptr<RoutineTask>& t) { return t->done && !t->running; });
}

}  // namespace

// Gathers the calls into a component's hooks and the upkeep of its flags. enabledCalled pairs
// OnEnable with OnDisable, and it is changed before the hook runs, so a hook that switches the
// component again finds the state already settled.
struct Detail_Access {
    // Follows a change in the activity of the owning object. Routines depend on that activity and
    // not on the enabled flag: going inactive stops them even on a disabled component, while
    // SetEnabled(false) leaves them running.
    static void ApplyActivity(Component* component, bool nowActive) {
        if (component->destroyed) {
            return;
        }
        if (nowActive) {
            if (component->enabled && !component->enabledCalled) {
                component->enabledCalled = true;
                Detail::JoinLive(component);
                component->OnEnable();
            }
        } else {
            Detail::DropComponentRoutines(component);
            if (component->enabledCalled) {
                component->enabledCalled = false;
                MarkLeft();
                component->OnDisable();
            }
        }
    }
    // Ends a component: routines first, then OnDisable if an OnEnable is still open, then
    // OnDestroy. The destroyed flag is set between the two hooks, so a repeated call, as Sweep
    // makes, does nothing.
    static void Destroyed(Component* component) {
        if (component->destroyed) {
            return;
        }
        Detail::DropComponentRoutines(component);
        if (component->enabledCalled) {
            component->enabledCalled = false;
            component->OnDisable();
        }
        component->destroyed = true;
        MarkLeft();
        component->OnDestroy();
    }
    static void Start(Component* c) {
        // Set before the hook, so the component already counts as started during its own Start and
        // cannot be started a second time from there.
        c->started = true;
        c->Start();
    }
    static void Update(Component* c) { c->Update(); }
    static void LateUpdate(Component* c) { c->LateUpdate(); }
    static void Pause(Component* c, bool p) { c->OnApplicationPause(p); }
    static void Focus(Component* c, bool f) { c->OnApplicationFocus(f); }
    static void Quit(Component* c) { c->OnApplicationQuit(); }
    // Asked right before each hook rather than once per phase, since an earlier hook in the same
    // phase may have disabled, deactivated or destroyed this component.
    static bool Runnable(const Component* c) {
        return c->enabled && !c->destroyed && !c->owner->IsDestroyed() && c->owner->ActiveInHierarchy();
    }

    // The listed flag stays set after a disable until CompactLive drops the component. One that is
    // switched off and on again before that keeps its old place and is not entered twice.
    static void Join(Engine::Impl* impl, Component* c) {
        if (!c->listed) {
            c->listed = true;
            impl->joining.push_back(c);
        }
    }
    // Moves the components enabled since the last call into the lists the frame walks, each in
    // creation order.
    static void MergeJoining(Engine::Impl* impl) {
        if (impl->joining.empty()) {
            return;
        }
        auto byOrder = [](const Component* a, const Component* b) { return a->order < b->order; };
        // Components mostly become enabled in the order they were created, so the check usually
        // saves the sort.
        if (!std::is_sorted(impl->joining.begin(), impl->joining.end(), byOrder)) {
            std::sort(impl->joining.begin(), impl->joining.end(), byOrder);
        }
        // Appends the wanted newcomers, then merges only if they overlap the old part. With orders
        // 1, 4, 9 in the list and 5, 7 joining, 9 is greater than 5 and the merge gives 1, 4, 5,
        // 7, 9; with 10, 12 joining, the append is enough.
        const auto mergeInto = [&](std::vector<Component*>& list, auto wanted) {
            const auto oldSize = static_cast<std::ptrdiff_t>(list.size());
            for (Component* c : impl->joining) {
                if (wanted(c)) {
                    list.push_back(c);
                }
            }
            if (oldSize > 0 && oldSize < static_cast<std::ptrdiff_t>(list.size()) &&
                list[oldSize - 1]->order > list[oldSize]->order) {
                std::inplace_merge(list.begin(), list.begin() + oldSize, list.end(), byOrder);
            }
        };
        // A component that was started earlier and is enabled again after being dropped goes back
        // to the update lists only, so Start runs once in its life.
        mergeInto(impl->unstarted, [](const Component* c) { return !c->started; });
        mergeInto(impl->updaters, [](const Component* c) { return !c->skipsUpdate; });
        mergeInto(impl->lateUpdaters, [](const Component* c) { return !c->skipsLateUpdate; });
        impl->joining.clear();
    }
    // Only feeds the threshold in CompactLive and need not be exact: a component that is disabled
    // and later destroyed is counted twice.
    static void MarkLeft() {
        if (Engine::Impl* impl = Detail::Impl()) {
            ++impl->leftSinceCompact;
        }
    }
    static bool IsDestroyed(const Component* c) { return c->destroyed; }
    static bool MayHaveRoutines(const Component* c) { return c->mayHaveRoutines; }
    static uint64_t Order(const Component* c) { return c->order; }
    // Drops the components that left from the lists. The walks pass over them meanwhile (they
    // are not runnable), so this waits until enough have left to be worth a pass, except when
    // some are about to be freed.
    static void CompactLive(Engine::Impl* impl, bool freeing) {
        // With 100 updaters and 20 late updaters, 120 are listed and a pass waits for 32 + 30 = 62
        // leavers. When objects are about to be freed a single leaver is enough, since the lists
        // hold plain pointers that would dangle.
        const size_t listed = impl->updaters.size() + impl->lateUpdaters.size();
        if (impl->leftSinceCompact == 0 || (!freeing && impl->leftSinceCompact < 32 + listed / 4)) {
            return;
        }
        impl->leftSinceCompact = 0;
        auto gone = [](Component* c) {
            if (c->destroyed || !c->enabledCalled) {
                // Lets a component that is enabled again later join afresh; with the flag left
                // set, Join would ignore it.
                c->listed = false;
                return true;
            }
            return false;
        };
        std::erase_if(impl->joining, gone);
        // gone is asked first because it also clears the listed flag; with the tests swapped, a
        // started component that has left would be dropped here without that.
        std::erase_if(impl->unstarted, [&gone](Component* c) { return gone(c) || c->started; });
        std::erase_if(impl->updaters, [&gone](Component* c) { return gone(c) || c->skipsUpdate; });
        std::erase_if(impl->lateUpdaters, [&gone](Component* c) { return gone(c) || c->skipsLateUpdate; });
    }
    // One phase of the frame over one list; the list does not change while it runs.
    template <class Hook>
    static void RunPhase(const std::vector<Component*>& list, Hook hook) {
        for (size_t i = 0; i < list.size(); ++i) {
            Component* c = list[i];
            // A component enabled during Update is merged before LateUpdate of the same frame but
            // has not started yet, so it is passed over. Its Start comes in the next frame, ahead
            // of its first Update.
            if (c->started && Runnable(c)) {
                hook(c);
            }
        }
    }
    // Components that are not runnable stay in the list with their Start still due, and get it
    // once they are active again. The local flag saves the erase pass in frames where nothing
    // started.
    static void RunStarts(Engine::Impl* impl) {
        bool started = false;
        for (size_t i = 0; i < impl->unstarted.size(); ++i) {
            Component* c = impl->unstarted[i];
            if (!c->started && Runnable(c)) {
                Start(c);
                started = true;
            }
        }
        if (started) {
            std::erase_if(impl->unstarted, [](const Component* c) { return c->started; });
        }
    }
};

// ---- Detail -----------------------------------------------------------------------------

namespace Detail {
// Null while no engine exists. Many callers take that as a reason to do nothing, so they may be
// used before start and after shutdown.
Engine::Impl* Impl() {
    return gEngine ? gEngine->Internals() : nullptr;
}

uint64_t ComponentOrder(const Component* component) {
    return Detail_Access::Order(component);
}
void JoinLive(Component* component) {
    if (Engine::Impl* impl = Impl()) {
        Detail_Access::Join(impl, component);
    }
}
ClockState& Clock() {
    return gClock;
}
InputState& InputData() {
    return gInput;
}
ScreenState& ScreenData() {
    return gScreen;
}

// A reference to the live list in creation order, so it changes as objects are created or swept,
// and it still holds objects waiting for the sweep. The static empty list gives the reference
// something to refer to without an engine.
const std::vector<Object*>& AllObjects() {
    static const std::vector<Object*> empty;
    Engine::Impl* impl = Impl();
    return impl ? impl->objectView : empty;
}

// Records what a routine waits for. The handle is the innermost routine, and keeping it as the
// leaf makes Tick resume there instead of at the root. A routine that belongs to no task is left
// without a record.
void SuspendTask(Routine::Handle h, WaitKind kind, double seconds, std::function<bool()> predicate) {
    RoutineTask* task = h.promise().task;
    if (!task) {
        return;
    }
    task->leaf = h;
    task->kind = kind;
    task->waitFrame = gClock.frame;
    task->predicate = std::move(predicate);
    if (kind == WaitKind::GameSeconds) {
        // Game time follows the time scale: a wait of 0.5 begun at 2.0 is due at 2.5, which takes
        // one real second at scale 0.5. RealSeconds waits use the unscaled clock instead.
        task->deadline = gClock.now + seconds;
    } else if (kind == WaitKind::RealSeconds) {
        task->deadline = gClock.realtime + seconds;
    }
}

// The flag set by StartRoutine spares components that never started a routine the walk over the
// whole list, which matters when large trees are switched off or destroyed.
void DropComponentRoutines(Component* component) {
    Engine::Impl* impl = Impl();
    if (!impl || !Detail_Access::MayHaveRoutines(component)) {
        return;
    }
    for (size_t i = 0; i < impl->routines.size(); ++i) {
        RoutineTask* task = impl->routines[i].get();
        if (task->owner == component) {
            StopTask(task);
        }
    }
}

// Clears what lasts a single frame: edges, text, keys and scroll. Held buttons, the pointer
// position and the queue carry over, so a long press stays held and postponed events are not lost.
void BeginInputFrame() {
    for (int b = 0; b < 3; ++b) {
        gInput.down[b] = gInput.up[b] = false;
    }
    gInput.text.clear();
    gInput.keys.clear();
    gInput.scroll = 0;
    std::fill(std::begin(gInput.pad.down), std::end(gInput.pad.down), false);
}

// Components read the pointer once a frame, so a press and a release that arrive together
// would show as neither a tap nor a drag: a button edge ends the events of its frame, and a
// release after a move of the held pointer waits one frame, so the move is seen held.
void ApplyQueuedInput() {
    // Events before this index are applied and removed; the rest wait for the next frame. Down,
    // Move, Up queued together take three frames: Down is an edge and stops the Move, the Move
    // then holds back the Up, and the Up comes last.
    size_t used = 0;
    bool edge = false;
    bool movedHeld = false;
    for (; used < gInput.queue.size(); ++used) {
        const InputState::Event& event = gInput.queue[used];
        const bool button = event.kind == InputState::Event::Down || event.kind == InputState::Event::Up;
        // Text, keys, scroll and pad events still pass after a button edge; only a further button
        // or a move has to wait. Both stops need an event applied earlier in this pass, so a
        // filled queue shrinks on each call.
        if (edge && (button || event.kind == InputState::Event::Move)) {
            break;
        }
        if (event.kind == InputState::Event::Up && movedHeld) {
            break;
        }
        switch (event.kind) {
            case InputState::Event::Down:
                gInput.lastDevice = InputDevice::KeyboardAndMouse;
                gInput.position = event.position;
                gInput.down[event.button] = true;
                gInput.held[event.button] = true;
                break;
            case InputState::Event::Up:
                gInput.position = event.position;
                gInput.up[event.button] = true;
                gInput.held[event.button] = false;
                break;
            case InputState::Event::Move:
                // Tests the held state as it is at this point in the queue, so a move with no
                // button down does not delay a later release.
                movedHeld = movedHeld || gInput.held[0] || gInput.held[1] || gInput.held[2];
                gInput.position = event.position;
                break;
            case InputState::Event::Text:
                gInput.text += event.text;
                break;
            case InputState::Event::KeyPress:
                gInput.lastDevice = InputDevice::KeyboardAndMouse;
                gInput.keys.push_back(event.key);
                break;
            case InputState::Event::Scroll:
                gInput.lastDevice = InputDevice::KeyboardAndMouse;
                gInput.scroll += event.scroll;
                break;
            case InputState::Event::Pad:
            case InputState::Event::PadStick:
            case InputState::Event::PadAdded:
            case InputState::Event::PadRemoved:
                ApplyPadEvent(event);
                break;
        }
        edge = edge || button;
    }
    // Drops only the applied front part, which keeps the order of the postponed events.
    gInput.queue.erase(gInput.queue.begin(), gInput.queue.begin() + static_cast<std::ptrdiff_t>(used));
}
}  // namespace Detail

// ---- Routine ----------------------------------------------------------------------------

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    // Decides where control goes when a routine ends. A nested one hands over to the routine
    // awaiting it; an outermost one marks the task done, and the no-op handle returns control to
    // RunTask, which destroys the frames. A failed nested routine takes the second way too, so its
    // error ends the whole task and the awaiting routine does not go on.
    promise_type& p = h.promise();
    if (p.failed || !p.continuation) {
        if (p.task) {
            p.task->done = true;
        }
        return std::noop_coroutine();
    }
    if (p.task) {
        p.task->leaf = p.continuation;
    }
    return p.continuation;
}

// Keeps the exception from leaving resume and breaking off the frame. The failed flag is read by
// FinalAwaiter right after this; the rethrow is there only to get at the message for the log.
void Routine::promise_type::unhandled_exception() {
    failed = true;
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("Routine failed: ") + e.what());
    } catch (...) {
        Log::Error("Routine failed with an unknown error");
    }
}

// Starts a nested routine at once, within the same frame. It takes over the parent's task so that
// a wait inside it finds the task, and remembers the parent as the place to continue. Returning
// the handle passes control over without nesting another resume call.
std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
    handle.promise().task = parent.promise().task;
    handle.promise().continuation = parent;
    if (handle.promise().task) {
        handle.promise().task->leaf = handle;
    }
    return handle;
}

// ---- Component --------------------------------------------------------------------------

Component::~Component() = default;

void Component::SetEnabled(bool value) {
    if (enabled == value) {
        return;
    }
    // Stored even when the object is inactive or the component has no owner yet; ApplyActivity and
    // AttachComponent read it later and call OnEnable then.
    enabled = value;
    if (!owner || destroyed || !owner->ActiveInHierarchy()) {
        return;
    }
    if (value && !enabledCalled) {
        enabledCalled = true;
        Detail::JoinLive(this);
        OnEnable();
    } else if (!value && enabledCalled) {
        enabledCalled = false;
        Detail_Access::MarkLeft();
        OnDisable();
    }
}

bool Component::IsActiveAndEnabled() const {
    return enabled && !destroyed && owner && owner->ActiveInHierarchy();
}

// Takes over the coroutine and runs it up to its first wait before returning. An empty handle
// comes back if nothing was started; a routine that already finished still gives a valid id, which
// StopRoutine then simply does not find.
RoutineHandle Component::StartRoutine(Routine routine) {
    if (!routine.Valid()) {
        return {};
    }
    Engine::Impl* impl = Detail::Impl();
    if (!impl || destroyed || !owner || owner->IsDestroyed() || !owner->ActiveInHierarchy()) {
        Log::Warning("A routine was not started because its object '" +
                     (owner ? owner->Name() : std::string("?")) + "' is inactive or gone");
        return {};
    }
    auto task = std::make_unique<RoutineTask>();
    RoutineTask* raw = task.get();
    mayHaveRoutines = true;
    raw->id = impl->nextRoutineId++;
    raw->owner = this;
    raw->root = routine.Release();
    // The task link must be in place before the first run, or the first wait would find no task
    // and record nothing.
    raw->root.promise().task = raw;
    raw->leaf = raw->root;
    // Entered before it runs, so the body can already be stopped, or start further routines. The
    // task is held by pointer, so raw stays good when the list grows.
    impl->routines.push_back(std::move(task));
    RunTask(raw, raw->root);
    return RoutineHandle{raw->id};
}

void Component::StopRoutine(RoutineHandle handle) {
    Engine::Impl* impl = Detail::Impl();
    if (!impl || !handle) {
        return;
    }
    for (size_t i = 0; i < impl->routines.size(); ++i) {
        RoutineTask* task = impl->routines[i].get();
        // The owner is compared as well, so a handle obtained from another component stops
        // nothing.
        if (task->id == handle.id && task->owner == this) {
            StopTask(task);
            return;
        }
    }
}

void Component::StopAllRoutines() {
    Detail::DropComponentRoutines(this);
}

// ---- Object -----------------------------------------------------------------------------

Object::Object(std::string n) : name(std::move(n)) {}
Object::~Object() = default;

// The engine's object list owns the new object; objectView, roots and the parent's children hold
// plain pointers. Serials only grow and new entries go to the end, which keeps these engine lists
// sorted for the binary searches in Sweep and SetParent.
Object* Object::Create(std::string name, Object* parent) {
    Engine::Impl* impl = RequireImpl("Object::Create");
    auto object = std::unique_ptr<Object>(new Object(std::move(name)));
    Object* raw = object.get();
    raw->serial = impl->nextSerial++;
    impl->objects.push_back(std::move(object));
    impl->objectView.push_back(raw);
    if (parent) {
        raw->parent = parent;
        parent->children.push_back(raw);
        raw->activeInHierarchy = parent->activeInHierarchy;
    } else {
        impl->roots.push_back(raw);
    }
    return raw;
}

// Needs a running engine, as gEngine is used without a test. Awake runs immediately, even on an
// inactive object, while OnEnable waits until the object is active. Awake may itself cause the
// enabling or destroy the component, hence the checks after it.
void Object::AttachComponent(Component* component) {
    component->owner = this;
    gEngine->Internals()->components.push_back(component);
    component->order = gEngine->Internals()->nextComponentOrder++;
    component->awake = true;
    component->Awake();
    if (!component->destroyed && component->enabled && ActiveInHierarchy() && !component->enabledCalled) {
        component->enabledCalled = true;
        Detail::JoinLive(component);
        component->OnEnable();
    }
}

// Works from the top down, because each child reads the value its parent has just been given. No
// hooks run here: callers do that afterwards, so hooks see the whole subtree in its new state.
void Object::RefreshActivity() {
    activeInHierarchy = activeSelf && (!parent || parent->activeInHierarchy);
    for (Object* child : children) {
        child->RefreshActivity();
    }
}

// Only the root's flag counts, so an object moved under a persistent root is kept on a scene
// change and one moved away from it is not.
bool Object::IsPersistent() const {
    const Object* root = this;
    while (root->parent) {
        root = root->parent;
    }
    return root->persistent;
}

namespace {
void PropagateActivity(Object* object, bool nowActive) {
    for (const auto& c : object->Components()) {
        Detail_Access::ApplyActivity(c.get(), nowActive);
    }
    for (Object* child : object->Children()) {
        // A child that is itself switched off was inactive before and stays so, and the same holds
        // for everything below it.
        if (child->ActiveSelf()) {
            PropagateActivity(child, nowActive);
        }
    }
}
}  // namespace

void Object::SetActive(bool active) {
    if (activeSelf == active) {
        return;
    }
    const bool before = ActiveInHierarchy();
    activeSelf = active;
    RefreshActivity();
    const bool after = ActiveInHierarchy();
    // Under an inactive parent only activeSelf changes; the effective activity is false before and
    // after, so no hook runs.
    if (before != after) {
        PropagateActivity(this, after);
    }
}

// Moves the object with its subtree. With worldPositionStays the world position is preserved, but
// rotation and scale stay as local values and thus take on the new parent's.
void Object::SetParent(Object* newParent, bool worldPositionStays) {
    if (newParent == parent) {
        return;
    }
    // Walks up from the new parent. Meeting this object, which includes being its own parent,
    // would close a loop and make the walks over parents endless.
    for (Object* p = newParent; p; p = p->parent) {
        if (p == this) {
            Log::Error("Cannot parent '" + name + "' under its own child");
            return;
        }
    }
    const bool before = ActiveInHierarchy();
    // Read while the old parent is still linked, since the world position is computed through it.
    const Vec3 world = Position();
    if (parent) {
        std::erase(parent->children, this);
    }
    // True only when the object changes between root and child; a move from one parent to another
    // leaves the roots alone. Serial 5 among roots 3, 8, 12 goes in before 8, which keeps the list
    // sorted for the sweep's binary search.
    if (Engine::Impl* impl = Detail::Impl(); impl && !parent != !newParent) {
        if (newParent) {
            std::erase(impl->roots, this);
        } else {
            // Back among the roots at its place in creation order.
            const auto at = std::lower_bound(impl->roots.begin(), impl->roots.end(), serial,
                                             [](const Object* o, uint64_t value) { return o->serial < value; });
            impl->roots.insert(at, this);
        }
    }
    parent = newParent;
    if (parent) {
        parent->children.push_back(this);
    }
    // Cached world positions of the object and its subtree were computed through the old parent,
    // and they are outdated even if the local position is kept.
    ForgetPositions();
    if (worldPositionStays) {
        SetPosition(world);
    }
    RefreshActivity();
    const bool after = ActiveInHierarchy();
    if (before != after) {
        PropagateActivity(this, after);
    }
}

// Looks at direct children only and returns the first match in child order, or null.
Object* Object::FindChild(std::string_view childName) const {
    for (Object* child : children) {
        if (child->name == childName) {
            return child;
        }
    }
    return nullptr;
}

namespace {
// Turns counterclockwise around the z axis and leaves z alone: (1, 0) turned by 90 degrees becomes
// (0, 1).
Vec3 Rotate(Vec3 p, float degrees) {
    if (degrees == 0) {
        return p;
    }
    const float r = degrees * 3.14159265358979f / 180.0f;
    const float c = std::cos(r), s = std::sin(r);
    return {p.x * c - p.y * s, p.x * s + p.y * c, p.z};
}
}  // namespace

// Both walk the parents in a loop, and leave out a product or a quotient by a scale of one and
// a turn by no angle: those give the very same numbers, and tweened candies ask this of their
// whole chain on every frame.
Vec3 Object::TransformPoint(Vec3 local) const {
    Vec3 p = local;
    for (const Object* o = this; o; o = o->parent) {
        if (o->localScale.x != 1 || o->localScale.y != 1 || o->localScale.z != 1) {
            p = {p.x * o->localScale.x, p.y * o->localScale.y, p.z * o->localScale.z};
        }
        // Scale, then turn, then move. The point (1, 0) under scale 2, rotation 90 and position
        // (5, 0) becomes (2, 0), then (0, 2), then (5, 2). InverseTransformPoint undoes these
        // steps in the opposite order.
        p = Rotate(p, o->localRotation) + o->localPosition;
    }
    return p;
}

Vec3 Object::InverseTransformPoint(Vec3 world) const {
    // From the root down: the chain is short, so it is gathered on the stack.
    constexpr int kept = 32;
    const Object* chain[kept];
    int depth = 0;
    const Object* o = this;
    for (; o && depth < kept; o = o->parent) {
        chain[depth++] = o;
    }
    // A node is left over only when the chain is deeper than the array. With 40 levels, the
    // nearest 32 are gathered and the recursion on the next ancestor handles the 8 above them
    // first.
    Vec3 p = o ? o->InverseTransformPoint(world) : world;
    // A scale of zero has no inverse; the coordinate becomes 0 so that no infinity or NaN enters
    // the local position.
    auto safeDiv = [](float v, float s) { return s == 0 ? 0.0f : v / s; };
    while (depth > 0) {
        const Object* step = chain[--depth];
        p = Rotate(p - step->localPosition, -step->localRotation);
        const Vec3 s = step->localScale;
        if (s.x != 1 || s.y != 1 || s.z != 1) {
            p = {safeDiv(p.x, s.x), safeDiv(p.y, s.y), safeDiv(p.z, s.z)};
        }
    }
    return p;
}

// Computes the world position on first use and keeps it until ForgetPositions. Code that changes a
// local position, rotation, scale or parent has to call that, or this returns the old value.
Vec3 Object::Position() const {
    if (!positionKnown) {
        knownPosition = parent ? parent->TransformPoint(localPosition) : localPosition;
        positionKnown = true;
        // Marks the ancestors so that a later move of one of them knows there are cached positions
        // below. The walk can end at the first marked one, because whatever is above it was marked
        // at the same time or earlier.
        for (const Object* p = parent; p && !p->descendantPositionsKnown; p = p->parent) {
            p->descendantPositionsKnown = true;
        }
    }
    return knownPosition;
}

void Object::SetPosition(Vec3 world) {
    // Expressed in the parent's space, since only the local position is stored as the lasting
    // value. With a zero scale in the chain the world position cannot be reached exactly.
    localPosition = parent ? parent->InverseTransformPoint(world) : world;
    ForgetPositions();
}

void Object::ForgetSubtreePositions() {
    positionKnown = false;
    // An unmarked object has no cached position below it, so moving a large tree that nobody has
    // asked about costs no walk.
    if (descendantPositionsKnown) {
        descendantPositionsKnown = false;
        for (Object* child : children) {
            child->ForgetPositions();
        }
    }
}

// Multiplies the scales axis by axis and leaves rotation out, so the result is only approximate
// under a turned parent with uneven scale.
Vec3 Object::LossyScale() const {
    Vec3 s = localScale;
    for (const Object* p = parent; p; p = p->parent) {
        s = {s.x * p->localScale.x, s.y * p->localScale.y, s.z * p->localScale.z};
    }
    return s;
}

// Depth first, with a parent ahead of its children. Without includeInactive, a switched-off child
// cuts off its whole branch.
void Object::CollectInChildren(std::vector<Object*>& out, bool includeInactive) const {
    if (!includeInactive && !ActiveInHierarchy()) {
        return;
    }
    out.push_back(const_cast<Object*>(this));  // the caller's own object; collected for lookup only
    for (Object* child : children) {
        if (includeInactive || child->activeSelf) {
            child->CollectInChildren(out, includeInactive);
        }
    }
}

// Marks the whole subtree and queues it; hooks and freeing wait for Sweep, so pointers stay valid
// for now. A null object or one already marked is ignored. A child destroyed earlier is queued
// again with its parent, and Sweep removes the duplicate.
void Object::Destroy(Object* object) {
    if (!object || object->pendingDestroy) {
        return;
    }
    Engine::Impl* impl = Detail::Impl();
    if (!impl) {
        return;
    }
    std::vector<Object*> stack{object};
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        o->pendingDestroy = true;
        impl->doomed.push_back(o);
        for (Object* child : o->children) {
            stack.push_back(child);
        }
    }
    impl->pendingSweep = true;
}

void Object::DontDestroyOnLoad(Object* object) {
    if (!object) {
        return;
    }
    // Marked on the root because IsPersistent looks only there, so the call keeps the entire tree
    // the object belongs to.
    Object* root = object;
    while (root->parent) {
        root = root->parent;
    }
    if (root != object) {
        Log::Warning("DontDestroyOnLoad applies to root objects; keeping '" + root->name + "'");
    }
    root->persistent = true;
}

// Walks all objects in creation order, so the oldest of several active objects with the same name
// is found. Inactive ones and those waiting for the sweep are passed over.
Object* Object::Find(std::string_view wanted) {
    for (Object* object : Detail::AllObjects()) {
        if (!object->pendingDestroy && object->name == wanted && object->ActiveInHierarchy()) {
            return object;
        }
    }
    return nullptr;
}

// ---- Engine -----------------------------------------------------------------------------

namespace {
// The objects the sweep frees are those destroyed since the last one, and they are mostly the
// newest: every list is in creation order, so each is compacted from the oldest of them on.
template <class List, class Key>
void EraseDeadFrom(List& list, uint64_t oldest, Key key, auto dead) {
    // Requires a list sorted by the key. Items below the oldest dead key are not looked at; if
    // that key is UINT64_MAX because no component died, the search ends at the back and nothing is
    // erased.
    auto from = std::lower_bound(list.begin(), list.end(), oldest,
                                 [&key](const auto& item, uint64_t value) { return key(item) < value; });
    list.erase(std::remove_if(from, list.end(), dead), list.end());
}

void Sweep(Engine& engine, Engine::Impl* impl) {
    (void)engine;
    // Runs again when a hook destroys further objects, since Object::Destroy sets the flag and
    // fills the doomed list that was swapped empty here.
    while (impl->pendingSweep) {
        impl->pendingSweep = false;
        std::vector<Object*> dying;
        dying.swap(impl->doomed);
        std::erase_if(dying, [](Object* o) { return !o->IsDestroyed() || !o->Life()->alive; });
        if (dying.empty()) {
            break;
        }
        // Hooks run in creation order, as they would walking the objects.
        std::sort(dying.begin(), dying.end(),
                  [](const Object* a, const Object* b) { return a->Serial() < b->Serial(); });
        // The sort by serial puts repeated entries next to each other, as unique needs.
        dying.erase(std::unique(dying.begin(), dying.end()), dying.end());
        // The hooks of all dying objects run before any of them is unlinked or freed, so an
        // OnDestroy can still reach the other objects of its group.
        for (Object* object : dying) {
            for (const auto& c : object->Components()) {
                Detail_Access::Destroyed(c.get());
            }
        }
        uint64_t oldestComponent = UINT64_MAX;
        for (Object* object : dying) {
            // A component added by another's OnDestroy goes the same way.
            for (const auto& c : object->Components()) {
                Detail_Access::Destroyed(c.get());
                oldestComponent = std::min(oldestComponent, Detail_Access::Order(c.get()));
            }
            // This is the mark the erase calls below go by.
            object->Life()->alive = false;
        }
        // Unlink from surviving parents, then free.
        for (Object* object : dying) {
            Object* parent = object->Parent();
            if (parent && !parent->IsDestroyed()) {
                // Only the top of a dying subtree has a surviving parent. This takes it out of
                // that parent's children and puts it among the roots, where it is erased below. No
                // activity hooks follow, because its components are already destroyed.
                object->SetParent(nullptr);
            }
        }
        // The frame lists point into components that belong to the dying objects, so they are
        // cleared before those are freed.
        Detail_Access::CompactLive(impl, true);
        EraseDeadFrom(
            impl->components, oldestComponent, [](const Component* c) { return Detail_Access::Order(c); },
            [](const Component* c) { return Detail_Access::IsDestroyed(c); });
        const uint64_t oldestObject = dying.front()->Serial();
        EraseDeadFrom(
            impl->objectView, oldestObject, [](const Object* o) { return o->Serial(); },
            [](const Object* o) { return !o->Life()->alive; });
        EraseDeadFrom(
            impl->roots, oldestObject, [](const Object* o) { return o->Serial(); },
            [](const Object* o) { return !o->Life()->alive; });
        // Last of the four, because it frees the objects: the calls before it still read serials
        // and life marks through plain pointers.
        EraseDeadFrom(
            impl->objects, oldestObject, [](const std::unique_ptr<Object>& o) { return o->Serial(); },
            [](const std::unique_ptr<Object>& o) { return !o->Life()->alive; });
    }
    EraseFinishedTasks(impl);
}
}  // namespace

namespace Detail {
void RunPendingSceneLoad();
void LoadSceneImmediately(const std::string& name);
}  // namespace Detail

// Falls back to the headless backend when given none. A second engine is refused before any shared
// state is touched. Clock and input start afresh, while the screen values and the scene and prefab
// registries carry over from a previous engine.
Engine::Engine(std::unique_ptr<Backend> b) : backend(std::move(b)), impl(std::make_unique<Impl>()) {
    if (gEngine) {
        throw std::logic_error("only one engine may exist at a time");
    }
    if (!backend) {
        backend = std::make_unique<HeadlessBackend>();
    }
    gEngine = this;
    gClock = ClockState{};
    gInput = InputState{};
    Detail::ResetTweens();
    Audio::Reset();
}

// Destroys persistent objects too, with their hooks run by the sweep while the engine can still be
// reached. Routines left over are stopped before the list is emptied, so their frames are
// destroyed.
Engine::~Engine() {
    Detail::ResetTweens();
    for (Object* object : impl->objectView) {
        if (!object->IsDestroyed()) {
            Object::Destroy(object);
        }
    }
    impl->pendingSweep = true;
    Sweep(*this, impl.get());
    for (auto& task : impl->routines) {
        StopTask(task.get());
    }
    impl->routines.clear();
    gEngine = nullptr;
}

Engine* Engine::Instance() {
    return gEngine;
}

const std::vector<Component*>& Engine::AllComponents() const {
    return impl->components;
}

// Runs one frame; dt is real time in seconds, and a negative value becomes 0 so that the clocks do
// not run backwards.
void Engine::Tick(float dt) {
    if (dt < 0) {
        dt = 0;
    }
    // 1. clocks
    gClock.unscaledDelta = dt;
    // With dt 0.02 and scale 0.5, now grows by 0.01 and realtime by 0.02. Scale 0 freezes game
    // time while frames and realtime go on.
    gClock.delta = dt * gClock.scale;
    gClock.now += gClock.delta;
    gClock.realtime += dt;
    gClock.frame += 1;

    // 2. events
    Detail::BeginInputFrame();
    backend->PollEvents(*this);
    // Has to come after BeginInputFrame, which would otherwise wipe the edges set here before any
    // component saw them.
    Detail::ApplyQueuedInput();
    Detail::ApplyPadFrame();

    // 3. Start (a Start that enables more components starts them in the same frame)
    do {
        Detail_Access::MergeJoining(impl.get());
        Detail_Access::RunStarts(impl.get());
    } while (!impl->joining.empty());
    // 4. Update; components enabled meanwhile wait in `joining` for the next phase
    Detail_Access::RunPhase(impl->updaters, [this](Component* c) {
        if (!c->skipsUpdate) {
            Detail_Access::Update(c);
            impl->leftSinceCompact += c->skipsUpdate ? 1 : 0;  // it has none: one to drop
        }
    });
    // 5. routines
    const size_t routineCount = impl->routines.size();
    // The count is fixed beforehand: routines started during this loop had their first run in
    // StartRoutine and are appended behind it. Each task is fetched by index because such an
    // append can move the list's storage.
    for (size_t i = 0; i < routineCount; ++i) {
        RoutineTask* task = impl->routines[i].get();
        if (task->done || task->stopped || task->running) {
            continue;
        }
        // The second test is needed because a wait condition may stop its own routine while being
        // evaluated, which destroys the coroutine about to be resumed.
        if (TaskReady(task) && !task->done) {
            RunTask(task, task->leaf);
        }
    }
    EraseFinishedTasks(impl.get());
    // 6. tweens
    Detail::AdvanceTweens();
    // 7. LateUpdate
    Detail_Access::MergeJoining(impl.get());
    Detail_Access::RunPhase(impl->lateUpdaters, [this](Component* c) {
        if (!c->skipsLateUpdate) {
            Detail_Access::LateUpdate(c);
            impl->leftSinceCompact += c->skipsLateUpdate ? 1 : 0;
        }
    });
    // 8. deferred work
    Sweep(*this, impl.get());
    if (impl->hasPendingScene) {
        // Cleared before loading, so a LoadScene call made by the scene's builder remains set and
        // is carried out in the next frame.
        impl->hasPendingScene = false;
        Detail::LoadSceneImmediately(impl->pendingScene);
        Sweep(*this, impl.get());
    }
    Detail_Access::CompactLive(impl.get(), false);
    // 9. render
    backend->Render(*this);
}

void Engine::NotifyPause(bool paused) {
    std::vector<Component*>& components = impl->components;
    // Goes by index and asks for the size each time, since a hook may add components; those are
    // appended and get the call too. The same holds for NotifyFocus and NotifyQuit.
    for (size_t i = 0; i < components.size(); ++i) {
        if (Detail_Access::Runnable(components[i])) {
            Detail_Access::Pause(components[i], paused);
        }
    }
}

void Engine::NotifyFocus(bool focused) {
    std::vector<Component*>& components = impl->components;
    for (size_t i = 0; i < components.size(); ++i) {
        if (Detail_Access::Runnable(components[i])) {
            Detail_Access::Focus(components[i], focused);
        }
    }
}

void Engine::NotifyQuit() {
    std::vector<Component*>& components = impl->components;
    for (size_t i = 0; i < components.size(); ++i) {
        if (Detail_Access::Runnable(components[i])) {
            Detail_Access::Quit(components[i]);
        }
    }
    // Set after the hooks, which therefore run before the request becomes visible.
    quitRequested = true;
}

// Gives the real seconds until the nearest timed wait or tween deadline, or nothing if there is
// none. Waits without a known time, such as conditions and next-frame waits, are reported through
// the optional flag, as they need a check on every frame.
std::optional<double> Engine::SecondsToNextDeadline(bool* pollsEveryFrame) const {
    std::optional<double> best;
    bool polls = false;
    auto consider = [&](double seconds) {
        // A deadline that has already passed counts as due now.
        seconds = std::max(0.0, seconds);
        if (!best || seconds < *best) {
            best = seconds;
        }
    };
    for (const auto& task : impl->routines) {
        if (task->done || task->stopped) {
            continue;
        }
        switch (task->kind) {
            case WaitKind::GameSeconds:
                // One game second left at scale 0.5 is two real seconds. At scale 0 game time
                // stands still and the wait has no real deadline, so it is left out, which also
                // avoids the division by zero.
                if (gClock.scale > 0) {
                    consider((task->deadline - gClock.now) / gClock.scale);
                }
                break;
            case WaitKind::RealSeconds:
                consider(task->deadline - gClock.realtime);
                break;
            default:
                polls = true;
                break;
        }
    }
    if (auto tween = Detail::NextTweenDeadline()) {
        consider(*tween);
    }
    if (pollsEveryFrame) {
        *pollsEveryFrame = polls;
    }
    return best;
}

// Includes objects that are marked for destruction but not yet swept.
size_t Engine::ObjectCount() const {
    return impl->objectView.size();
}
size_t Engine::RoutineCount() const {
    return static_cast<size_t>(
        std::count_if(impl->routines.begin(), impl->routines.end(), [](const auto& t) { return !t->done; }));
}

// ---- Scenes and prefabs -----------------------------------------------------------------

namespace {
struct SceneRegistry {
    std::unordered_map<std::string, SceneManager::Builder> builders;
    std::string active;
};
// Created on first use, so scenes can be registered from static initialisers in any order;
// PrefabTable works the same way.
SceneRegistry& Scenes() {
    static SceneRegistry registry;
    return registry;
}
std::unordered_map<std::string, PrefabBuilder>& PrefabTable() {
    static std::unordered_map<std::string, PrefabBuilder> table;
    return table;
}
}  // namespace

namespace Detail {
// Does nothing for an unknown name or without an engine. Destroying the roots that are not
// persistent takes their children along, and the sweep runs their hooks and frees them before the
// builder creates anything new.
void LoadSceneImmediately(const std::string& name) {
    Engine::Impl* impl = Impl();
    auto it = Scenes().builders.find(name);
    if (!impl || it == Scenes().builders.end()) {
        return;
    }
    for (Object* object : impl->roots) {
        if (!object->IsPersistent()) {
            Object::Destroy(object);
        }
    }
    Sweep(*gEngine, impl);
    // Set before the builder runs, so code called from it already sees the new scene as the active
    // one.
    Scenes().active = name;
    SceneManager::Builder builder = it->second;  // the builder may register scenes itself
    builder();
}
void ResetScenes() {
    Scenes().active.clear();
}
}  // namespace Detail

// A second registration under the same name replaces the first.
void SceneManager::Register(std::string name, Builder builder) {
    Scenes().builders[std::move(name)] = std::move(builder);
}

bool SceneManager::Has(std::string_view name) {
    return Scenes().builders.count(std::string(name)) > 0;
}

std::vector<std::string> SceneManager::Names() {
    std::vector<std::string> names;
    for (const auto& [name, builder] : Scenes().builders) {
        names.push_back(name);
    }
    // The map has no defined order, so sorting gives callers a stable list.
    std::sort(names.begin(), names.end());
    return names;
}

// Only notes the request; the switch happens near the end of the Tick. A later call in the same
// frame replaces an earlier one. An unknown name returns false, while a known one without an
// engine throws.
bool SceneManager::LoadScene(std::string_view name) {
    if (!Has(name)) {
        Log::Error("Scene not found: " + std::string(name));
        return false;
    }
    Engine::Impl* impl = RequireImpl("SceneManager::LoadScene");
    impl->pendingScene = std::string(name);
    impl->hasPendingScene = true;
    return true;
}

// Switches before returning, so pointers to objects of the old scene that are not persistent are
// dead afterwards. LoadScene is the variant that lets the running frame finish first.
bool SceneManager::LoadSceneNow(std::string_view name) {
    if (!Has(name)) {
        Log::Error("Scene not found: " + std::string(name));
        return false;
    }
    RequireImpl("SceneManager::LoadSceneNow");
    Detail::LoadSceneImmediately(std::string(name));
    return true;
}

const std::string& SceneManager::ActiveScene() {
    return Scenes().active;
}

void SceneManager::ClearRegistry() {
    Scenes().builders.clear();
    Scenes().active.clear();
}

void Prefabs::Register(std::string name, PrefabBuilder builder) {
    PrefabTable()[std::move(name)] = std::move(builder);
}

bool Prefabs::Has(std::string_view name) {
    return PrefabTable().count(std::string(name)) > 0;
}

Object* Prefabs::Instantiate(std::string_view name, Object* parent) {
    auto it = PrefabTable().find(std::string(name));
    if (it == PrefabTable().end()) {
        Log::Error("Prefab not found: " + std::string(name));
        return nullptr;
    }
    // A copy, because the builder may register prefabs itself and so replace the entry it is
    // running from.
    PrefabBuilder builder = it->second;
    return Instantiate(builder, std::string(name), parent);
}

// The object is created and linked to its parent before the builder runs, so components added
// there see their place in the tree from Awake on. An empty builder leaves a bare object.
Object* Prefabs::Instantiate(const PrefabBuilder& builder, std::string objectName, Object* parent) {
    Object* object = Object::Create(std::move(objectName), parent);
    if (builder) {
        builder(*object);
    }
    return object;
}

void Prefabs::ClearRegistry() {
    PrefabTable().clear();
}

// ---- Time, input, screen ----------------------------------------------------------------

float Time::DeltaTime() {
    return gClock.delta;
}
float Time::UnscaledDeltaTime() {
    return gClock.unscaledDelta;
}
double Time::Now() {
    return gClock.now;
}
double Time::RealtimeSinceStartup() {
    return gClock.realtime;
}
float Time::TimeScale() {
    return gClock.scale;
}
// Negative values become 0, which pauses game time. The delta of the current frame is already
// computed, so a change shows from the next Tick on.
void Time::SetTimeScale(float scale) {
    gClock.scale = std::max(0.0f, scale);
}
int64_t Time::FrameCount() {
    return gClock.frame;
}

namespace {
// Keeps the index within the three-button arrays: -1 becomes 0 and 7 becomes 2. The queue
// functions use it too, so ApplyQueuedInput can index with the stored button directly.
int ClampButton(int button) {
    return std::clamp(button, 0, 2);
}
}  // namespace

// True only in the frame whose input pass applied the press, which may be later than the frame in
// which it was queued.
bool Input::GetMouseButtonDown(int button) {
    return gInput.down[ClampButton(button)];
}
bool Input::GetMouseButtonUp(int button) {
    return gInput.up[ClampButton(button)];
}
bool Input::GetMouseButton(int button) {
    return gInput.held[ClampButton(button)];
}
Vec2 Input::MousePosition() {
    return gInput.position;
}
const std::string& Input::InputString() {
    return gInput.text;
}
float Input::MouseScrollDelta() {
    return gInput.scroll;
}
bool Input::GetKeyDown(Key key) {
    return std::find(gInput.keys.begin(), gInput.keys.end(), key) != gInput.keys.end();
}

// Only appends; the state changes when Tick applies the queue. The key is a filler here, as it is
// read for key presses alone.
void Input::QueuePointerDown(Vec2 position, int button) {
    gInput.queue.push_back({InputState::Event::Down, position, ClampButton(button), {}, Key::Return});
}
void Input::QueuePointerUp(Vec2 position, int button) {
    gInput.queue.push_back({InputState::Event::Up, position, ClampButton(button), {}, Key::Return});
}
void Input::QueuePointerMove(Vec2 position) {
    gInput.queue.push_back({InputState::Event::Move, position, 0, {}, Key::Return});
}
void Input::QueueText(const std::string& text) {
    // The position is a filler as well; applying text, key or scroll events does not move the
    // pointer.
    gInput.queue.push_back({InputState::Event::Text, gInput.position, 0, text, Key::Return});
}
void Input::QueueKey(Key key) {
    gInput.queue.push_back({InputState::Event::KeyPress, gInput.position, 0, {}, key});
}
void Input::QueueScroll(float steps) {
    gInput.queue.push_back({InputState::Event::Scroll, gInput.position, 0, {}, Key::Return, steps});
}

int Screen::Width() {
    return gScreen.width;
}
int Screen::Height() {
    return gScreen.height;
}
Rect Screen::SafeArea() {
    return gScreen.safeArea;
}
// Sizes below 1 become 1. The safe area is reset to the full screen, so SetSafeArea has to be
// called after this, not before.
void Screen::SetSize(int width, int height) {
    gScreen.width = std::max(1, width);
    gScreen.height = std::max(1, height);
    gScreen.safeArea = Rect{0, 0, static_cast<float>(gScreen.width), static_cast<float>(gScreen.height)};
}
void Screen::SetSafeArea(Rect area) {
    gScreen.safeArea = area;
}
float Screen::PixelDensity() {
    return gScreen.pixelDensity;
}
void Screen::SetPixelDensity(float pixelsPerPoint) {
    // Densities below 1 are raised to 1, which also rules out zero for code that divides by the
    // value.
    gScreen.pixelDensity = std::max(1.0f, pixelsPerPoint);
}

}  // namespace Lumo
