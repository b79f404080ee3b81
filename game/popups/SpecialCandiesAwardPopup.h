#pragma once

#include "engine/Routine.h"
#include "popups/Popup.h"

namespace Fondant::Game::Popups {

// Announces that the moves left become special candies; closes itself.
class SpecialCandiesAwardPopup : public Popup {
public:
    static constexpr const char* Name = "Popups/SpecialCandiesAwardPopup";
    static constexpr float ShownSeconds = 1.5f;

    static void Build(Lumo::Object& object);

protected:
    void Start() override;

private:
    Lumo::Routine CloseLater();
};

}  // namespace Fondant::Game::Popups
