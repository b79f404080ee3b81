#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace Lumo {
class Camera;
class Object;
namespace UI {
class Canvas;
class RectTransform;
}  // namespace UI
}  // namespace Lumo

namespace Fondant::Game::Popups {
class InGameSettingsPopup;
}

namespace Fondant::Game::UI {

// Lays out the gameplay screen inside the safe area on any screen shape: scales the header
// and the footer to their share of the height, runs the footer background down to the
// physical bottom edge, puts the booster hint under the header and leaves the board the
// rectangle between them. While the pause menu is open it keeps the menu's button column
// above the pause button, and the pause button above the menu.
class GameHudLayout : public Lumo::Component {
public:
    static constexpr float SidePadding = 36;
    static constexpr float BoardGap = 32;
    // Shares of the safe height the header and the footer may take.
    static constexpr float HeaderShare = 0.24f;
    static constexpr float FooterShare = 0.16f;

    Lumo::UI::RectTransform* header = nullptr;
    Lumo::UI::RectTransform* footer = nullptr;
    Lumo::UI::RectTransform* pauseLayout = nullptr;
    Lumo::UI::RectTransform* footerBackground = nullptr;
    Lumo::UI::RectTransform* boardViewport = nullptr;
    Lumo::UI::RectTransform* boosterHint = nullptr;
    Lumo::UI::RectTransform* safeArea = nullptr;
    Lumo::Object* pauseHome = nullptr;
    Lumo::UI::RectTransform* pauseButton = nullptr;
    Lumo::Rect lastSafeRect;
    float lastBottomInset = 0;
    Lumo::UI::RectTransform* pauseMenuAnchor = nullptr;
    float pauseMenuColumnX = 0;
    // The camera the board is drawn with: clipped to the board viewport, so candies falling
    // in never cover the header or the footer.
    Lumo::Camera* boardCamera = nullptr;

    // Takes its own rectangle and the pause button's place; the builder calls it again once
    // the fields are set.
    void Bind();
    void ApplyLayout();
    void OpenPauseMenu(Popups::InGameSettingsPopup* menu, Lumo::UI::Canvas* popupCanvas);
    void PositionPauseMenu(float scale);
    void RestorePauseButton();
    bool PauseMenuOpen() const { return pauseMenuAnchor != nullptr; }

    // How many times the layout actually ran (an unchanged screen does not run it).
    int LayoutRuns() const { return layoutRuns; }

protected:
    void OnEnable() override;
    void LateUpdate() override;

private:
    void ClipBoard();
    int layoutRuns = 0;
    Lumo::Rect lastClip;
};

}  // namespace Fondant::Game::UI
