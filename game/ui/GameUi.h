#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/Enumerations.h"
#include "engine/Component.h"

namespace Lumo {
class Object;
namespace UI {
class Image;
class Text;
class RectTransform;
}  // namespace UI
}  // namespace Lumo

namespace Fondant::Game::Common {
class Goal;
class GameState;
}  // namespace Fondant::Game::Common

namespace Fondant::Game::UI {

// The HUD of a level: the limit (moves or time), the score, the goals with their ticks and the
// star progress bar. Virtual where the board calls, so the board library needs no link to it.
class GameUi : public Lumo::Component {
public:
    Lumo::UI::Text* limitTitleText = nullptr;
    Lumo::UI::Text* limitText = nullptr;
    Lumo::UI::Text* scoreText = nullptr;
    Lumo::UI::RectTransform* progressBarBack = nullptr;
    Lumo::UI::Image* progressBarFill = nullptr;
    std::vector<Lumo::UI::Image*> starImages;  // three, in threshold order
    Lumo::Object* goalGroup = nullptr;         // holds one row per goal
    // The player's coins, since boosters cost coins: the "Coins" text the scene keeps up to date.
    Lumo::Object* coinsCounter = nullptr;
    Lumo::UI::Image* coinsIcon = nullptr;
    Lumo::UI::Text* coinsText = nullptr;

    // One shown goal: the goal it shows (owned by the level) and its row.
    struct GoalEntry {
        Common::Goal* goal = nullptr;
        Lumo::Object* row = nullptr;
        Lumo::UI::Image* picture = nullptr;  // what the goal asks for
        Lumo::UI::Text* label = nullptr;     // how far it is: "12/30"
        Lumo::UI::Image* tick = nullptr;
        bool completed = false;
    };
    std::vector<GoalEntry> goalEntries;

    virtual void SetLimitType(Common::LimitType type);
    virtual void SetLimit(int limit);
    virtual void SetLimit(const std::string& text);
    virtual void SetScore(int score);
    virtual void InitializeProgressBar(int score1, int score2, int score3);
    virtual void SetProgressBar(int score);
    // `scale` shrinks the rows when there are many goals.
    virtual void SetGoals(const std::vector<std::unique_ptr<Common::Goal>>& goals, bool scale);
    virtual void UpdateGoals(const Common::GameState& state);

    // What the HUD shows, for tests and the bot.
    int ShownScore() const { return shownScore; }
    float ProgressFraction() const { return progress; }
    int StarsLit() const;

    // The header's design size; the HUD layout scales it to fit.
    static constexpr float Width = 1080;
    static constexpr float Height = 420;

    // Builds the HUD's controls under `parent` (a block anchored to its top centre) and
    // returns the component.
    static GameUi* Build(Lumo::Object* parent);
    // What a goal's row shows: its count so far against its target ("12/30"), or "Clear all"
    // for a goal without a count.
    static std::string ProgressText(const Common::Goal& goal, const Common::GameState& state);
    // What an unfinished goal still lacks, in the player's words ("Red candies: 8 more");
    // empty once the goal is complete.
    static std::string MissingText(const Common::Goal& goal, const Common::GameState& state);
    static const char* PictureOf(const Common::Goal& goal);
    // What a goal asked for and how far it came, as the win shows it: "Red candies: 30/30".
    static std::string ResultText(const Common::Goal& goal, const Common::GameState& state);
    // A goal in the player's words ("Collect 12 red candies", "Clear 8 double syrup"): never a
    // name from the level files.
    static std::string Describe(const Common::Goal& goal);

private:
    int thresholds[3] = {0, 0, 0};
    int shownScore = 0;
    float progress = 0;
};

}  // namespace Fondant::Game::UI
