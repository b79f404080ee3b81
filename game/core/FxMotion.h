#pragma once

#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Tween.h"

namespace Lumo::UI {
class Graphic;
}

namespace Fondant::Core {

// A pooled effect that moves, grows and fades over its lifetime, then hands itself back to its
// pool. A world effect moves its object and sizes its sprite; one on a canvas moves its
// anchored position and fades its texts and images. Fading comes late, so it reads first. Driven by a tween,
// so it wakes the frame loop while it plays; a copy taken again before its old tween ends ignores that tween.
class FxMotion : public Lumo::Component {
public:
    struct Path {
        Lumo::Vec3 from;
        Lumo::Vec3 to;
        Lumo::Vec2 sizeFrom{1, 1};  // sprite size (world) or local scale (canvas)
        Lumo::Vec2 sizeTo{1, 1};
        float alphaFrom = 1;
        float alphaTo = 0;
        float rotation = 0;  // degrees
        float seconds = 0.5f;
        float delay = 0;  // seconds before it shows
        Lumo::Ease ease = Lumo::Ease::OutQuad;
    };

    void Play(const Path& path);
    const Path& Current() const { return path; }
    bool Playing() const { return playing; }

protected:
    void OnDisable() override;

private:
    void Apply(float k);
    Path path;
    // The effect's texts and images (a shadow and its face), with the alpha each was given.
    std::vector<Lumo::UI::Graphic*> graphics;
    std::vector<float> baseAlpha;
    uint64_t generation = 0;
    bool playing = false;
};

}  // namespace Fondant::Core
