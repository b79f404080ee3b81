#pragma once

#include <vector>

#include "engine/Component.h"

namespace Lumo {
class Object;
namespace UI {
class Button;
class Text;
}  // namespace UI
}  // namespace Lumo

namespace Fondant::Game::Scenes {

class KitCounters;

// The shipped levels in pages of a grid: levels past the highest unlocked one are locked, the
// others show their best stars; a tap starts a level (or offers lives when none is left).
class LevelMapScene : public Lumo::Component {
public:
    static constexpr const char* ObjectName = "LevelMapScene";
    static constexpr int Columns = 4;
    static constexpr int Rows = 5;
    static constexpr int PerPage = Columns * Rows;

    struct LevelButton {
        int level = 0;
        bool unlocked = false;
        int stars = 0;
        Lumo::UI::Button* button = nullptr;
    };

    Lumo::Object* canvasObject = nullptr;
    KitCounters* counters = nullptr;
    std::vector<LevelButton> levelButtons;  // every shipped level, ascending
    std::vector<Lumo::Object*> pages;
    Lumo::UI::Text* pageText = nullptr;
    Lumo::UI::Button* previousButton = nullptr;
    Lumo::UI::Button* nextButton = nullptr;
    Lumo::UI::Button* backButton = nullptr;
    int currentPage = 0;

    static LevelMapScene* Build();

    // The button of a level, or null when the level is not shipped.
    const LevelButton* ButtonFor(int level) const;
    void ShowPage(int page);
    void SelectLevel(int level);
    void Back();

protected:
    void Update() override;
};

}  // namespace Fondant::Game::Scenes
