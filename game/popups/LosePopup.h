#pragma once

#include "popups/LevelResultPopup.h"

namespace Fondant::Game::Popups {

// The level is lost: score and goals, what was missing and by how much, and a replay.
class LosePopup : public LevelResultPopup {
public:
    static constexpr const char* Name = "Popups/LosePopup";

    // One row per unfinished goal ("Red candies: 8 more", beside its picture), under "Still to
    // do:", in place of the goal list.
    void SetMissing(const std::vector<GoalRow>& rows);
    const std::vector<std::string>& MissingLines() const { return missing; }

    static void Build(Lumo::Object& object);

private:
    static constexpr float HeadingHeight = 60;
    std::vector<std::string> missing;
};

}  // namespace Fondant::Game::Popups
