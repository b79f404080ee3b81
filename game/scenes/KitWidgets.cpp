/*
 * Builds the pieces that screens share: the canvas with its background and content area, labels,
 * buttons and the counter strip, and finds or closes the popups on a canvas. OpenScreen prepares
 * the configuration, settings, input and sounds before it calls Screen; StartupScreen calls Screen
 * directly and prepares none of them. The counter strip takes two steps: CounterStrip creates the
 * texts and tap areas under fixed names, and WireCounterStrip finds the areas again by those
 * names.
 */
#include "scenes/KitWidgets.h"

#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/PuzzleMatchManager.h"
#include "core/FitUi.h"
#include "core/PlayerInput.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Translation.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "popups/BuyCoinsPopup.h"
#include "popups/BuyLivesPopup.h"
#include "popups/Popup.h"
#include "scenes/KitNavigation.h"
#include "scenes/KitSettings.h"
#include "scenes/KitSpriteNames.h"
#include "ui/PadGreeting.h"

namespace Fondant::Game::Scenes {

namespace {

const Lumo::Color Ink{0.35f, 0.15f, 0.1f, 1};

// Anchors the rect to the top middle of its parent, with y counted downwards: {0, 110} puts the
// centre 110 units below the parent's top edge. The position means the centre because the pivot is
// in the middle.
void PlaceFromTop(Lumo::UI::RectTransform* rect, Lumo::Vec2 position, Lumo::Vec2 size) {
    rect->anchorMin = {0.5f, 1};
    rect->anchorMax = {0.5f, 1};
    rect->pivot = {0.5f, 0.5f};
    rect->sizeDelta = size;
    rect->anchoredPosition = {position.x, -position.y};
}

}  // namespace

Lumo::Object* KitWidgets::OpenScreen(const std::string& name) {
    try {
        // A failed load is logged and goes no further, so the screen still opens. Code that needs
        // the manager therefore has to test for null, as KitNavigation::PlayLevel does.
        Common::PuzzleMatchManager::EnsureExists();
    } catch (const std::exception& error) {
        Lumo::Log::Error(std::string("The game configuration cannot be loaded: ") + error.what());
    }
    KitSettings::Apply();
    Core::PlayerInput::Apply();
    UI::PadGreeting::EnsureExists();
    RegisterSounds();
    return Screen(name);
}

Lumo::Object* KitWidgets::Screen(const std::string& name) {
    Lumo::UI::Canvas* canvas = Lumo::UI::Controls::CreateCanvas(name, 0, {1080, 1920});
    Lumo::UI::Image* background =
        Lumo::UI::Controls::CreateImage("Background", canvas->GetObject(), KitSpriteNames::Background);
    background->GetRectTransform()->StretchToParent();
    // The picture spans the whole canvas, so as a raycast target it could be hit wherever nothing
    // else is.
    background->raycastTarget = false;
    Lumo::UI::RectTransform* content = Lumo::UI::Controls::CreateRect("Content", canvas->GetObject());
    content->sizeDelta = {DesignWidth, DesignHeight};
    // Only the content is fitted to the safe area; the background stays stretched to the edges of
    // the canvas.
    content->GetObject()->AddComponent<Core::SafeAreaFit>();
    return canvas->GetObject();
}

Lumo::Object* KitWidgets::StartupScreen() {
    Lumo::Object* canvas = Screen("StartupCanvas");
    Lumo::Object* content = Content(canvas);
    Label(content, "Title", "Fondant", {0, 620}, {1000, 220}, 160);
    Label(content, "Subtitle", _("a candy puzzle"), {0, 780}, {1000, 80}, 56);
    return canvas;
}

Lumo::Object* KitWidgets::Content(Lumo::Object* canvas) {
    Lumo::Object* content = canvas ? canvas->FindChild("Content") : nullptr;
    // A canvas without a "Content" child serves as the parent itself, so the result is null only
    // for a null canvas.
    return content ? content : canvas;
}

Lumo::UI::Text* KitWidgets::Label(Lumo::Object* parent, const std::string& name, const std::string& text,
                                  Lumo::Vec2 position, Lumo::Vec2 size, int fontSize) {
    Lumo::UI::Text* label = Lumo::UI::Controls::CreateText(name, parent, text, fontSize);
    label->alignment = Lumo::UI::TextAnchor::MiddleCenter;
    label->color = Ink;
    label->raycastTarget = false;
    PlaceFromTop(label->GetRectTransform(), position, size);
    return label;
}

Lumo::Color KitWidgets::LabelColour(const char* sprite) {
    // Compared as text through the string_view, since two equal names need not share an address. A
    // null sprite gets white, like any sprite but the yellow one.
    return sprite != nullptr && std::string_view(sprite) == KitSpriteNames::ButtonYellow ? Ink : Lumo::Color::White();
}

Lumo::UI::Button* KitWidgets::Button(Lumo::Object* parent, const std::string& name, const std::string& label,
                                     const char* sprite, Lumo::Vec2 position, Lumo::Vec2 size,
                                     std::function<void()> onClick) {
    Lumo::UI::Button* button = Lumo::UI::Controls::CreateButton(name, parent, label, sprite);
    PlaceFromTop(button->GetObject()->GetComponent<Lumo::UI::RectTransform>(), position, size);
    if (Lumo::Object* textObject = button->GetObject()->FindChild("Text")) {
        if (auto* text = textObject->GetComponent<Lumo::UI::Text>()) {
            // Both sizes follow the height: a button 100 high gets a font size of 40 and, below,
            // an inset of 20 at either end.
            text->fontSize = static_cast<int>(size.y * 0.4f);
            text->color = LabelColour(sprite);
            // Clear of the rounded ends, where a label grown to fill its box would touch them.
            const float inset = size.y * 0.2f;
            text->GetRectTransform()->StretchToParent(inset, 0, inset, 0);
        }
    }
    button->onClick.AddListener(std::move(onClick));
    return button;
}

Lumo::Object* KitWidgets::CounterStrip(Lumo::Object* parent) {
    Lumo::UI::Image* strip = Lumo::UI::Controls::CreateImage("Counters", parent, KitSpriteNames::Panel);
    strip->raycastTarget = false;
    PlaceFromTop(strip->GetRectTransform(), {0, 110}, {1000, 160});
    Lumo::Object* object = strip->GetObject();

    Lumo::UI::Image* heart = Lumo::UI::Controls::CreateImage("Heart", object, KitSpriteNames::Heart);
    heart->raycastTarget = false;
    PlaceFromTop(heart->GetRectTransform(), {-420, 72}, {90, 90});
    // Starts empty. KitCounters finds "Lives", "Countdown" and "Coins" by these names and fills
    // them, so a name changed here has to change there too; otherwise that text stays blank.
    Label(object, "Lives", "", {-310, 62}, {120, 80}, 60)->alignment = Lumo::UI::TextAnchor::MiddleLeft;
    // Room within the strip for the countdown at the smallest readable size of a low window,
    // clear of the strip's rounded corner below it.
    Label(object, "Countdown", "", {-220, 122}, {470, 56}, 30);

    Lumo::UI::Image* coin = Lumo::UI::Controls::CreateImage("Coin", object, KitSpriteNames::Coin);
    coin->raycastTarget = false;
    PlaceFromTop(coin->GetRectTransform(), {170, 80}, {90, 90});
    Label(object, "Coins", "", {330, 80}, {220, 70}, 52)->alignment = Lumo::UI::TextAnchor::MiddleLeft;

    // Tapping either half opens its popup; the screens wire them.
    for (const auto& [name, x] : {std::pair{"LivesButton", -250.0f}, std::pair{"CoinsButton", 250.0f}}) {
        // An alpha of 0 keeps the area unseen over the strip while still giving the button a rect
        // of its own. Centres at -250 and 250 with a width of 460 cover -480 to -20 and 20 to 480,
        // so the two halves do not overlap.
        Lumo::UI::Image* area = Lumo::UI::Controls::CreateImage(name, object, {}, {1, 1, 1, 0});
        PlaceFromTop(area->GetRectTransform(), {x, 80}, {460, 150});
        Lumo::UI::Button* button = area->GetObject()->AddComponent<Lumo::UI::Button>();
        button->targetGraphic = nullptr;
    }
    return object;
}

// Call it once per strip: each call adds another listener, so after a second one a tap would open
// the popup twice. A null strip or a missing area is skipped.
void KitWidgets::WireCounterStrip(Lumo::Object* strip, Lumo::Object* canvas) {
    const std::pair<const char*, const char*> wiring[] = {{"LivesButton", Popups::BuyLivesPopup::Name},
                                                          {"CoinsButton", Popups::BuyCoinsPopup::Name}};
    for (const auto& [name, popup] : wiring) {
        Lumo::Object* area = strip ? strip->FindChild(name) : nullptr;
        auto* button = area ? area->GetComponent<Lumo::UI::Button>() : nullptr;
        if (!button) {
            continue;
        }
        const std::string path = popup;
        // The handler holds canvas as a plain pointer, so the canvas has to live as long as the
        // strip's buttons.
        button->onClick.AddListener([canvas, path] {
            Lumo::Audio::PlaySound("Button");
            KitNavigation::OpenPopup(nullptr, canvas, path);
        });
    }
}

// Returns true only if a popup was told to close. While the player is typing nothing closes,
// unless evenWhileTyping is set.
bool KitWidgets::CloseTopmostPopup(Lumo::Object* canvas, bool evenWhileTyping) {
    if (!evenWhileTyping && Core::PlayerInput::Typing()) {
        return false;
    }
    Lumo::Object* top = TopmostPopup(canvas);
    if (!top) {
        return false;
    }
    // TopmostPopup returns only objects that carry a Popup, so the component needs no further
    // test.
    top->GetComponent<Popups::Popup>()->Close();
    return true;
}

Lumo::Object* KitWidgets::TopmostPopup(Lumo::Object* canvas) {
    if (!canvas) {
        return nullptr;
    }
    const std::vector<Lumo::Object*>& children = canvas->Children();
    // Goes from the last child to the first, so of two open popups the later one in the list is
    // found.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        Lumo::Object* child = *it;
        if (child->IsDestroyed() || !child->ActiveSelf()) {
            continue;
        }
        // A popup that is already closing is passed over, so another call in that time reaches the
        // one beneath it instead of closing the same one twice.
        if (auto* popup = child->GetComponent<Popups::Popup>(); popup && !popup->IsClosing()) {
            return child;
        }
    }
    return nullptr;
}

// The kit's sounds serve every screen: registered once, however many screens are built, so a
// long session does not grow the clip list by three names per scene.
void KitWidgets::RegisterSounds() {
    // Tested name by name, so a sound that is already there is left alone and the others are still
    // added.
    for (const char* name : {"Button", "BuyPopButton", "CoinsPopButton"}) {
        if (!Lumo::Audio::IsRegistered(name)) {
            Lumo::Audio::AddSounds({name});
        }
    }
}

}  // namespace Fondant::Game::Scenes
