#pragma once

#include <cstdint>
#include <string>

#include "common/Enumerations.h"

namespace Lumo {
class Object;
namespace UI {
class Image;
class Text;
}  // namespace UI
}  // namespace Lumo

namespace Fondant::Game::UI {

// The dim panel and the instruction shown while a booster is being placed. Each carries a
// canvas group, which both fades and decides whether the panel takes touches.
class BoosterOverlay {
public:
    static constexpr float FadeInSeconds = 0.4f;
    static constexpr float FadeOutSeconds = 0.2f;

    struct Parts {
        Lumo::UI::Image* panel = nullptr;
        Lumo::UI::Text* text = nullptr;
    };
    // Built hidden (opacity 0, letting touches through) under `canvas`, over the HUD.
    static Parts Build(Lumo::Object* canvas);

    static std::string Instruction(Common::BoosterType type);
    // Opacity of a panel or text through its canvas group.
    static void SetOpacity(Lumo::UI::Image* panel, Lumo::UI::Text* text, float alpha);
    static void SetTakesTouches(Lumo::UI::Image* panel, bool takes);
    static float Opacity(const Lumo::Object* object);
};

}  // namespace Fondant::Game::UI
