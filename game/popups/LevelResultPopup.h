#pragma once

#include <string>
#include <vector>

#include "popups/Popup.h"

namespace Lumo {
class Object;
namespace UI {
class Text;
}
}  // namespace Lumo

namespace Fondant::Game::Popups {

// What the win and lose screens both show: the level, the score and the goals as the HUD
// had them, with a replay button.
class LevelResultPopup : public Popup {
public:
    void SetLevel(int levelNumber);
    void SetScore(int score);
    // Copies the goal rows of the HUD's goal group.
    void SetGoals(Lumo::Object* goalGroup);

    int Level() const { return level; }
    int Score() const { return score; }
    const std::vector<std::string>& GoalLines() const { return goalLines; }

    // Closes the popup and plays the level again.
    void Replay();

protected:
    // The shared part of the look; `title` heads the panel.
    static Lumo::Object* BuildFrame(Lumo::Object& object, const std::string& title);
    Lumo::UI::Text* ScoreLine() const;
    Lumo::UI::Text* GoalsLine() const;

private:
    int level = 0;
    int score = 0;
    std::vector<std::string> goalLines;
};

}  // namespace Fondant::Game::Popups
