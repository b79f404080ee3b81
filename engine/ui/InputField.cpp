#include "InputField.h"

#include "EventSystem.h"
#include "FontMetrics.h"
#include "RectTransform.h"
#include "Text.h"
#include "engine/Input.h"

namespace Lumo::UI {

namespace {
size_t CountCodepoints(const std::string& s) {
    size_t n = 0;
    for (size_t pos = 0; pos < s.size(); ++n) {
        FontMetrics::NextCodepoint(s, pos);
    }
    return n;
}
}  // namespace

// Keeps printable characters only, and at most `room` of them.
std::string InputField::Clean(const std::string& raw, size_t room) const {
    std::string out;
    size_t taken = 0;
    for (size_t pos = 0; pos < raw.size() && taken < room;) {
        const size_t start = pos;
        const char32_t cp = FontMetrics::NextCodepoint(raw, pos);
        if (cp < 0x20 || cp == 0x7F || cp == 0xFFFD || cp == 0x2028 || cp == 0x2029) {
            continue;
        }
        out.append(raw, start, pos - start);
        ++taken;
    }
    return out;
}

void InputField::SetText(const std::string& value) {
    const size_t room = characterLimit > 0 ? static_cast<size_t>(characterLimit) : std::string::npos;
    const std::string cleaned = Clean(value, room);
    if (cleaned != content) {
        content = cleaned;
        Refresh();
        onValueChanged.Invoke(content);
    } else {
        Refresh();
    }
}

void InputField::ActivateInputField() {
    if (!IsInteractable()) {
        return;
    }
    if (EventSystem* es = EventSystem::Current(); es && es->Selected() != this) {
        es->SetSelected(this);  // calls OnSelect
    } else {
        focused = true;
    }
    Refresh();
}

void InputField::DeactivateInputField() {
    if (!focused) {
        return;
    }
    focused = false;
    if (EventSystem* es = EventSystem::Current(); es && es->Selected() == this) {
        es->SetSelected(nullptr);
    }
    Refresh();
    onEndEdit.Invoke(content);
}

void InputField::OnPointerClick() {}

void InputField::OnSelect() {
    if (IsInteractable()) {
        focused = true;
        Refresh();
    }
}

void InputField::OnDeselect() {
    DeactivateInputField();
}

void InputField::Update() {
    if (!focused) {
        return;
    }
    if (!IsInteractable()) {
        DeactivateInputField();
        return;
    }
    std::string next = content;
    if (Input::GetKeyDown(Key::Backspace) && !next.empty()) {
        // Drop the last whole code point.
        size_t cut = next.size() - 1;
        while (cut > 0 && (static_cast<unsigned char>(next[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        next.erase(cut);
    }
    const std::string& typed = Input::InputString();
    if (!typed.empty()) {
        const size_t used = CountCodepoints(next);
        size_t room = std::string::npos;
        if (characterLimit > 0) {
            room =
                used >= static_cast<size_t>(characterLimit) ? 0 : static_cast<size_t>(characterLimit) - used;
        }
        next += Clean(typed, room);
    }
    if (next != content) {
        content = std::move(next);
        Refresh();
        onValueChanged.Invoke(content);
    }
    if (Input::GetKeyDown(Key::Return) || Input::GetKeyDown(Key::Escape)) {
        DeactivateInputField();
    }
}

void InputField::LateUpdate() {
    Selectable::LateUpdate();
    if (textComponent) {
        textComponent->showCaret = focused;
    }
}

// Hiding a field is not the player finishing an edit: the focus goes without onEndEdit
// (listeners may belong to a screen that is being torn down).
void InputField::OnDisable() {
    Selectable::OnDisable();
    if (focused) {
        focused = false;
        if (EventSystem* es = EventSystem::Current(); es && es->Selected() == this) {
            es->SetSelected(nullptr);
        }
        Refresh();
    }
}

void InputField::Refresh() {
    if (textComponent) {
        // One line that scrolls: when the content is wider than the box, the end being typed
        // stays in view.
        textComponent->horizontalOverflow = HorizontalWrapMode::Overflow;
        const RectTransform* rt = textComponent->GetRectTransform();
        const float width = rt ? rt->GetRect().width : 0;
        const float size = static_cast<float>(textComponent->fontSize);
        size_t start = 0;
        if (width > 0) {
            while (start < content.size() &&
                   FontMetrics::Width(std::string_view(content).substr(start), size) > width) {
                FontMetrics::NextCodepoint(content, start);
            }
        }
        textComponent->text = content.substr(start);
        textComponent->showCaret = focused;
    }
    if (placeholder) {
        placeholder->SetEnabled(content.empty() && !focused);
    }
}

}  // namespace Lumo::UI
