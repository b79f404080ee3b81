/*
 * Shows screens with choices over the game and runs what the player picks. Work posted to
 * ScreenQueue waits there until Update runs it, ahead of that frame's keys. Show replaces whatever
 * screen is up with a heading, a scrolling body and rows of buttons; a click on a choice ends in
 * Press, which opens a document or runs the choice's action. An open document hides the screen
 * beneath and takes the input until CloseDocument brings that screen back. At most one screen and
 * one document exist at a time, held by panel and documentPanel.
 */
#include "host/HostScreens.h"

#include <algorithm>
#include <optional>

#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Translation.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/NavigationInput.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "host/DocumentView.h"

namespace OstrelHost {

namespace UI = Lumo::UI;

namespace {

constexpr int BodyFontSize = 36;
constexpr int DocumentFontSize = 34;
constexpr float LabelInset = 20;

// The corners are fractions of the parent with y counted from the bottom, so {0.05, 0.15} to
// {0.95, 0.88} is a box 0.9 wide and 0.73 high that follows the parent's size.
void Place(UI::RectTransform* rect, Lumo::Vec2 from, Lumo::Vec2 to) {
    rect->anchorMin = from;
    rect->anchorMax = to;
    rect->sizeDelta = {0, 0};
}

// The dim layer over the whole screen that takes every touch, so the game below stays still,
// and the light box on it.
UI::Image* ShadeWithBox(Lumo::Object* parent, const char* name, Lumo::Vec2 from, Lumo::Vec2 to) {
    // The box is a child of the shade, so callers that need the whole layer take the box's parent.
    UI::Image* shade = UI::Controls::CreateImage(name, parent, {}, Lumo::Color{0, 0, 0, 0.6f});
    shade->GetRectTransform()->StretchToParent();
    UI::Image* box = UI::Controls::CreateImage("Panel", shade->GetObject(), {}, Lumo::Color{1, 0.97f, 0.93f, 1});
    Place(box->GetRectTransform(), from, to);
    return box;
}

UI::Text* Heading(Lumo::Object* box, const std::string& title, Lumo::Vec2 from, Lumo::Vec2 to) {
    UI::Text* heading = UI::Controls::CreateText("Title", box, title, 54);
    heading->alignment = UI::TextAnchor::MiddleCenter;
    heading->color = Lumo::Color{0.33f, 0.13f, 0.45f, 1};
    Place(heading->GetRectTransform(), from, to);
    return heading;
}

}  // namespace

// Once the queue is closed, an item is dropped without being run.
void ScreenQueue::Post(std::function<void()> item) {
    const std::lock_guard guard(lock);
    if (!closed) {
        work.push_back(std::move(item));
    }
}

// Hands over the whole batch under the lock and leaves the queue empty. The caller runs the items
// with the lock released, so an item may itself call Post; what it adds waits for the next Take.
std::vector<std::function<void()>> ScreenQueue::Take() {
    const std::lock_guard guard(lock);
    std::vector<std::function<void()>> out;
    out.swap(work);
    return out;
}

void ScreenQueue::Close() {
    // Declared before the guard so that it is destroyed after it: the dropped items, and whatever
    // they captured, are freed with the lock already released.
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
    // The queue is set only after the component has been added, and it may be null.
    if (queue) {
        for (std::function<void()>& work : queue->Take()) {
            work();
        }
    }
    HandleKeys();
}

void HostScreens::HandleKeys() {
    using Lumo::UI::NavigationInput;
    // Found anew on each call, so no button stays marked as focused once the panel is gone or the
    // keys are not in use.
    focused = nullptr;
    if (!panel) {
        return;
    }
    const Lumo::Object* self = GetObject();
    // Back works whether or not the focus is showing. It closes an open document first and only
    // otherwise presses the first choice marked `back`; on a screen without such a choice it does
    // nothing here.
    if (NavigationInput::Back(self)) {
        if (documentPanel) {
            CloseDocument();
            return;
        }
        for (const Choice& choice : choices) {
            if (choice.back) {
                const std::string label = choice.label;  // the press may replace the choices
                Press(label);
                return;
            }
        }
    }
    // A mouse press puts the focus away until a key or the pad is used again. Clear leaves
    // `engaged` alone, so a player on the keys keeps the focus from one screen to the next.
    if (Lumo::Input::GetMouseButtonDown(0)) {
        engaged = false;
    } else if (!engaged && (NavigationInput::Left(self) || NavigationInput::Right(self) ||
                            NavigationInput::Up(self) || NavigationInput::Down(self) ||
                            NavigationInput::Next(self) || NavigationInput::Pick(self))) {
        // The first press shows where the focus is; the next one moves or presses it.
        engaged = true;
        return;
    }
    if (!engaged) {
        screenFocus.Restore();
        documentFocus.Restore();
        return;
    }
    // The document has a focus of its own, so closing it returns the player to the button they
    // left on the screen.
    Lumo::UI::ButtonFocus& walk = documentPanel ? documentFocus : screenFocus;
    focused = walk.Update(documentPanel ? documentPanel : panel);
}

// The document goes first, as CloseDocument still reaches for the panel to show it again.
// Everything tied to the old screen is reset here, including the focus index, which would
// otherwise point into the next screen's buttons.
void HostScreens::Clear() {
    CloseDocument();
    if (panel) {
        Lumo::Object::Destroy(panel);
        panel = nullptr;
    }
    choices.clear();
    current.clear();
    screenFocus.Restore();
    screenFocus.focus = -1;
    focused = nullptr;
    Lumo::UI::NavigationInput::SetTopLayer(nullptr);
}

// Does nothing when another screen has taken over, so a late Hide cannot remove its successor.
void HostScreens::Hide(const std::string& name) {
    if (current == name) {
        Clear();
    }
}

void HostScreens::Show(const std::string& name, const std::string& title, const std::string& body,
                       std::vector<Choice> newChoices) {
    // Must come before the assignments below, because it empties the name and choices and gives up
    // the top layer.
    Clear();
    UI::EventSystem::Ensure();
    current = name;
    currentBody = body;
    choices = std::move(newChoices);
    Lumo::UI::NavigationInput::SetTopLayer(GetObject());

    // Main choices in one row, documents to read in a row above them, test choices in a marked
    // row beneath.
    std::vector<size_t> main;
    // The rows hold indices into `choices`. A choice marked `test` goes to the test row even if it
    // has a document.
    std::vector<size_t> documents;
    std::vector<size_t> test;
    for (size_t i = 0; i < choices.size(); ++i) {
        (choices[i].test ? test : !choices[i].document.empty() ? documents : main).push_back(i);
    }
    // Every screen is as tall as a low window allows: the player's text size needs the room.
    const bool reading = !documents.empty();
    UI::Image* box = ShadeWithBox(GetObject(), "Shade", {0.08f, 0.12f}, {0.92f, 0.88f});
    // The shade, not the box: destroying or hiding it takes the whole screen along.
    panel = box->GetObject()->Parent();
    Heading(box->GetObject(), title, {0.05f, 0.89f}, {0.95f, 0.97f});

    // At the player's text size, whatever the window's shape: a text longer than its box scrolls
    // (the wheel, a drag, Page Up and Page Down, the shoulders) instead of shrinking back. The
    // arrows and the d-pad stay with the buttons.
    // Without a test row the rows move down and the text has their room.
    const float lift = test.empty() ? 0.14f : 0;
    UI::RectTransform* bodyArea = UI::Controls::CreateRect("Body", box->GetObject());
    // With no test row, the body starts at 0.22, or at 0.34 above a documents row; with one, at
    // 0.36 or 0.48.
    Place(bodyArea, {0.07f, (reading ? 0.48f : 0.36f) - lift}, {0.93f, 0.88f});
    DocumentView* bodyView = DocumentView::Create(bodyArea->GetObject(), body, BodyFontSize);
    bodyView->lineKeys = false;

    // Without a test row and documents this spans 0.06 to 0.18, the space the strip would fill;
    // with a test row it starts at 0.2, clear of the strip's top at 0.17.
    PlaceRow(main, box->GetObject(), {0.05f, (reading ? 0.21f : 0.2f) - lift}, {0.95f, 0.32f - lift}, 40);
    if (reading) {
        PlaceRow(documents, box->GetObject(), {0.05f, 0.35f - lift}, {0.95f, 0.45f - lift}, 32);
    }
    if (!test.empty()) {
        UI::Image* strip =
            UI::Controls::CreateImage("Test Row", box->GetObject(), {}, Lumo::Color{1, 0.85f, 0.2f, 1});
        Place(strip->GetRectTransform(), {0.03f, 0.02f}, {0.97f, 0.17f});
        UI::Text* mark = UI::Controls::CreateText("Test Label", strip->GetObject(), _("TEST ONLY"), 28);
        mark->alignment = UI::TextAnchor::MiddleLeft;
        mark->color = Lumo::Color{0.35f, 0.2f, 0, 1};
        Place(mark->GetRectTransform(), {0.02f, 0}, {0.3f, 1});
        // These fractions are of the strip, whose first 0.3 belongs to the label.
        PlaceRow(test, strip->GetObject(), {0.3f, 0.12f}, {0.98f, 0.88f}, 32);
    }
}

// Press passes references into `choices`, so nothing on this path may clear or replace them before
// the last use of `title` and `resource`.
void HostScreens::OpenDocument(const std::string& title, const std::string& resource) {
    if (!panel) {
        return;
    }
    // Opening a document over another replaces it, so no second document panel is left behind.
    CloseDocument();
    // The document in the player's language where the game ships one ("Legal/TermsOfService.de").
    std::string localised = resource;
    if (const Lumo::Language language = Lumo::Translation::Current(); language != Lumo::Language::English) {
        const std::string candidate = resource + "." + Lumo::Translation::Code(language);
        // Without a translated file the plain resource is shown, so a missing translation is not
        // an error.
        if (Lumo::Resources::Exists(candidate)) {
            localised = candidate;
        }
    }
    std::optional<std::string> text = Lumo::Resources::LoadText(localised);
    // A missing file still opens the panel, with a message naming the plain resource as its text,
    // so the player gets an answer and a way back.
    if (!text) {
        text = Lumo::Translation::Format(
            _("This document is missing from the game's files ({0}). Reinstalling the game brings it back."), {resource});
    }
    // The screen underneath waits, hidden, so only the document's controls can be reached.
    panel->SetActive(false);
    UI::Image* box = ShadeWithBox(GetObject(), "Document Shade", {0.05f, 0.08f}, {0.95f, 0.92f});
    documentPanel = box->GetObject()->Parent();
    Heading(box->GetObject(), title, {0.05f, 0.9f}, {0.95f, 0.98f});
    UI::RectTransform* area = UI::Controls::CreateRect("Reading Area", box->GetObject());
    Place(area, {0.05f, 0.15f}, {0.95f, 0.88f});
    document = DocumentView::Create(area->GetObject(), *text, DocumentFontSize);

    UI::Button* back = UI::Controls::CreateButton(BackLabel, box->GetObject(), _(BackLabel), "ButtonBlue");
    Place(back->GetObject()->GetComponent<UI::RectTransform>(), {0.3f, 0.03f}, {0.7f, 0.12f});
    if (UI::Text* label = back->GetObject()->GetComponentInChildren<UI::Text>()) {
        label->fontSize = 40;
        label->GetRectTransform()->StretchToParent(LabelInset, 0, LabelInset, 0);
        label->color = Lumo::Color::White();
    }
    // The caption is translated, but Press knows this button by the untranslated BackLabel.
    back->onClick.AddListener([this] { CloseDocument(); });
}

// May be called with no document open, as Clear and OpenDocument do.
void HostScreens::CloseDocument() {
    if (!documentPanel) {
        return;
    }
    documentFocus.Restore();
    documentFocus.focus = -1;
    Lumo::Object::Destroy(documentPanel);
    documentPanel = nullptr;
    // The view lives inside the destroyed panel, so its pointer goes with it.
    document = nullptr;
    if (panel) {
        panel->SetActive(true);
    }
}

void HostScreens::PlaceRow(const std::vector<size_t>& row, Lumo::Object* parent, Lumo::Vec2 from,
                           Lumo::Vec2 to, int fontSize) {
    // Three choices from 0.05 to 0.95 get slots of 0.3; the second button spans 0.365 to 0.635, as
    // 0.015 off each side leaves 0.03 between neighbours. An empty row never enters the loop, so
    // its slot is not used.
    const float slot = (to.x - from.x) / static_cast<float>(row.size());
    for (size_t k = 0; k < row.size(); ++k) {
        const Choice& choice = choices[row[k]];
        const bool reading = !choice.document.empty();
        // The order decides: `test` outranks `primary`, which outranks having a document.
        const std::string sprite = choice.test      ? "ButtonGrey"
                                   : choice.primary ? "ButtonGreen"
                                   : reading        ? "ButtonYellow"
                                                    : "ButtonBlue";
        UI::Button* button = UI::Controls::CreateButton(choice.label, parent, choice.label, sprite);
        UI::RectTransform* rect = button->GetObject()->GetComponent<UI::RectTransform>();
        rect->anchorMin = {from.x + slot * static_cast<float>(k) + 0.015f, from.y};
        rect->anchorMax = {from.x + slot * static_cast<float>(k + 1) - 0.015f, to.y};
        rect->sizeDelta = {0, 0};
        if (UI::Text* label = button->GetObject()->GetComponentInChildren<UI::Text>()) {
            label->fontSize = fontSize;
            // Clear of the rounded ends, which a label grown by the text size would touch.
            label->GetRectTransform()->StretchToParent(LabelInset, 0, LabelInset, 0);
            label->color = reading ? Lumo::Color{0.33f, 0.13f, 0.45f, 1} : Lumo::Color::White();
        }
        // The listener keeps its own copy of the label, as `choices` may be replaced while the
        // button exists.
        const std::string label = choice.label;
        button->onClick.AddListener([this, label] { Press(label); });
    }
}

// Gives the buttons of the layer in front only, matching what Press accepts.
std::vector<UI::Button*> HostScreens::Buttons() const {
    if (documentPanel) {
        return documentPanel->GetComponentsInChildren<UI::Button>();
    }
    if (!panel) {
        return {};
    }
    return panel->GetComponentsInChildren<UI::Button>();
}

// Presses by label, as a click would, and returns whether anything was done. Labels should differ
// within a screen: the first match with a document or an action wins, and a match with neither is
// passed over.
bool HostScreens::Press(const std::string& label) {
    // The screen's own choices are out of reach while a document covers them.
    if (documentPanel) {
        if (label != BackLabel) {
            return false;
        }
        CloseDocument();
        return true;
    }
    for (const Choice& choice : choices) {
        if (choice.label != label) {
            continue;
        }
        if (!choice.document.empty()) {
            OpenDocument(choice.label, choice.document);
            return true;
        }
        if (choice.action) {
            // Copied because the action may call Show or Hide, which clears `choices` and would
            // destroy the function while it runs. For the same reason the loop is left right after
            // the call.
            const std::function<void()> action = choice.action;
            action();
            return true;
        }
    }
    return false;
}

}  // namespace OstrelHost
