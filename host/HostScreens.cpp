#include "host/HostScreens.h"

#include "engine/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace OstrelHost {

namespace UI = Lumo::UI;

void ScreenQueue::Post(std::function<void()> item) {
    const std::lock_guard guard(lock);
    if (!closed) {
        work.push_back(std::move(item));
    }
}

std::vector<std::function<void()>> ScreenQueue::Take() {
    const std::lock_guard guard(lock);
    std::vector<std::function<void()>> out;
    out.swap(work);
    return out;
}

void ScreenQueue::Close() {
    std::vector<std::function<void()>> dropped;
    const std::lock_guard guard(lock);
    closed = true;
    dropped.swap(work);
}

HostScreens* HostScreens::Create(std::shared_ptr<ScreenQueue> queue) {
    // Scaled between the screen's width and height, so the text fits a landscape window too.
    UI::Canvas* canvas = UI::Controls::CreateCanvas("OstrelHostScreens", SortingOrder, {1080, 1920});
    Lumo::Object* root = canvas->GetObject();
    Lumo::Object::DontDestroyOnLoad(root);
    HostScreens* screens = root->AddComponent<HostScreens>();
    screens->queue = std::move(queue);
    return screens;
}

void HostScreens::Update() {
    if (!queue) {
        return;
    }
    for (std::function<void()>& work : queue->Take()) {
        work();
    }
}

void HostScreens::Clear() {
    if (panel) {
        Lumo::Object::Destroy(panel);
        panel = nullptr;
    }
    choices.clear();
    current.clear();
}

void HostScreens::Hide(const std::string& name) {
    if (current == name) {
        Clear();
    }
}

void HostScreens::Show(const std::string& name, const std::string& title, const std::string& body,
                       std::vector<Choice> newChoices) {
    Clear();
    UI::EventSystem::Ensure();
    current = name;
    currentBody = body;
    choices = std::move(newChoices);

    // A dim layer over the whole screen takes every touch, so the game below stays still.
    UI::Image* shade = UI::Controls::CreateImage("Shade", GetObject(), {}, Lumo::Color{0, 0, 0, 0.6f});
    shade->GetRectTransform()->StretchToParent();
    panel = shade->GetObject();

    UI::Image* box = UI::Controls::CreateImage("Panel", panel, {}, Lumo::Color{1, 0.97f, 0.93f, 1});
    UI::RectTransform* boxRect = box->GetRectTransform();
    boxRect->anchorMin = {0.08f, 0.22f};
    boxRect->anchorMax = {0.92f, 0.78f};
    boxRect->sizeDelta = {0, 0};

    UI::Text* heading = UI::Controls::CreateText("Title", box->GetObject(), title, 54);
    heading->alignment = UI::TextAnchor::MiddleCenter;
    heading->color = Lumo::Color{0.33f, 0.13f, 0.45f, 1};
    UI::RectTransform* headingRect = heading->GetRectTransform();
    headingRect->anchorMin = {0.05f, 0.84f};
    headingRect->anchorMax = {0.95f, 0.97f};
    headingRect->sizeDelta = {0, 0};

    UI::Text* text = UI::Controls::CreateText("Body", box->GetObject(), body, 36);
    text->alignment = UI::TextAnchor::UpperLeft;
    text->color = Lumo::Color{0.15f, 0.1f, 0.2f, 1};
    UI::RectTransform* textRect = text->GetRectTransform();
    textRect->anchorMin = {0.07f, 0.36f};
    textRect->anchorMax = {0.93f, 0.82f};
    textRect->sizeDelta = {0, 0};

    // Main choices in one row; test choices in a marked row beneath.
    std::vector<size_t> main;
    std::vector<size_t> test;
    for (size_t i = 0; i < choices.size(); ++i) {
        (choices[i].test ? test : main).push_back(i);
    }
    PlaceRow(main, box->GetObject(), {0.05f, 0.2f}, {0.95f, 0.32f}, 40);
    if (!test.empty()) {
        UI::Image* strip =
            UI::Controls::CreateImage("Test Row", box->GetObject(), {}, Lumo::Color{1, 0.85f, 0.2f, 1});
        UI::RectTransform* stripRect = strip->GetRectTransform();
        stripRect->anchorMin = {0.03f, 0.02f};
        stripRect->anchorMax = {0.97f, 0.17f};
        stripRect->sizeDelta = {0, 0};
        UI::Text* mark = UI::Controls::CreateText("Test Label", strip->GetObject(), "TEST ONLY", 28);
        mark->alignment = UI::TextAnchor::MiddleLeft;
        mark->color = Lumo::Color{0.35f, 0.2f, 0, 1};
        UI::RectTransform* markRect = mark->GetRectTransform();
        markRect->anchorMin = {0.02f, 0};
        markRect->anchorMax = {0.3f, 1};
        markRect->sizeDelta = {0, 0};
        PlaceRow(test, strip->GetObject(), {0.3f, 0.12f}, {0.98f, 0.88f}, 32);
    }
}

void HostScreens::PlaceRow(const std::vector<size_t>& row, Lumo::Object* parent, Lumo::Vec2 from,
                           Lumo::Vec2 to, int fontSize) {
    const float slot = (to.x - from.x) / static_cast<float>(row.size());
    for (size_t k = 0; k < row.size(); ++k) {
        const Choice& choice = choices[row[k]];
        const std::string sprite = choice.test ? "ButtonGrey" : choice.primary ? "ButtonGreen" : "ButtonBlue";
        UI::Button* button = UI::Controls::CreateButton(choice.label, parent, choice.label, sprite);
        UI::RectTransform* rect = button->GetObject()->GetComponent<UI::RectTransform>();
        rect->anchorMin = {from.x + slot * static_cast<float>(k) + 0.015f, from.y};
        rect->anchorMax = {from.x + slot * static_cast<float>(k + 1) - 0.015f, to.y};
        rect->sizeDelta = {0, 0};
        if (UI::Text* label = button->GetObject()->GetComponentInChildren<UI::Text>()) {
            label->fontSize = fontSize;
            label->color = Lumo::Color::White();
        }
        const std::string label = choice.label;
        button->onClick.AddListener([this, label] { Press(label); });
    }
}

std::vector<UI::Button*> HostScreens::Buttons() const {
    if (!panel) {
        return {};
    }
    return panel->GetComponentsInChildren<UI::Button>();
}

bool HostScreens::Press(const std::string& label) {
    for (const Choice& choice : choices) {
        if (choice.label == label && choice.action) {
            const std::function<void()> action = choice.action;
            action();
            return true;
        }
    }
    return false;
}

}  // namespace OstrelHost
