/*
 * Edits one line of UTF-8 text with byte offsets for the caret and the scroll position, stepped so
 * that they do not split a character. Update gathers a frame's keys and typed text into a copy,
 * stores it, calls Refresh and only then tells the listeners. Refresh pushes the visible slice,
 * caret and placeholder state to the text components. Focus is tied to the event system's
 * selection: each can end the other, so the focus flag is cleared before the selection is touched.
 */
#include "InputField.h"

#include <algorithm>
#include <string_view>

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

// UTF-8 bytes after the first of a character have the form 10xxxxxx.
bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// In "aé" (3 bytes) this steps from 3 over the continuation byte at 2 to 1; at 0 it stays.
size_t PreviousBoundary(const std::string& s, size_t pos) {
    if (pos == 0) {
        return 0;
    }
    --pos;
    while (pos > 0 && IsContinuation(s[pos])) {
        --pos;
    }
    return pos;
}

size_t NextBoundary(const std::string& s, size_t pos) {
    if (pos >= s.size()) {
        return s.size();
    }
    ++pos;
    while (pos < s.size() && IsContinuation(s[pos])) {
        ++pos;
    }
    return pos;
}
}  // namespace

// Keeps printable characters only, and at most `room` of them.
std::string InputField::Clean(const std::string& raw, size_t room, bool& cut) const {
    std::string out;
    size_t taken = 0;
    cut = false;
    for (size_t pos = 0; pos < raw.size();) {
        const size_t start = pos;
        const char32_t cp = FontMetrics::NextCodepoint(raw, pos);
        // Control characters, delete, malformed bytes and the line and paragraph separators. They
        // are skipped before the room test, so they use up no room and do not set `cut`: a lone
        // line break in a full field is not reported.
        if (cp < 0x20 || cp == 0x7F || cp == 0xFFFD || cp == 0x2028 || cp == 0x2029) {
            continue;
        }
        if (taken >= room) {
            cut = true;
            break;
        }
        out.append(raw, start, pos - start);
        ++taken;
    }
    return out;
}

// The caret goes to the end even when the text is unchanged, but listeners hear only of a real
// change. Text over the limit is shortened without onTextCut.
void InputField::SetText(const std::string& value) {
    const size_t room = characterLimit > 0 ? static_cast<size_t>(characterLimit) : std::string::npos;
    bool cut = false;
    const std::string cleaned = Clean(value, room, cut);
    caret = cleaned.size();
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
        // Selecting takes the focus from any other field. The branch below serves a field that is
        // already selected, or the case of no event system.
        es->SetSelected(this);  // calls OnSelect
    } else {
        focused = true;
    }
    caret = content.size();
    Refresh();
}

void InputField::MoveCaretTo(size_t position) {
    position = std::min(position, content.size());
    // Steps back to the start of a character: in "aé", position 2 becomes 1. The end of the text
    // is a boundary already.
    while (position > 0 && position < content.size() && IsContinuation(content[position])) {
        --position;
    }
    caret = position;
    Refresh();
}

void InputField::DeactivateInputField() {
    if (!focused) {
        return;
    }
    // Must come before the selection is cleared: that calls OnDeselect, which comes back here and
    // has to return at once, or onEndEdit would fire twice.
    focused = false;
    if (EventSystem* es = EventSystem::Current(); es && es->Selected() == this) {
        es->SetSelected(nullptr);
    }
    Refresh();
    onEndEdit.Invoke(content);
}

// Nothing left to do: the press already selected the field, which gave it the focus.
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
    // A field that stops being interactable while focused ends its edit, and onEndEdit does fire.
    if (!IsInteractable()) {
        DeactivateInputField();
        return;
    }
    // Work on copies, so several keys in one frame give a single change notice. They apply in a
    // fixed order: caret moves, deletions, then typed text at the resulting caret.
    std::string next = content;
    size_t at = std::min(caret, next.size());
    if (Input::GetKeyDown(Key::Home)) {
        at = 0;
    }
    if (Input::GetKeyDown(Key::End)) {
        at = next.size();
    }
    if (Input::GetKeyDown(Key::Left)) {
        at = PreviousBoundary(next, at);
    }
    if (Input::GetKeyDown(Key::Right)) {
        at = NextBoundary(next, at);
    }
    if (Input::GetKeyDown(Key::Backspace) && at > 0) {
        // The whole code point before the caret.
        const size_t cut = PreviousBoundary(next, at);
        next.erase(cut, at - cut);
        at = cut;
    }
    if (Input::GetKeyDown(Key::Delete) && at < next.size()) {
        next.erase(at, NextBoundary(next, at) - at);
    }
    const std::string& typed = Input::InputString();
    if (!typed.empty()) {
        const size_t used = CountCodepoints(next);
        size_t room = std::string::npos;
        if (characterLimit > 0) {
            // The text can already be over the limit if that was lowered: with limit 5 and 7
            // characters the unsigned difference would wrap to a huge room.
            room =
                used >= static_cast<size_t>(characterLimit) ? 0 : static_cast<size_t>(characterLimit) - used;
        }
        bool cut = false;
        const std::string inserted = Clean(typed, room, cut);
        next.insert(at, inserted);
        at += inserted.size();
        if (cut) {
            // Runs before the content is stored, so GetText still gives the old text to these
            // listeners.
            onTextCut.Invoke();
        }
    }
    const bool moved = at != caret;
    caret = at;
    if (next != content) {
        content = std::move(next);
        Refresh();
        onValueChanged.Invoke(content);
    } else if (moved) {
        Refresh();
    }
    // Read after the typed text is stored, so characters arriving in the same frame as Return are
    // part of what is submitted. onEndEdit fires before onSubmit.
    const bool submit = Input::GetKeyDown(Key::Return);
    if (submit || Input::GetKeyDown(Key::Escape)) {
        DeactivateInputField();
        if (submit) {
            onSubmit.Invoke(content);
        }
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
        // Cleared first, so the OnDeselect that follows finds no focus and does not fire
        // onEndEdit.
        focused = false;
        if (EventSystem* es = EventSystem::Current(); es && es->Selected() == this) {
            es->SetSelected(nullptr);
        }
        Refresh();
    }
}

void InputField::Refresh() {
    caret = std::min(caret, content.size());
    if (textComponent) {
        // One line that scrolls: the caret always stays in view, and as much as fits is shown
        // to either side of it.
        textComponent->horizontalOverflow = HorizontalWrapMode::Overflow;
        const RectTransform* rt = textComponent->GetRectTransform();
        const float width = rt ? rt->GetRect().width : 0;
        const float size = textComponent->DrawnSize();
        const std::string_view all(content);
        // Take a width of 100 and one-byte characters 10 wide. With 15 of them and the caret at
        // 15, scroll moves to 5. Delete down to 12 and it falls back to 2, where the last ten just
        // fit. Move the caret to 1 and scroll becomes 1, with the slice ending at 11.
        scroll = std::min(scroll, caret);
        size_t end = content.size();
        // With no width to measure against, everything from scroll on is shown.
        if (width > 0) {
            while (scroll < caret && FontMetrics::Width(all.substr(scroll, caret - scroll), size) > width) {
                scroll = NextBoundary(content, scroll);
            }
            // Room left after a deletion: show more of what lies before.
            while (scroll > 0 &&
                   FontMetrics::Width(all.substr(PreviousBoundary(content, scroll)), size) <= width) {
                scroll = PreviousBoundary(content, scroll);
            }
            while (end > caret && FontMetrics::Width(all.substr(scroll, end - scroll), size) > width) {
                end = PreviousBoundary(content, end);
            }
        }
        textComponent->text = content.substr(scroll, end - scroll);
        // The text component holds only the slice, so the caret is given as a byte offset within
        // it.
        textComponent->caretPosition = static_cast<int>(caret - scroll);
        textComponent->showCaret = focused;
    }
    if (placeholder) {
        // Focus alone hides the hint, even while the field is still empty.
        placeholder->SetEnabled(content.empty() && !focused);
    }
}

}  // namespace Lumo::UI
