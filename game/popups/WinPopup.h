#pragma once

#include "popups/LevelResultPopup.h"

namespace Fondant::Game::Popups {

// The level is won: stars, score, goals; replay, or go on to the next level when there is one.
class WinPopup : public LevelResultPopup {
public:
    static constexpr const char* Name = "Popups/WinPopup";

    // Three earned stars unless told fewer (0, 1 or 2); the others show the empty star.
    void SetStars(int stars);
    int Stars() const { return stars; }

    // Whether a level file follows this one.
    bool HasNextLevel() const;
    void NextLevel();

    static void Build(Lumo::Object& object);

protected:
    void Start() override;

private:
    int stars = 3;
};

}  // namespace Fondant::Game::Popups
