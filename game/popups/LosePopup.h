#pragma once

#include "popups/LevelResultPopup.h"

namespace Fondant::Game::Popups {

// The level is lost: score and goals, and a replay.
class LosePopup : public LevelResultPopup {
public:
    static constexpr const char* Name = "Popups/LosePopup";

    static void Build(Lumo::Object& object);
};

}  // namespace Fondant::Game::Popups
