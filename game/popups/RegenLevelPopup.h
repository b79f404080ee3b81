#pragma once

#include <string>

#include "engine/Routine.h"
#include "popups/Popup.h"

namespace Fondant::Game::Popups {

// Tells the player the stuck board is being dealt again; closes itself.
class RegenLevelPopup : public Popup {
public:
    static constexpr const char* Name = "Popups/RegenLevelPopup";
    static constexpr float DotSeconds = 0.4f;
    static constexpr float ShownSeconds = 3.0f;

    // The text shown after `step` changes ("Regenerating level." and two, three dots in turn).
    static std::string TextAt(int step);
    std::string Shown() const;

    static void Build(Lumo::Object& object);

protected:
    void Start() override;

private:
    Lumo::Routine Animate();
    Lumo::Routine CloseLater();
};

}  // namespace Fondant::Game::Popups
