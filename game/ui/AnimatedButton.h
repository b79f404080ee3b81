#pragma once

#include "engine/Routine.h"
#include "engine/ui/Button.h"

namespace Lumo {
class Object;
}

namespace Fondant::Game::UI {

// The kit's button with a press window: a press sets `blockInput`, squeezes the button a
// little and clears both 0.5 seconds later (real time). Presses inside the window are
// ignored, so a double tap buys once and a row is never rebuilt under a press being handled.
class AnimatedButton : public Lumo::UI::Button {
public:
    static constexpr float PressWindowSeconds = 0.5f;
    static constexpr float PressedScale = 0.92f;

    bool blockInput = false;

    void OnPointerClick() override;

    // An image with this button and a centred white label ("Text") filling it.
    static AnimatedButton* Create(const std::string& name, Lumo::Object* parent, const std::string& label,
                                  const std::string& sprite);

protected:
    void OnDisable() override;

private:
    Lumo::Routine ReleaseLater();
    void Release();
    Lumo::RoutineHandle release;
};

}  // namespace Fondant::Game::UI
