#include "GameToast.h"

#include <algorithm>
#include <vector>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Translation.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace UI = Lumo::UI;

Lumo::Weak<GameToast> GameToast::active;

namespace {

// Heights (shares of the screen) where a message may stand, best first: the usual place, then
// further and further from it. A message covers no control when it can help it.
constexpr float Places[] = {0.55f, 0.72f, 0.38f, 0.88f, 0.2f, 0.96f, 0.05f};

float Overlap(const Lumo::Rect& a, const Lumo::Rect& b) {
    const float w = std::min(a.XMax(), b.XMax()) - std::max(a.x, b.x);
    const float h = std::min(a.YMax(), b.YMax()) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

// Moves the box to the first place where it covers no control on screen, or where it covers
// the least. A control over the whole screen (a popup that closes on any tap) does not count.
void PlaceClearOfControls(UI::RectTransform* box) {
    const Lumo::Rect screen{0, 0, static_cast<float>(Lumo::Screen::Width()),
                            static_cast<float>(Lumo::Screen::Height())};
    std::vector<Lumo::Rect> controls;
    for (UI::Selectable* control : Lumo::Object::FindObjectsOfType<UI::Selectable>()) {
        const auto* rect = control->GetComponent<UI::RectTransform>();
        if (!control->Enabled() || !rect) {
            continue;
        }
        const Lumo::Rect r = rect->ScreenRect();
        if (r.width >= screen.width - 1 && r.height >= screen.height - 1) {
            continue;
        }
        // Only what a tap can reach: a control under a popup is out of play.
        if (UI::EventSystem::SelectableAt(r.Center()) != control) {
            continue;
        }
        controls.push_back(r);
    }
    float best = -1;
    float bestPlace = Places[0];
    float bestShift = 0;
    for (const float place : Places) {
        box->anchorMin.y = place;
        box->anchorMax.y = place;
        box->anchoredPosition.y = 0;
        Lumo::Rect r = box->ScreenRect();
        // A place near an edge keeps the whole box on screen: a tall box (large text) moves
        // in from the edge rather than giving the place up.
        const float perUnit = box->Size().y > 0 ? r.height / box->Size().y : 1;
        if (r.YMax() > screen.YMax()) {
            box->anchoredPosition.y = (screen.YMax() - r.YMax()) / perUnit;
        } else if (r.y < screen.y) {
            box->anchoredPosition.y = (screen.y - r.y) / perUnit;
        }
        r = box->ScreenRect();
        if (r.y < screen.y - 0.5f || r.YMax() > screen.YMax() + 0.5f) {
            continue;
        }
        float covered = 0;
        for (const Lumo::Rect& control : controls) {
            covered += Overlap(r, control);
        }
        if (best < 0 || covered < best) {
            best = covered;
            bestPlace = place;
            bestShift = box->anchoredPosition.y;
        }
        if (covered == 0) {
            break;
        }
    }
    box->anchorMin.y = bestPlace;
    box->anchorMax.y = bestPlace;
    box->anchoredPosition.y = bestShift;
}

}  // namespace

GameToast* GameToast::Active() {
    return active.Get();
}

void GameToast::Show(const std::string& message) {
    if (!Lumo::Engine::Instance()) {
        Lumo::Log::Warning("Toast shown before the engine started: " + message);
        return;
    }
    // An overlay already on its way out (queue done, or its scene unloading) takes no more.
    if (!active || active->GetObject()->IsDestroyed()) {
        Lumo::Object* root = Lumo::Object::Create("Game Notifications");
        root->AddComponent<UI::RectTransform>();
        auto* canvas = root->AddComponent<UI::Canvas>();
        canvas->renderMode = UI::RenderMode::ScreenSpaceOverlay;
        canvas->sortingOrder = SortingOrder;
        auto* scaler = root->AddComponent<UI::CanvasScaler>();
        scaler->uiScaleMode = UI::ScaleMode::ScaleWithScreenSize;
        scaler->referenceResolution = {1080, 1920};
        active = root->AddComponent<GameToast>();
    }
    // Messages kept as English constants (N_) read in the player's language; a text that was
    // already looked up passes through unchanged.
    active->messages.push_back(Lumo::Translation::Text(message.c_str()));
}

void GameToast::Start() {
    StartRoutine(Run());
}

Lumo::Routine GameToast::Run() {
    Lumo::Object* root = GetObject();
    Lumo::Object* box = Lumo::Object::Create("Message", root);
    UI::RectTransform* boxRect = box->AddComponent<UI::RectTransform>();
    boxRect->anchorMin = {0.1f, 0.55f};
    boxRect->anchorMax = {0.9f, 0.55f};
    boxRect->sizeDelta = {0, 0};
    auto* image = box->AddComponent<UI::Image>();
    image->color = Lumo::Color{0, 0, 0, 0.85f};
    image->raycastTarget = false;

    Lumo::Object* textObject = Lumo::Object::Create("Text", box);
    textObject->AddComponent<UI::RectTransform>()->StretchToParent(20, 10, 20, 10);
    auto* text = textObject->AddComponent<UI::Text>();
    text->fontSize = 32;
    text->alignment = UI::TextAnchor::MiddleCenter;
    text->raycastTarget = false;

    while (true) {
        if (messages.empty()) {
            if (active.Get() == this) {
                active.Reset();
            }
            current.clear();
            Lumo::Object::Destroy(root);
            co_return;
        }
        current = messages.front();
        messages.pop_front();
        text->text = current;
        UI::Canvas::ForceUpdateCanvases();
        boxRect->SetSizeWithCurrentAnchors(1, text->PreferredHeight() + BoxPadding);
        PlaceClearOfControls(boxRect);
        co_await Lumo::WaitForSecondsRealtime(SecondsPerMessage);
    }
}
