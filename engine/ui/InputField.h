#pragma once

#include <string>

#include "Listeners.h"
#include "Selectable.h"

namespace Lumo::UI {

class Text;

// A single-line text field. A press focuses it; while focused it takes the keyboard text of
// each frame at the caret (line breaks and control characters are dropped; a paste arrives as
// text and follows the same rules), Left and Right move the caret by a character, Home and End
// to either end, Backspace and Delete remove the character before or after it, Return or
// Escape ends editing (Return also submits), and a press elsewhere takes the focus away.
// `characterLimit` (0: none) counts characters, not bytes. The text component shows one line; content wider than it
// scrolls so that the caret stays visible.
class InputField : public Selectable {
public:
    Text* textComponent = nullptr;  // shows the content
    Text* placeholder = nullptr;    // shown while the content is empty
    int characterLimit = 0;
    Listeners<const std::string&> onValueChanged;
    Listeners<const std::string&> onEndEdit;
    // Return pressed while editing: the player is done and wants the form sent.
    Listeners<const std::string&> onSubmit;
    // Typed or pasted text met the character limit and what did not fit was left out.
    Listeners<> onTextCut;

    const std::string& GetText() const { return content; }
    // Applies the same rules as typing: single line, within the limit.
    void SetText(const std::string& value);
    bool IsFocused() const { return focused; }
    // The caret as a byte offset into the text, always on a character boundary.
    size_t CaretPosition() const { return caret; }
    void MoveCaretTo(size_t position);
    void ActivateInputField();
    void DeactivateInputField();

    void OnPointerClick() override;
    void OnSelect() override;
    void OnDeselect() override;

protected:
    void Update() override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    // The printable part of `raw`, at most `room` characters; `cut` tells whether printable text
    // was left out for want of room.
    std::string Clean(const std::string& raw, size_t room, bool& cut) const;
    void Refresh();
    std::string content;
    bool focused = false;
    size_t caret = 0;   // byte offset into content
    size_t scroll = 0;  // first byte shown
};

}  // namespace Lumo::UI
