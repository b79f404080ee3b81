/*
 * Hands out copies from a stack and takes them back, making another when the stack is empty. The
 * PooledObject mark on a copy holds `waiting`, which changes together with the `out` count; that
 * pairing keeps a copy from being stacked or counted twice. Restock puts the stack back in
 * creation order.
 */
#include "core/ObjectPool.h"

#include <algorithm>

#include "core/PooledObject.h"
#include "engine/Object.h"
#include "engine/Tween.h"

namespace Fondant::Core {

namespace {
int64_t totalMisses = 0;
}

int64_t ObjectPool::TotalMisses() {
    return totalMisses;
}

Lumo::Object* ObjectPool::MakeCopy() {
    Lumo::Object* copy = Lumo::Object::Create(templateName, Owner());
    if (prefab) {
        prefab(*copy);
    }
    auto* mark = copy->AddComponent<PooledObject>();
    mark->pool = this;
    mark->waiting = true;  // until handed out
    copies.push_back(copy);
    return copy;
}

void ObjectPool::Initialize() {
    // Counts copies made, not copies stacked: with 3 made and a size of 5 it adds 2, even if some
    // are out. A negative size counts as 0, as the cast would make it huge.
    while (copies.size() < static_cast<size_t>(std::max(initialSize, 0))) {
        Lumo::Object* copy = MakeCopy();
        copy->SetActive(false);
        instances.push_back(copy);
    }
}

Lumo::Object* ObjectPool::GetObject() {
    stirred = true;
    Lumo::Object* object = nullptr;
    while (!instances.empty() && !object) {
        object = instances.back();
        instances.pop_back();
        // A copy destroyed while it waited is dropped and the next one tried.
        if (object->IsDestroyed()) {
            object = nullptr;
        }
    }
    if (!object) {
        object = MakeCopy();
        ++misses;
        ++totalMisses;
    }
    if (auto* mark = object->GetComponent<PooledObject>(); mark && mark->pool == this) {
        mark->waiting = false;
        ++out;
    }
    object->SetActive(true);
    return object;
}

void ObjectPool::ReturnObject(Lumo::Object* object) {
    if (!object) {
        return;
    }
    stirred = true;
    // A tween still running on a returned copy would move it (and run its callback) after it
    // has been handed out again.
    Lumo::Tween::CancelFor(object);
    object->SetActive(false);
    if (object->Parent() != Owner()) {
        object->SetParent(Owner());
    }
    if (auto* mark = object->GetComponent<PooledObject>(); mark && mark->pool == this) {
        // A second return ends here; `out` is unsigned and would wrap below zero.
        if (!mark->waiting) {
            mark->waiting = true;
            --out;
            instances.push_back(object);
        }
    } else if (std::find(instances.begin(), instances.end(), object) == instances.end()) {
        // Without this pool's mark there is no `waiting` to ask, so the stack itself is searched.
        instances.push_back(object);
    }
}

void ObjectPool::Reset() {
    if (out == 0) {
        return;
    }
    for (Lumo::Object* copy : copies) {
        if (copy->ActiveSelf() && !copy->IsDestroyed()) {
            ReturnObject(copy);
        }
    }
}

void ObjectPool::Restock() {
    if (!stirred) {
        return;
    }
    Reset();
    // Returns stack copies in the order they come back: 0, 1, 2 can become 0, 2, 1. Rebuilding
    // from `copies` gives 0, 1, 2 again.
    instances.clear();
    for (Lumo::Object* copy : copies) {
        if (!copy->IsDestroyed()) {
            instances.push_back(copy);
        }
    }
    // Set outright, because a copy destroyed while out is never returned and would stay counted.
    out = 0;
    stirred = false;
}

}  // namespace Fondant::Core
