#include "GameToast.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace UI = Lumo::UI;

Lumo::Weak<GameToast> GameToast::active;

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
    active->messages.push_back(message);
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
        co_await Lumo::WaitForSecondsRealtime(SecondsPerMessage);
    }
}
