#pragma once

#include "engine/Routine.h"
#include "popups/LevelResultPopup.h"

namespace Fondant::Game::Popups {

// The level is won: stars, score, goals; replay, or go on to the next level when there is one.
// It opens with every star empty and the score at 0; the earned stars then fly in from the
// header's progress bar one by one, each with a higher note, while the score counts up.
class WinPopup : public LevelResultPopup {
public:
    static constexpr const char* Name = "Popups/WinPopup";
    static constexpr float FirstStarDelay = 0.35f;  // seconds
    static constexpr float StarSeconds = 0.45f;     // from one star to the next
    static constexpr float CountSeconds = 1.2f;     // the score's count
    // The buttons' row: the panel is 860 wide with a border of about 40 on each side.
    static constexpr float ButtonWidth = 300;
    static constexpr float ButtonSpacing = 340;
    static constexpr float ButtonRowY = 60;  // the map and the replay, from the panel's bottom
    static constexpr float NextRowY = 200;
    static constexpr float NextWidth = 520;

    // Lays the buttons out: a wide Next level over Map and Replay side by side. Done as the
    // popup is built, so nothing moves under a tap on its first frame.
    void SpreadButtons();
    // Three earned stars unless told fewer (0, 1 or 2); the others show the empty star.
    void SetStars(int stars);
    int Stars() const { return stars; }
    // How many stars have filled so far, and whether the whole sequence is over.
    int StarsShown() const { return starsShown; }
    bool Celebrated() const { return celebrated; }
    // Ends the sequence at once: every earned star filled, the full score shown.
    void ShowAll();

    // Whether a level file follows this one.
    bool HasNextLevel() const;
    void NextLevel();

    static void Build(Lumo::Object& object);

protected:
    void Start() override;

private:
    Lumo::Routine Celebrate();
    void FillStar(int index, bool fly);
    void ShowCount(float value);
    int stars = 3;
    int starsShown = 0;
    bool celebrated = false;
};

}  // namespace Fondant::Game::Popups
