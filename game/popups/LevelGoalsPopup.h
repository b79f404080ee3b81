#pragma once

#include <memory>
#include <string>
#include <vector>

#include "popups/Popup.h"

namespace Lumo {
class Object;
}

namespace Fondant::Game::Common {
class Goal;
}

namespace Fondant::Game::Popups {

// Lists the level's goals before play, each with its picture and in the player's words; a tap
// anywhere closes it (and so starts the game).
class LevelGoalsPopup : public Popup {
public:
    static constexpr const char* Name = "Popups/LevelGoalsPopup";
    static constexpr float RowHeight = 110;

    void SetGoals(int levelNumber, const std::vector<std::unique_ptr<Common::Goal>>& goals);
    const std::vector<std::string>& GoalTexts() const { return goalTexts; }

    // The prefab builder registered under Name.
    static void Build(Lumo::Object& object);

private:
    std::vector<std::string> goalTexts;
};

}  // namespace Fondant::Game::Popups
