#include <algorithm>
#include <deque>
#include <string>
#include <unordered_map>

#include "Camera.h"
#include "Engine_local.h"
#include "Physics2D.h"
#include "SpriteRenderer.h"
#include "Time.h"

namespace Lumo {

// ---- Camera -----------------------------------------------------------------------------

Rect Camera::PixelRect() const {
    const float w = static_cast<float>(Screen::Width());
    const float h = static_cast<float>(Screen::Height());
    return Rect{viewportRect.x * w, viewportRect.y * h, viewportRect.width * w, viewportRect.height * h};
}

float Camera::UnitsPerPixel() const {
    const Rect r = PixelRect();
    return r.height > 0 ? 2 * orthographicSize / r.height : 0;
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    const Rect r = PixelRect();
    const float u = UnitsPerPixel();
    const Vec3 p = GetObject()->Position();
    return {p.x + (screen.x - r.Center().x) * u, p.y + (screen.y - r.Center().y) * u, p.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    const Rect r = PixelRect();
    const float u = UnitsPerPixel();
    const Vec3 p = GetObject()->Position();
    if (u <= 0) {
        return {r.Center().x, r.Center().y, 0};
    }
    return {r.Center().x + (world.x - p.x) / u, r.Center().y + (world.y - p.y) / u, world.z - p.z};
}

// Cameras keep a list of their own, in the order they were made: the board asks for the main
// one with every pointer event, and a walk of every object would pass thousands of pooled ones.
void Camera::Awake() {
    if (Engine::Impl* impl = Detail::Impl()) {
        impl->cameras.push_back(this);
    }
}

void Camera::OnDestroy() {
    if (Engine::Impl* impl = Detail::Impl()) {
        std::erase(impl->cameras, this);
    }
}

Camera* Camera::Main() {
    Engine::Impl* impl = Detail::Impl();
    if (!impl) {
        return nullptr;
    }
    Camera* first = nullptr;
    for (Camera* camera : impl->cameras) {
        const Object* object = camera->GetObject();
        if (object->IsDestroyed() || !camera->IsActiveAndEnabled()) {
            continue;
        }
        if (object->CompareTag("MainCamera")) {
            return camera;
        }
        if (!first) {
            first = camera;
        }
    }
    return first;
}

// ---- Physics ----------------------------------------------------------------------------

Rect BoxCollider2D::WorldBounds() const {
    const Vec3 p = GetObject()->Position();
    const Vec3 s = GetObject()->LossyScale();
    const float w = size.x * std::abs(s.x), h = size.y * std::abs(s.y);
    return Rect{p.x + offset.x * s.x - w / 2, p.y + offset.y * s.y - h / 2, w, h};
}

void BoxCollider2D::OnEnable() {
    if (Engine::Impl* impl = Detail::Impl()) {
        // Kept in creation order, so the newest of two overlapping colliders is found first.
        const uint64_t order = Detail::ComponentOrder(this);
        auto at = std::upper_bound(
            impl->colliders.begin(), impl->colliders.end(), order,
            [](uint64_t value, const BoxCollider2D* other) { return value < Detail::ComponentOrder(other); });
        impl->colliders.insert(at, this);
    }
}

void BoxCollider2D::OnDisable() {
    if (Engine::Impl* impl = Detail::Impl()) {
        // The list is in creation order: found by halving, not by a walk past every tile.
        const uint64_t order = Detail::ComponentOrder(this);
        auto at = std::lower_bound(
            impl->colliders.begin(), impl->colliders.end(), order,
            [](const BoxCollider2D* other, uint64_t value) { return Detail::ComponentOrder(other) < value; });
        if (at != impl->colliders.end() && *at == this) {
            impl->colliders.erase(at);
        } else {
            std::erase(impl->colliders, this);
        }
    }
}

BoxCollider2D* Physics2D::OverlapPoint(Vec2 worldPoint) {
    Engine::Impl* impl = Detail::Impl();
    if (!impl) {
        return nullptr;
    }
    for (auto it = impl->colliders.rbegin(); it != impl->colliders.rend(); ++it) {
        BoxCollider2D* collider = *it;
        if (!collider->IsActiveAndEnabled() || collider->GetObject()->IsDestroyed()) {
            continue;
        }
        if (collider->WorldBounds().Contains(worldPoint)) {
            return collider;
        }
    }
    return nullptr;
}

// ---- Sprites, animators, particles ------------------------------------------------------

Rect SpriteRenderer::Bounds() const {
    const Vec3 p = GetObject()->Position();
    const Vec3 s = GetObject()->LossyScale();
    const float w = size.x * std::abs(s.x), h = size.y * std::abs(s.y);
    return Rect{p.x - w / 2, p.y - h / 2, w, h};
}

namespace {
constexpr size_t MaxTriggerHistory = 64;

// Trigger names are few and fixed, so each animator's history keeps small numbers for them: a
// pool of a thousand tiles holds kilobytes of history, not megabytes of strings.
struct TriggerNames {
    std::deque<std::string> names;  // a deque: references to its strings stay valid
    std::unordered_map<std::string, uint16_t> ids;
};
TriggerNames& Triggers() {
    static TriggerNames table;
    return table;
}
uint16_t TriggerId(const std::string& name) {
    TriggerNames& t = Triggers();
    if (auto it = t.ids.find(name); it != t.ids.end()) {
        return it->second;
    }
    const auto id = static_cast<uint16_t>(t.names.size());
    t.names.push_back(name);
    t.ids.emplace(name, id);
    return id;
}
constexpr uint16_t NoTrigger = UINT16_MAX;
const std::string NoTriggerName;
}  // namespace

const std::string& Animator::LastTrigger() const {
    return lastTrigger == NoTrigger ? NoTriggerName : Triggers().names[lastTrigger];
}

void Animator::SetTrigger(const std::string& trigger) {
    lastTrigger = TriggerId(trigger);
    lastTriggerTime = Time::Now();
    history.push_back(lastTrigger);
    if (history.size() >= 2 * MaxTriggerHistory) {  // trimmed in halves: amortised constant time
        history.erase(history.begin(), history.begin() + MaxTriggerHistory);
    }
}

void Animator::ResetTrigger(const std::string& trigger) {
    if (LastTrigger() == trigger) {
        lastTrigger = NoTrigger;
    }
}

int Animator::Count(const std::string& trigger) const {
    const auto it = Triggers().ids.find(trigger);
    if (it == Triggers().ids.end()) {
        return 0;
    }
    return static_cast<int>(std::count(history.begin(), history.end(), it->second));
}

std::vector<std::string> Animator::History() const {
    std::vector<std::string> out;
    out.reserve(history.size());
    for (uint16_t id : history) {
        out.push_back(Triggers().names[id]);
    }
    return out;
}

void Animator::ClearHistory() {
    history.clear();
    lastTrigger = NoTrigger;
}

// A deactivated animator returns to its idle state, as a pooled object must.
void Animator::OnDisable() {
    lastTrigger = NoTrigger;
}

void ParticleSystem::Play() {
    ++playCount;
    startTime = Time::Now();
    stopped = false;
}

void ParticleSystem::Stop() {
    stopped = true;
}

bool ParticleSystem::IsPlaying() const {
    return !stopped && startTime >= 0 && Time::Now() - startTime < duration;
}

}  // namespace Lumo
