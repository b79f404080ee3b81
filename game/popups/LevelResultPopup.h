#pragma once

#include <string>
#include <vector>

#include "engine/Math.h"
#include "popups/Popup.h"

namespace Lumo {
class Object;
namespace UI {
class Text;
}
}  // namespace Lumo

namespace Fondant::Game::Popups {

// One goal as the end screens show it: its picture and a line in the player's words.
struct GoalRow {
    std::string picture;
    std::string text;
};

// What the win and lose screens both show: the level, the score and the goals, each with its
// picture, with a replay button.
class LevelResultPopup : public Popup {
public:
    void SetLevel(int levelNumber);
    void SetScore(int score);
    // One row per goal ("Red candies: 30/30"), each beside its picture.
    void SetGoals(const std::vector<GoalRow>& rows);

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
    // Lays the rows out from `top` (design units under the panel's top) within `height`,
    // centred as a block, in `colour`; returns their texts.
    std::vector<std::string> ShowRows(const std::vector<GoalRow>& rows, float top, float height,
                                      Lumo::Color colour);
    static constexpr float RowsTop = 540;
    static constexpr float RowsHeight = 230;
    static constexpr float RowPitch = 66;

private:
    int level = 0;
    int score = 0;
    std::vector<std::string> goalLines;
};

}  // namespace Fondant::Game::Popups
