/*
 * Lets the player enter a gift code and hands it to AccountServices. Build makes only the named
 * art; Start finds those children by name, puts the art under a safe-area object and a scaling
 * object, and adds the input field, the listeners and the subscription to results. Refresh runs on
 * each update and after a claim or a result, and sets the panel's scale and which controls
 * respond. A claim goes out through Redeem, and its outcome comes back to OnResult through the
 * GiftCompleted event.
 */
#include "popups/GiftCodePopup.h"

#include <algorithm>
#include <string>

#include "core/SafeAreaLayout.h"
#include "engine/Audio.h"
#include "engine/Object.h"
#include "engine/Translation.h"
#include "engine/UnicodeText.h"
#include "engine/ui/Button.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "popups/PopupWidgets.h"
#include "common/AccountServices.h"
#include "scenes/KitSpriteNames.h"
#include "services/GameToast.h"

namespace Fondant::Game::Popups {

namespace {
namespace Sprites = Scenes::KitSpriteNames;
const Lumo::Color Ink{0.35f, 0.15f, 0.1f, 1};

Lumo::UI::Text* CentredText(const char* name, Lumo::Object* parent, const std::string& text, int size) {
    Lumo::UI::Text* t = Lumo::UI::Controls::CreateText(name, parent, text, size);
    t->alignment = Lumo::UI::TextAnchor::MiddleCenter;
    t->color = Ink;
    t->raycastTarget = false;
    return t;
}

// Anchor and pivot are at the parent's bottom centre, so x is the distance between the two
// middles. At -200 and 200 with a width of 340, the buttons span -370 to -30 and 30 to 370, which
// leaves 60 between them.
Lumo::UI::Button* PanelButton(Lumo::Object* parent, const char* name, const char* label, const char* sprite,
                              float x) {
    Lumo::UI::Button* button = Lumo::UI::Controls::CreateButton(name, parent, label, sprite);
    auto* rect = button->GetObject()->GetComponent<Lumo::UI::RectTransform>();
    rect->anchorMin = {0.5f, 0};
    rect->anchorMax = {0.5f, 0};
    rect->pivot = {0.5f, 0};
    rect->sizeDelta = {340, 120};
    rect->anchoredPosition = {x, 50};
    if (Lumo::UI::Text* text = PopupWidgets::LabelOf(button)) {
        text->fontSize = 44;
        text->color = Lumo::Color::White();
        // Clear of the rounded ends, which a label grown by the text size would touch.
        text->GetRectTransform()->StretchToParent(24, 0, 24, 0);
    }
    return button;
}
}  // namespace

void GiftCodePopup::Build(Lumo::Object& object) {
    auto* root = object.AddComponent<Lumo::UI::RectTransform>();
    root->StretchToParent();
    auto* backdrop = object.AddComponent<Lumo::UI::Image>();
    // Swallows taps and dims the screen behind, like every other popup.
    backdrop->color = {0, 0, 0, 0.55f};
    object.AddComponent<GiftCodePopup>();

    // Start looks up this object and its children by these names; a child renamed only here would
    // be skipped there without a message.
    Lumo::UI::RectTransform* openAnim = Lumo::UI::Controls::CreateRect("OpenAnim", &object);
    openAnim->sizeDelta = {900, 640};
    Lumo::UI::Image* bg = Lumo::UI::Controls::CreateImage("bg", openAnim->GetObject(), Sprites::Panel);
    bg->GetRectTransform()->sizeDelta = {900, 640};
    Lumo::UI::Text* title = CentredText("Title", openAnim->GetObject(), _("Gift code"), 72);
    title->GetRectTransform()->sizeDelta = {800, 110};
    title->GetRectTransform()->anchoredPosition = {0, 220};
    Lumo::UI::Text* hint = CentredText("Hint", openAnim->GetObject(), _("Type or paste your code"), 36);
    hint->GetRectTransform()->sizeDelta = {800, 60};
    hint->GetRectTransform()->anchoredPosition = {0, 130};

    Lumo::UI::RectTransform* codePanel =
        Lumo::UI::Controls::CreateRect("RedeemCodePanel", openAnim->GetObject());
    codePanel->sizeDelta = {760, 120};
    codePanel->anchoredPosition = {0, 20};
    Lumo::UI::Image* field =
        Lumo::UI::Controls::CreateImage("Bg", codePanel->GetObject(), {}, Lumo::Color::White());
    field->GetRectTransform()->StretchToParent();
    Lumo::UI::Text* code = Lumo::UI::Controls::CreateText("GiftCodeText", codePanel->GetObject(), "", 48);
    code->alignment = Lumo::UI::TextAnchor::MiddleLeft;
    code->color = {0.1f, 0.1f, 0.1f, 1};
    // Both texts let taps through to Bg, which Start makes the input's target graphic.
    code->raycastTarget = false;
    code->GetRectTransform()->StretchToParent(24, 10, 24, 10);
    Lumo::UI::Text* placeholder =
        Lumo::UI::Controls::CreateText("Placeholder", codePanel->GetObject(), _("Gift code"), 48);
    placeholder->alignment = Lumo::UI::TextAnchor::MiddleLeft;
    placeholder->color = {0.55f, 0.55f, 0.55f, 1};
    placeholder->raycastTarget = false;
    placeholder->GetRectTransform()->StretchToParent(24, 10, 24, 10);

    PanelButton(openAnim->GetObject(), "CloseBtn", _("Close"), Sprites::ButtonBlue, -200);
    PanelButton(openAnim->GetObject(), "ClaimBtn", _("Claim"), Sprites::ButtonGreen, 200);
}

void GiftCodePopup::Start() {
    Lumo::Object* self = GetObject();
    Lumo::Object* openAnim = self->FindChild("OpenAnim");
    if (!openAnim) {
        return;
    }
    // The unscaled panel size, 900 by 640 as built. Without bg both stay 0 and Refresh leaves the
    // scale alone.
    if (Lumo::Object* bg = openAnim->FindChild("bg")) {
        const Lumo::Vec2 size = bg->GetComponent<Lumo::UI::RectTransform>()->sizeDelta;
        panelWidth = size.x;
        panelHeight = size.y;
    }

    // The art moves under two new parents: the outer one carries the safe-area layout, the inner
    // one takes the scale. Kept apart, the scale cannot alter the size that Refresh measures.
    Lumo::Object* safeObject = Lumo::Object::Create("Safe Area");
    safeArea = safeObject->AddComponent<Lumo::UI::RectTransform>();
    safeObject->SetParent(self);
    safeObject->AddComponent<Core::SafeAreaLayout>();
    Lumo::Object* scaleObject = Lumo::Object::Create("Panel Width");
    scaleRoot = scaleObject->AddComponent<Lumo::UI::RectTransform>();
    scaleObject->SetParent(safeObject);
    scaleRoot->sizeDelta = {0, 0};
    openAnim->SetParent(scaleObject);

    if (Lumo::Object* panel = openAnim->FindChild("RedeemCodePanel")) {
        input = panel->AddComponent<Lumo::UI::InputField>();
        if (Lumo::Object* text = panel->FindChild("GiftCodeText")) {
            input->textComponent = text->GetComponent<Lumo::UI::Text>();
        }
        if (Lumo::Object* placeholder = panel->FindChild("Placeholder")) {
            input->placeholder = placeholder->GetComponent<Lumo::UI::Text>();
        }
        if (Lumo::Object* bg = panel->FindChild("Bg")) {
            input->targetGraphic = bg->GetComponent<Lumo::UI::Image>();
        }
        input->characterLimit = CodeLimit;
        // A paste longer than any code is cut; the player must know the field is not all of it.
        input->onTextCut.AddListener([] { GameToast::Show(CodeCut); });
        // Submitting from the field obeys the claim button's state. Claim itself does not test for
        // an outstanding redemption, so without this check a second code could be sent.
        input->onSubmit.AddListener([this](const std::string&) {
            if (claim && claim->IsInteractable()) {
                Claim();
            }
        });
    }
    if (Lumo::Object* button = openAnim->FindChild("ClaimBtn")) {
        claim = button->GetComponent<Lumo::UI::Button>();
        claim->onClick.AddListener([this] { Claim(); });
    }
    if (Lumo::Object* button = openAnim->FindChild("CloseBtn")) {
        close = button->GetComponent<Lumo::UI::Button>();
        close->onClick.AddListener([this] { Close(); });
    }
    if (Common::AccountServices* services = Common::AccountServices::Current()) {
        // The listener tests this weak handle before it touches the popup, so a result that comes
        // after the object is gone is ignored.
        Lumo::Weak<Lumo::Object> alive(self);
        giftListener = services->GiftCompleted().AddListener([this, alive](bool success) {
            if (alive) {
                OnResult(success);
            }
        });
        // Remembers which event the listener id belongs to; OnDestroy compares the address before
        // it removes anything.
        subscribedTo = &services->GiftCompleted();
    }
    // Comes before the activation, so the field's interactable state is current when it takes the
    // focus.
    Refresh();
    if (input) {
        input->ActivateInputField();
    }
}

void GiftCodePopup::Update() {
    Refresh();
}

void GiftCodePopup::Refresh() {
    if (scaleRoot && safeArea && panelWidth > 0) {
        const Lumo::Vec2 safe = safeArea->Size();
        // The smaller of two scales wins. A safe area of 1080 by 1920 gives 1080 * 0.75 / 900 =
        // 0.9 by width and 1920 * 0.9 / 640 = 2.7 by height, so 0.9 is used. At 1920 by 640 the
        // width asks for 1.6 but the height allows 0.9.
        float scale = safe.x * WidthShare / panelWidth;
        // A safe area too low for that width keeps the whole panel on screen instead.
        if (panelHeight > 0) {
            scale = std::min(scale, safe.y * MaxHeightShare / panelHeight);
        }
        // A negative size would mirror the panel; it is scaled to 0 instead.
        scale = std::max(scale, 0.0f);
        // Written only on a change, because this runs on every update. Comparing x is enough, as x
        // and y are set to the same value.
        if (scaleRoot->GetObject()->LocalScale().x != scale) {
            scaleRoot->GetObject()->SetLocalScale({scale, scale, 1});
        }
    }
    const Common::AccountServices* services = Common::AccountServices::Current();
    // Two separate states: GiftBlocking locks typing and closing, GiftPending locks claiming. A
    // redemption that no longer blocks but is still pending lets the player edit or leave, but not
    // claim again. With no services all three controls stay enabled.
    const bool editable = !services || !services->GiftBlocking();
    if (close) {
        close->interactable = editable;
    }
    if (input) {
        input->interactable = editable;
    }
    if (claim) {
        claim->interactable = !services || !services->GiftPending();
    }
}

void GiftCodePopup::Claim() {
    Lumo::Audio::PlaySound("Button");
    const std::string code = input ? input->GetText() : std::string();
    // With services the text is passed on as it stands, even when blank; the toasts below serve
    // only the case without them.
    if (Common::AccountServices* services = Common::AccountServices::Current()) {
        services->Redeem(code);
        // Updates the controls at once, so a redemption that is now pending locks the claim button
        // before the next update.
        Refresh();
        return;
    }
    GameToast::Show(Lumo::UnicodeText::IsBlank(code) ? EnterCodeFirst : RedeemFailed);
    if (input) {
        input->ActivateInputField();
    }
}

// The close button is disabled in the same state, but Close is virtual and can be called without
// that button, so the rule is checked here too.
void GiftCodePopup::Close() {
    if (const Common::AccountServices* services = Common::AccountServices::Current(); services && services->GiftBlocking()) {
        return;
    }
    Popup::Close();
}

void GiftCodePopup::OnResult(bool success) {
    // Comes first because the field may still be locked from the redemption, and both branches
    // below activate it.
    Refresh();
    if (!input) {
        return;
    }
    if (success) {
        // Ready for the next code: the field is emptied and keeps the keyboard.
        input->SetText("");
        input->ActivateInputField();
    } else {
        // The code stays for the player to correct.
        input->ActivateInputField();
    }
}

void GiftCodePopup::OnDestroy() {
    Common::AccountServices* services = Common::AccountServices::Current();
    // The id means something only to the event that issued it. If other services are current by
    // now, removing it there could hit a different listener, so it is left alone.
    if (services && giftListener && &services->GiftCompleted() == subscribedTo) {
        services->GiftCompleted().RemoveListener(giftListener);
    }
    giftListener = 0;
}

}  // namespace Fondant::Game::Popups
