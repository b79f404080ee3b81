#include "host/DocumentView.h"

#include <algorithm>
#include <cmath>

#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/ui/Controls.h"
#include "engine/ui/FontMetrics.h"
#include "engine/ui/Image.h"
#include "engine/ui/NavigationInput.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace OstrelHost {

namespace UI = Lumo::UI;

namespace {

void Place(UI::RectTransform* rect, Lumo::Vec2 from, Lumo::Vec2 to) {
    rect->anchorMin = from;
    rect->anchorMax = to;
    rect->sizeDelta = {0, 0};
    rect->anchoredPosition = {0, 0};
}

}  // namespace

DocumentView* DocumentView::Create(Lumo::Object* parent, const std::string& source, int fontSize) {
    UI::RectTransform* area = UI::Controls::CreateRect("Document", parent);
    area->StretchToParent();
    DocumentView* view = area->GetObject()->AddComponent<DocumentView>();
    view->source = source;
    // A last line break ends the file, not the text: no empty line at the bottom of the last page.
    while (!view->source.empty() && (view->source.back() == '\n' || view->source.back() == '\r')) {
        view->source.pop_back();
    }

    view->text = UI::Controls::CreateText("Document Text", area->GetObject(), "", fontSize);
    view->text->alignment = UI::TextAnchor::UpperLeft;
    view->text->color = Lumo::Color{0.15f, 0.1f, 0.2f, 1};
    view->text->raycastTarget = false;
    Place(view->text->GetRectTransform(), {0, 0}, {0.93f, 1});

    view->track = UI::Controls::CreateImage("Scroll Bar", area->GetObject(), {}, Lumo::Color{0.85f, 0.8f, 0.78f, 1});
    Place(view->track->GetRectTransform(), {0.955f, 0}, {1, 1});
    view->thumb =
        UI::Controls::CreateImage("Scroll Thumb", view->track->GetObject(), {}, Lumo::Color{0.45f, 0.25f, 0.55f, 1});
    view->Wrap();
    view->Refresh();
    return view;
}

UI::RectTransform* DocumentView::Track() const {
    return track->GetRectTransform();
}

UI::RectTransform* DocumentView::Thumb() const {
    return thumb->GetRectTransform();
}

int DocumentView::LastFirstLine() const {
    return std::max(0, LineCount() - visible);
}

void DocumentView::ScrollBy(int count) {
    ScrollTo(first + count);
}

void DocumentView::ScrollTo(int line) {
    const int next = std::clamp(line, 0, LastFirstLine());
    if (next != first) {
        first = next;
        Refresh();
    }
}

void DocumentView::Wrap() {
    const Lumo::Vec2 size = text->GetRectTransform()->Size();
    // The size the player asked texts to be; the lines shown always fit the box at it, so the
    // text never needs to shrink.
    const float fontPixels = text->WantedSize();
    if (size.x == wrappedWidth && size.y == wrappedHeight && fontPixels == wrappedFont) {
        return;
    }
    wrappedFont = fontPixels;
    // Keep the reader at the same place in the text when the lines wrap anew.
    const float at = lines.empty() ? 0 : static_cast<float>(first) / static_cast<float>(lines.size());
    wrappedWidth = size.x;
    wrappedHeight = size.y;
    text->text = source;
    text->horizontalOverflow = UI::HorizontalWrapMode::Wrap;
    lines = text->WrapLinesAt(size.x, fontPixels);
    // Drawn as wrapped here, so the box never wraps a line a second time.
    text->horizontalOverflow = UI::HorizontalWrapMode::Overflow;
    lineHeight = UI::FontMetrics::LineHeight(fontPixels) * text->lineSpacing;
    visible = lineHeight > 0 ? std::max(1, static_cast<int>((size.y + 1e-3f) / lineHeight)) : 1;
    first = std::clamp(static_cast<int>(std::lround(at * static_cast<float>(lines.size()))), 0, LastFirstLine());
    Refresh();
}

void DocumentView::Refresh() {
    std::string shown;
    const int end = std::min(LineCount(), first + visible);
    for (int i = first; i < end; ++i) {
        if (i > first) {
            shown += '\n';
        }
        shown += lines[static_cast<size_t>(i)];
    }
    text->text = std::move(shown);
    // A text that fits whole needs no bar.
    const bool scrolls = LineCount() > visible;
    track->GetObject()->SetActive(scrolls);
    if (scrolls) {
        const float count = static_cast<float>(LineCount());
        Place(thumb->GetRectTransform(), {0, 1 - static_cast<float>(first + visible) / count},
              {1, 1 - static_cast<float>(first) / count});
    }
}

void DocumentView::Update() {
    Wrap();
    HandlePointer();
    HandleKeys();
}

void DocumentView::HandlePointer() {
    const Lumo::Vec2 pointer = Lumo::Input::MousePosition();
    if (const float wheel = Lumo::Input::MouseScrollDelta(); wheel != 0) {
        // Turned away from the player: back towards the start.
        const long steps = std::lround(wheel * WheelLines);
        ScrollBy(static_cast<int>(steps != 0 ? -steps : (wheel > 0 ? -1 : 1)));
    }
    if (Lumo::Input::GetMouseButtonDown(0)) {
        drag = Drag::None;
        dragFromY = pointer.y;
        dragFromLine = first;
        const bool scrolls = track->GetObject()->ActiveSelf();
        if (scrolls && Thumb()->ContainsScreenPoint(pointer)) {
            drag = Drag::Thumb;
        } else if (scrolls && Track()->ContainsScreenPoint(pointer)) {
            // A press on the bar beside the thumb turns a page towards it.
            const int page = std::max(1, visible - 1);
            ScrollBy(pointer.y > Thumb()->ScreenRect().Center().y ? -page : page);
        } else if (text->GetRectTransform()->ContainsScreenPoint(pointer)) {
            drag = Drag::Text;
        }
    }
    if (drag != Drag::None && Lumo::Input::GetMouseButton(0)) {
        const float moved = pointer.y - dragFromY;  // screen y grows upwards
        if (drag == Drag::Text) {
            // The text follows the pointer: pushed up, the later lines come into view.
            const float linePixels = lineHeight * text->GetRectTransform()->Frame().scale.y;
            if (linePixels > 0) {
                ScrollTo(dragFromLine + static_cast<int>(std::lround(moved / linePixels)));
            }
        } else {
            const float trackPixels = Track()->ScreenRect().height;
            if (trackPixels > 0) {
                const float linesPerPixel = static_cast<float>(LineCount()) / trackPixels;
                ScrollTo(dragFromLine - static_cast<int>(std::lround(moved * linesPerPixel)));
            }
        }
    }
    if (Lumo::Input::GetMouseButtonUp(0) || !Lumo::Input::GetMouseButton(0)) {
        drag = Drag::None;
    }
}

void DocumentView::HandleKeys() {
    using Lumo::Input;
    using Lumo::Key;
    using Lumo::PadButton;
    using Lumo::UI::NavigationInput;
    const int page = std::max(1, visible - 1);
    // The d-pad and the stick move a line as the arrows do; the shoulders turn a page, the right
    // one onwards as it travels onwards on the map.
    if (lineKeys && NavigationInput::Up(GetObject())) {
        ScrollBy(-1);
    }
    if (lineKeys && NavigationInput::Down(GetObject())) {
        ScrollBy(1);
    }
    if (Input::GetKeyDown(Key::PageUp) || Input::GetPadButtonDown(PadButton::LeftShoulder)) {
        ScrollBy(-page);
    }
    if (Input::GetKeyDown(Key::PageDown) || Input::GetPadButtonDown(PadButton::RightShoulder)) {
        ScrollBy(page);
    }
    if (Input::GetKeyDown(Key::Home)) {
        ScrollTo(0);
    }
    if (Input::GetKeyDown(Key::End)) {
        ScrollTo(LastFirstLine());
    }
}

}  // namespace OstrelHost
