/*
 * Plays one timed effect: Play stores the path, draws its first frame and starts a linear tween,
 * whose steps go through Apply and whose end hands the object to PooledObject::Release. Play and
 * OnDisable both raise `generation`, and the tween's callbacks act only while it still equals the
 * number they captured.
 */
#include "core/FxMotion.h"

#include "core/PooledObject.h"
#include "engine/Object.h"
#include "engine/SpriteRenderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace Fondant::Core {

void FxMotion::Play(const Path& next) {
    path = next;
    playing = true;
    const uint64_t mine = ++generation;
    Lumo::Object* object = GetObject();
    if (graphics.empty()) {
        graphics = object->GetComponentsInChildren<Lumo::UI::Graphic>(true);
    }
    // Read before Apply writes over them, so the colours must be set before Play.
    baseAlpha.resize(graphics.size());
    for (size_t i = 0; i < graphics.size(); ++i) {
        baseAlpha[i] = graphics[i]->color.a;
    }
    // Takes up the start pose now, so the last run's pose does not stay until the tween's first
    // step.
    Apply(0);
    if (path.delay > 0) {
        // Hidden until its turn.
        if (auto* sprite = object->GetComponent<Lumo::SpriteRenderer>()) {
            sprite->color.a = 0;
        }
        for (Lumo::UI::Graphic* graphic : graphics) {
            graphic->color.a = 0;
        }
    }
    Lumo::Tween::Value(
        0, 1, path.seconds,
        [this, mine](float k) {
            if (mine == generation) {
                Apply(k);
            }
        },
        Lumo::Ease::Linear, object)
        .SetDelay(path.delay)
        .OnComplete([this, mine, object] {
            if (mine == generation && playing) {
                playing = false;
                PooledObject::Release(object);
            }
        });
}

void FxMotion::OnDisable() {
    // A copy handed back early (a replay) must not be released again by its old tween.
    ++generation;
    playing = false;
}

void FxMotion::Apply(float k) {
    const float e = Lumo::Evaluate(path.ease, k);
    const Lumo::Vec3 at = Lumo::Vec3::Lerp(path.from, path.to, e);
    const Lumo::Vec2 size{path.sizeFrom.x + (path.sizeTo.x - path.sizeFrom.x) * e,
                          path.sizeFrom.y + (path.sizeTo.y - path.sizeFrom.y) * e};
    // Fades by the square of plain time, not by the eased value: from 1 to 0, half-way gives 1 -
    // 0.25 = 0.75.
    const float alpha = path.alphaFrom + (path.alphaTo - path.alphaFrom) * k * k;
    Lumo::Object* object = GetObject();
    if (auto* rect = object->GetComponent<Lumo::UI::RectTransform>()) {
        // With a RectTransform the size acts as a scale, and the path's z and rotation go unused.
        rect->anchoredPosition = {at.x, at.y};
        object->SetLocalScale({size.x, size.y, 1});
    } else {
        object->SetPosition(at);
        object->SetLocalRotation(path.rotation);
    }
    if (auto* sprite = object->GetComponent<Lumo::SpriteRenderer>()) {
        sprite->size = size;
        sprite->color.a = alpha;
    }
    for (size_t i = 0; i < graphics.size() && i < baseAlpha.size(); ++i) {
        graphics[i]->color.a = baseAlpha[i] * alpha;
    }
}

}  // namespace Fondant::Core
