#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"

namespace Lumo::UI {
class Image;
class RectTransform;
class Text;
}  // namespace Lumo::UI

namespace OstrelHost {

// A long text to read in a box: the lines that fit, and a scroll bar beside them. The mouse
// wheel, a drag on the text or on the bar, a press on the bar, the arrow keys, Page Up, Page Down,
// Home and End, and the pad's d-pad, stick and shoulders move through it a line or a page at a
// time. The text is wrapped again whenever the box changes width (a window resized, turned, or
// made full screen).
class DocumentView : public Lumo::Component {
public:
    // Wheel steps move this many lines.
    static constexpr int WheelLines = 3;
    // The arrows, the d-pad and the stick move a line (off where they move a focus instead).
    bool lineKeys = true;

    // Fills `parent` (which carries a RectTransform) with the view of `text`.
    static DocumentView* Create(Lumo::Object* parent, const std::string& text, int fontSize);

    void ScrollBy(int lines);
    void ScrollTo(int line);
    // The first line on show, every line of the wrapped text, and how many fit the box.
    int FirstLine() const { return first; }
    int LineCount() const { return static_cast<int>(lines.size()); }
    int VisibleLines() const { return visible; }
    int LastFirstLine() const;
    // Canvas units from one line to the next.
    float LineHeight() const { return lineHeight; }
    Lumo::UI::Text* TextArea() const { return text; }
    Lumo::UI::RectTransform* Track() const;
    Lumo::UI::RectTransform* Thumb() const;

protected:
    void Update() override;

private:
    // Wraps the text at the box's width, if that changed since the last time.
    void Wrap();
    // Shows the lines from `first` on and sets the scroll bar's thumb by them.
    void Refresh();
    void HandlePointer();
    void HandleKeys();

    std::string source;
    std::vector<std::string> lines;
    Lumo::UI::Text* text = nullptr;
    Lumo::UI::Image* track = nullptr;
    Lumo::UI::Image* thumb = nullptr;
    float wrappedWidth = -1;
    float wrappedHeight = -1;
    float wrappedFont = -1;
    float lineHeight = 0;
    int first = 0;
    int visible = 1;
    enum class Drag { None, Text, Thumb } drag = Drag::None;
    float dragFromY = 0;
    int dragFromLine = 0;
};

}  // namespace OstrelHost
