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
enum class Novelty;
}

namespace Fondant::Game::Popups {

// Lists the level's goals before play, each with its picture and in the player's words, then
// what the level brings that the player has not met yet; a tap anywhere closes it (and so
// starts the game).
class LevelGoalsPopup : public Popup {
public:
    static constexpr const char* Name = "Popups/LevelGoalsPopup";
    static constexpr float RowHeight = 110;
    static constexpr float PanelWidth = 860;
    static constexpr float PanelHeight = 760;
    // Room for three lines of the smallest text a short landscape window draws; the panel
    // widens a little for the news' longer lines.
    static constexpr float NewsRowHeight = 184;
    static constexpr float NewsPanelWidth = 960;

    void SetGoals(int levelNumber, const std::vector<std::unique_ptr<Common::Goal>>& goals,
                  const std::vector<Common::Novelty>& news = {});
    const std::vector<std::string>& GoalTexts() const { return goalTexts; }
    const std::vector<std::string>& NewsTexts() const { return newsTexts; }

    // A new thing in the player's words, and its picture.
    static std::string Describe(Common::Novelty novelty);
    static const char* PictureOf(Common::Novelty novelty);

    // The prefab builder registered under Name.
    static void Build(Lumo::Object& object);

private:
    void ShowNews(Lumo::Object* panel, const std::vector<Common::Novelty>& news);
    static void PlaceTitleAndHint(Lumo::Object* panel, float growth);
    // From the panel's top and bottom edges, on a panel of its first height.
    static constexpr float TitleY = 98;
    static constexpr float HintY = 70;

    std::vector<std::string> goalTexts;
    std::vector<std::string> newsTexts;
};

}  // namespace Fondant::Game::Popups
