#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "Math.h"

namespace Lumo {

class Component;
class Engine;

// Shared with every Weak<T> that points at an object or one of its components.
struct Lifetime {
    bool alive = true;
};

// A scene object: name, tag, active flag, transform, hierarchy and components.
// The engine owns every object; code holds raw pointers for a call and Weak<T> across frames.
class Object {
public:
    static Object* Create(std::string name = "Object", Object* parent = nullptr);
    // Marks the object and its children; they go at the end of the frame (OnDestroy runs then).
    static void Destroy(Object* object);
    // Keeps a root object (and its children) alive across scene loads.
    static void DontDestroyOnLoad(Object* object);
    template <class T>
    static T* FindObjectOfType(bool includeInactive = false);
    template <class T>
    static std::vector<T*> FindObjectsOfType(bool includeInactive = false);
    static Object* Find(std::string_view name);  // first active object with that name

    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    ~Object();

    const std::string& Name() const { return name; }
    void SetName(std::string value) { name = std::move(value); }
    const std::string& Tag() const { return tag; }
    void SetTag(std::string value) { tag = std::move(value); }
    bool CompareTag(std::string_view value) const { return tag == value; }

    bool ActiveSelf() const { return activeSelf; }
    bool ActiveInHierarchy() const { return activeInHierarchy; }
    void SetActive(bool active);
    bool IsDestroyed() const { return pendingDestroy; }
    bool IsPersistent() const;

    Object* Parent() const { return parent; }
    void SetParent(Object* newParent, bool worldPositionStays = false);
    const std::vector<Object*>& Children() const { return children; }
    Object* FindChild(std::string_view childName) const;  // direct children only

    // Transform. Rotation is about the z axis, in degrees.
    Vec3 LocalPosition() const { return localPosition; }
    void SetLocalPosition(Vec3 value) {
        localPosition = value;
        ForgetPositions();
    }
    Vec3 Position() const;
    void SetPosition(Vec3 world);
    Vec3 LocalScale() const { return localScale; }
    void SetLocalScale(Vec3 value) {
        localScale = value;
        ForgetPositions();
    }
    Vec3 LossyScale() const;
    float LocalRotation() const { return localRotation; }
    void SetLocalRotation(float degrees) {
        localRotation = degrees;
        ForgetPositions();
    }
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;

    template <class T, class... Args>
    T* AddComponent(Args&&... args);
    template <class T>
    T* GetComponent() const;
    // Calls `action` with every component of type T on this object, in order.
    template <class T, class Action>
    void ForEachComponent(Action action) const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    // Calls `action` with each of those components, in the same order, without making the list.
    // The action must leave the hierarchy and its activity as they are.
    template <class T, class Action>
    void ForEachComponentInChildren(Action&& action, bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return components; }

    const std::shared_ptr<Lifetime>& Life() const { return life; }
    uint64_t Serial() const { return serial; }

private:
    friend class Engine;
    explicit Object(std::string name);
    void AttachComponent(Component* component);
    void RefreshActivity();
    // The world position is kept once worked out, until this object's or an ancestor's
    // transform changes: the board asks it of every tile under the pointer, and tweens of
    // the tiles' starting points. The kept value is the one the walk up the parents gives.
    void ForgetPositions() {
        if (positionKnown || descendantPositionsKnown) {
            ForgetSubtreePositions();
        }
    }
    void ForgetSubtreePositions();
    void CollectInChildren(std::vector<Object*>& out, bool includeInactive) const;

    // GetComponent answers by type, found or not; a component added later clears it. Components
    // leave only with their object, so nothing else can make an entry stale.
    struct LookupEntry {
        const std::type_info* type;
        void* found;  // the first component of the type
        bool more;    // the object holds a second one
    };
    template <class T>
    const LookupEntry& Lookup() const;
    mutable std::vector<LookupEntry> lookupCache;

    std::string name;
    std::string tag = "Untagged";
    bool activeSelf = true;
    bool activeInHierarchy = true;  // kept up to date by SetActive and SetParent: read every frame
    bool pendingDestroy = false;
    bool persistent = false;
    uint64_t serial = 0;
    Object* parent = nullptr;
    std::vector<Object*> children;
    Vec3 localPosition;
    Vec3 localScale = Vec3::One();
    float localRotation = 0;
    mutable Vec3 knownPosition;
    mutable bool positionKnown = false;
    // Some object below has its position kept: set on the way up from it, so a change walks
    // down only where something is to be forgotten.
    mutable bool descendantPositionsKnown = false;
    std::vector<std::unique_ptr<Component>> components;
    std::shared_ptr<Lifetime> life = std::make_shared<Lifetime>();
};

// A reference that may outlive its target: answers null once the object is destroyed.
template <class T>
class Weak {
public:
    Weak() = default;
    Weak(std::nullptr_t) {}
    Weak(T* target) : ptr(target) {
        if (target) {
            life = LifeOf(target);
        }
    }
    T* Get() const { return (life && life->alive) ? ptr : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Weak& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }
    void Reset() {
        ptr = nullptr;
        life.reset();
    }

private:
    static std::shared_ptr<Lifetime> LifeOf(T* target);
    T* ptr = nullptr;
    std::shared_ptr<Lifetime> life;
};

}  // namespace Lumo

#include "Component.h"

namespace Lumo {

template <class T>
std::shared_ptr<Lifetime> Weak<T>::LifeOf(T* target) {
    if constexpr (std::is_base_of_v<Object, T>) {
        return target->Life();
    } else {
        return target->GetObject()->Life();
    }
}

template <class T, class... Args>
T* Object::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component");
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = component.get();
    components.push_back(std::move(component));
    lookupCache.clear();
    AttachComponent(raw);
    return raw;
}

template <class T>
const Object::LookupEntry& Object::Lookup() const {
    const std::type_info* type = &typeid(T);
    for (const LookupEntry& entry : lookupCache) {
        if (entry.type == type) {
            return entry;
        }
    }
    T* first = nullptr;
    bool more = false;
    for (const auto& component : components) {
        if (auto* found = dynamic_cast<T*>(component.get())) {
            if (first) {
                more = true;
                break;
            }
            first = found;
        }
    }
    lookupCache.push_back({type, first, more});
    return lookupCache.back();
}

template <class T>
T* Object::GetComponent() const {
    return static_cast<T*>(Lookup<T>().found);
}

template <class T, class Action>
void Object::ForEachComponent(Action action) const {
    const LookupEntry entry = Lookup<T>();  // a copy: the action may look up more types
    if (!entry.more) {
        if (entry.found) {
            action(static_cast<T*>(entry.found));
        }
        return;
    }
    for (const auto& component : components) {
        if (auto* found = dynamic_cast<T*>(component.get())) {
            action(found);
        }
    }
}

template <class T>
T* Object::GetComponentInChildren(bool includeInactive) const {
    std::vector<Object*> all;
    CollectInChildren(all, includeInactive);
    for (Object* object : all) {
        if (T* found = object->GetComponent<T>()) {
            return found;
        }
    }
    return nullptr;
}

template <class T>
std::vector<T*> Object::GetComponentsInChildren(bool includeInactive) const {
    std::vector<Object*> all;
    CollectInChildren(all, includeInactive);
    std::vector<T*> out;
    for (Object* object : all) {
        object->ForEachComponent<T>([&out](T* found) { out.push_back(found); });
    }
    return out;
}

template <class T, class Action>
void Object::ForEachComponentInChildren(Action&& action, bool includeInactive) const {
    // The walk of CollectInChildren: this object, then each child that may be active, in order.
    if (!includeInactive && !ActiveInHierarchy()) {
        return;
    }
    ForEachComponent<T>([&action](T* found) { action(found); });
    for (const Object* child : children) {
        if (includeInactive || child->activeSelf) {
            child->ForEachComponentInChildren<T>(action, includeInactive);
        }
    }
}

template <class T>
T* Object::GetComponentInParent() const {
    for (const Object* object = this; object; object = object->parent) {
        if (T* found = object->GetComponent<T>()) {
            return found;
        }
    }
    return nullptr;
}

namespace Detail {
const std::vector<Object*>& AllObjects();
}

template <class T>
T* Object::FindObjectOfType(bool includeInactive) {
    for (Object* object : Detail::AllObjects()) {
        if (object->pendingDestroy || (!includeInactive && !object->ActiveInHierarchy())) {
            continue;
        }
        if (T* found = object->GetComponent<T>()) {
            return found;
        }
    }
    return nullptr;
}

template <class T>
std::vector<T*> Object::FindObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    for (Object* object : Detail::AllObjects()) {
        if (object->pendingDestroy || (!includeInactive && !object->ActiveInHierarchy())) {
            continue;
        }
        object->ForEachComponent<T>([&out](T* found) { out.push_back(found); });
    }
    return out;
}

}  // namespace Lumo
