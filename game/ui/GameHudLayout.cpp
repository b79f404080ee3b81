/*
 * Fits the header, footer, board area and pause controls into the safe area. Bind looks up the
 * rectangles it works from, then LateUpdate runs ApplyLayout, which does the full work when the
 * safe rectangle or bottom inset has changed and otherwise just refreshes the board camera's clip.
 * OpenPauseMenu moves the pause button into the popup canvas, and RestorePauseButton brings it
 * home when the menu starts to close. A non-null pauseMenuAnchor is what marks the menu as open.
 */
#include "ui/GameHudLayout.h"

#include "core/FitUi.h"
#include "core/SafeAreaLayout.h"
#include "engine/Camera.h"
#include "engine/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "popups/InGameSettingsPopup.h"

namespace Fondant::Game::UI {

namespace {
// Far enough past any safe-area inset.
constexpr float BackdropReach = 8000;
}  // namespace

void GameHudLayout::OnEnable() {
    Bind();
}

void GameHudLayout::Bind() {
    safeArea = GetComponent<Lumo::UI::RectTransform>();
    // Remembered before the menu can borrow the pause layout; binding while it is moved would
    // record the wrong home.
    pauseHome = pauseLayout ? pauseLayout->GetObject()->Parent() : nullptr;
    pauseButton = nullptr;
    if (pauseLayout && !pauseLayout->GetObject()->Children().empty()) {
        pauseButton = pauseLayout->GetObject()->Children().front()->GetComponent<Lumo::UI::RectTransform>();
    }
    // Clearing the remembered rectangles makes the next ApplyLayout see a change, so newly set
    // fields are laid out even on an unchanged screen.
    lastSafeRect = {};
    lastClip = {};
    ApplyLayout();
}

void GameHudLayout::LateUpdate() {
    ApplyLayout();
}

void GameHudLayout::ApplyLayout() {
    if (!safeArea) {
        return;
    }
    const Lumo::Rect r = safeArea->GetRect();
    const Lumo::UI::RectTransform* parent = safeArea->ParentRect();
    const float parentHeight = parent ? parent->GetRect().height : r.height;
    // The inset below the safe area comes from its lower anchor: 0.05 of a parent 2000 high gives
    // 100.
    const float bottomInset = safeArea->anchorMin.y * parentHeight;
    if (r == lastSafeRect && bottomInset == lastBottomInset) {
        // The viewport's screen rectangle can change while the safe area's local one does not, so
        // the clip is still checked.
        ClipBoard();
        return;
    }
    lastSafeRect = r;
    lastBottomInset = bottomInset;
    ++layoutRuns;

    const float headerScale = Core::FitUi::ApplyScale(header, {r.width, r.height * HeaderShare});
    const float footerScale =
        Core::FitUi::ApplyScale(footer, {r.width - 2 * SidePadding, r.height * FooterShare});
    if (pauseLayout && footer) {
        // The pause layout is scaled with the footer, so it keeps its proportion to the bar.
        pauseLayout->GetObject()->SetLocalScale(footer->GetObject()->LocalScale());
    }
    if (pauseMenuAnchor) {
        PositionPauseMenu(footerScale);
    }
    const float headerHeight = header ? header->Size().y : 0;
    const float footerHeight = footer ? footer->Size().y : 0;
    if (footerBackground) {
        // Axis 1 is the height. Size does not include the scale, hence the product: inset 100,
        // scale 0.8 and footer height 300 give 340.
        footerBackground->SetSizeWithCurrentAnchors(1, bottomInset + footerScale * footerHeight);
    }
    if (boardViewport) {
        boardViewport->SetOffsetMin({SidePadding, footerScale * footerHeight + BoardGap});
        // The upper offset is negative because it is measured down from the top edge.
        boardViewport->SetOffsetMax({-SidePadding, -(headerScale * headerHeight) - BoardGap});
    }
    if (boosterHint) {
        boosterHint->anchoredPosition = {0, -(headerScale * headerHeight) - BoardGap / 2};
        boosterHint->SetSizeWithCurrentAnchors(0, r.width - 2 * SidePadding);
    }
    ClipBoard();
}

void GameHudLayout::ClipBoard() {
    if (!boardCamera || !boardViewport) {
        return;
    }
    const Lumo::Rect clip = boardViewport->ScreenRect();
    // The camera is written to when the clip differs from the last one, not on every frame.
    if (clip != lastClip) {
        lastClip = clip;
        boardCamera->clipRect = clip;
    }
}

void GameHudLayout::OpenPauseMenu(Popups::InGameSettingsPopup* menu, Lumo::UI::Canvas* popupCanvas) {
    if (!menu || !popupCanvas) {
        return;
    }
    // Builds a safe area of its own on the popup canvas, with the backdrop first, then the menu's
    // anchor, then the pause button, since later children draw on top.
    Lumo::Object* safeObject = Lumo::Object::Create("Pause Safe Area");
    safeObject->AddComponent<Lumo::UI::RectTransform>();
    safeObject->SetParent(popupCanvas->GetObject());
    safeObject->AddComponent<Core::SafeAreaLayout>();
    // Darkens and swallows taps over the whole screen, insets included.
    Lumo::UI::Image* backdrop = Lumo::UI::Controls::CreateImage("Backdrop", safeObject, {}, {0, 0, 0, 0.55f});
    backdrop->GetRectTransform()->StretchToParent(-BackdropReach, -BackdropReach, -BackdropReach,
                                                  -BackdropReach);

    Lumo::Object* anchorObject = Lumo::Object::Create("Pause Menu Anchor");
    pauseMenuAnchor = anchorObject->AddComponent<Lumo::UI::RectTransform>();
    anchorObject->SetParent(safeObject);
    pauseMenuAnchor->anchorMin = {0.5f, 0};
    pauseMenuAnchor->anchorMax = {0.5f, 0};
    pauseMenuAnchor->sizeDelta = {0, 0};

    // Read before the menu is moved under the anchor, and kept so later layout runs can place the
    // menu without it.
    pauseMenuColumnX = menu->ButtonColumnX();
    PositionPauseMenu(footer ? footer->GetObject()->LocalScale().x : 1);

    menu->GetObject()->SetParent(anchorObject);
    menu->layoutRoot = safeObject;
    if (pauseLayout) {
        // Last child: drawn above the menu, and pressing it again closes the menu.
        pauseLayout->GetObject()->SetParent(safeObject);
    }
    // Runs when closing starts, so the pause button has left this canvas before the menu is gone.
    menu->onCloseStarted.AddListener([this] { RestorePauseButton(); });
}

void GameHudLayout::PositionPauseMenu(float scale) {
    if (!pauseMenuAnchor) {
        return;
    }
    const float pauseX = pauseButton ? pauseButton->anchoredPosition.x : 0;
    // Shifts the anchor so the menu's button column lands on the pause button's x. With the button
    // at 120, the column at 40 and a scale of 0.5, the anchor goes to 40.
    pauseMenuAnchor->anchoredPosition = {(pauseX - pauseMenuColumnX) * scale, 0};
    pauseMenuAnchor->GetObject()->SetLocalScale(footer ? footer->GetObject()->LocalScale()
                                                       : Lumo::Vec3{1, 1, 1});
}

void GameHudLayout::RestorePauseButton() {
    if (pauseLayout && pauseHome) {
        pauseLayout->GetObject()->SetParent(pauseHome);
    }
    // Marks the menu as closed and stops ApplyLayout from placing an anchor that goes away with
    // the popup.
    pauseMenuAnchor = nullptr;
}

}  // namespace Fondant::Game::UI
