/*
 * Builds ready-wired controls: each function creates an object, gives it a RectTransform, adds the
 * component and fills in its fields. Buttons and input fields are put together from the image and
 * text builders. The image shares an object with the control, so a touch on it leads straight
 * there, and the texts are children stretched inside it.
 */
#include "Controls.h"

#include "Button.h"
#include "Canvas.h"
#include "CanvasScaler.h"
#include "EventSystem.h"
#include "Image.h"
#include "InputField.h"
#include "RectTransform.h"
#include "Text.h"
#include "engine/Object.h"

namespace Lumo::UI {

Canvas* Controls::CreateCanvas(const std::string& name, int sortingOrder, Vec2 referenceResolution) {
    Object* root = Object::Create(name);
    root->AddComponent<RectTransform>();
    Canvas* canvas = root->AddComponent<Canvas>();
    canvas->sortingOrder = sortingOrder;
    // Both sides must be positive; the default {0, 0} leaves the canvas without a scaler.
    if (referenceResolution.x > 0 && referenceResolution.y > 0) {
        CanvasScaler* scaler = root->AddComponent<CanvasScaler>();
        scaler->uiScaleMode = ScaleMode::ScaleWithScreenSize;
        scaler->referenceResolution = referenceResolution;
        scaler->matchWidthOrHeight = 0.5f;
    }
    // Controls get their presses through an event system. Ensure returns the current one if there
    // is one, so several canvases share it.
    EventSystem::Ensure();
    return canvas;
}

RectTransform* Controls::CreateRect(const std::string& name, Object* parent) {
    return Object::Create(name, parent)->AddComponent<RectTransform>();
}

Image* Controls::CreateImage(const std::string& name, Object* parent, const std::string& sprite,
                             Color color) {
    Object* o = Object::Create(name, parent);
    o->AddComponent<RectTransform>();
    Image* image = o->AddComponent<Image>();
    image->sprite = sprite;
    image->color = color;
    return image;
}

Text* Controls::CreateText(const std::string& name, Object* parent, const std::string& value, int fontSize) {
    Object* o = Object::Create(name, parent);
    o->AddComponent<RectTransform>();
    Text* text = o->AddComponent<Text>();
    text->text = value;
    text->fontSize = fontSize;
    // Graphics take touches by default. A caption left that way would swallow presses meant for a
    // control that it covers but is not a child of.
    text->raycastTarget = false;
    return text;
}

Button* Controls::CreateButton(const std::string& name, Object* parent, const std::string& label,
                               const std::string& sprite) {
    Image* image = CreateImage(name, parent, sprite);
    Button* button = image->GetObject()->AddComponent<Button>();
    // The graphic whose tint shows the button's state; it is also the surface that takes the
    // touch, since the label does not.
    button->targetGraphic = image;
    Text* text = CreateText("Text", image->GetObject(), label, 28);
    text->alignment = TextAnchor::MiddleCenter;
    text->color = Color{0.2f, 0.12f, 0.1f, 1};
    text->GetRectTransform()->StretchToParent();
    return button;
}

InputField* Controls::CreateInputField(const std::string& name, Object* parent,
                                       const std::string& placeholderText) {
    Image* image = CreateImage(name, parent);
    InputField* field = image->GetObject()->AddComponent<InputField>();
    field->targetGraphic = image;
    // Pass 0 makes the placeholder, pass 1 the content text. They share alignment, size and
    // insets, so typed text starts where the hint stood.
    for (int i = 0; i < 2; ++i) {
        Text* t = CreateText(i == 0 ? "Placeholder" : "Text", image->GetObject(),
                             i == 0 ? placeholderText : "", 28);
        t->alignment = TextAnchor::MiddleLeft;
        // No wrapping: the field itself cuts its content to the part that fits on one line.
        t->horizontalOverflow = HorizontalWrapMode::Overflow;
        t->color = i == 0 ? Color{0.5f, 0.5f, 0.5f, 1} : Color{0.1f, 0.1f, 0.1f, 1};
        t->GetRectTransform()->StretchToParent(10, 6, 10, 6);
        (i == 0 ? field->placeholder : field->textComponent) = t;
    }
    return field;
}

}  // namespace Lumo::UI
