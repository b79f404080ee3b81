/*
 * Records immediate-mode controls as a list of draw commands for the current frame. The first call
 * in a new frame clears the list and the open areas; only the id of the held button lives on,
 * which is how a press and a later release are matched without button objects. Layout calls take
 * their rectangles from the innermost open area and then go through the plain calls.
 */
#include "Gui.h"

#include <functional>

#include "engine/Input.h"
#include "engine/Time.h"

namespace Lumo::UI {

namespace {

struct AreaState {
    Rect area;
    float cursor = 0;  // y of the next control, GUI space
};

struct GuiState {
    int64_t frame = -1;
    std::vector<Gui::Command> commands;
    std::vector<AreaState> areas;
    size_t activeId = 0;  // the button holding the press, 0 for none
    // Whether the holding button was called in the pass of `frame`.
    bool activeSeenThisFrame = false;
};

GuiState& State() {
    static GuiState state;
    return state;
}

constexpr float Padding = 6;
constexpr float Spacing = 4;
constexpr float LabelHeight = Gui::FontSize * 1.4f;
constexpr float ButtonHeight = Gui::FontSize * 2.0f;

// Identity comes from the label and rectangle alone: a button that moves or changes its text while
// held becomes another one and loses the press, and two identical ones share an id. The low bit is
// set because 0 means no button.
size_t IdOf(Rect area, std::string_view text) {
    size_t h = std::hash<std::string_view>{}(text);
    for (float v : {area.x, area.y, area.width, area.height}) {
        h = h * 1000003u ^ std::hash<float>{}(v);
    }
    return h | 1;
}

Rect NextInArea(float height) {
    GuiState& s = State();
    if (s.areas.empty()) {
        // Outside an area the control gets no width and sits at the origin.
        return Rect{0, 0, 0, height};
    }
    AreaState& a = s.areas.back();
    // In an area at y 100 the first label lands at 106 and is 22.4 high; the cursor goes from 6 to
    // 32.4, so the next control starts at 132.4. An area 200 wide gives controls 188 wide.
    const Rect r{a.area.x + Padding, a.area.y + a.cursor, a.area.width - 2 * Padding, height};
    a.cursor += height + Spacing;
    return r;
}

}  // namespace

void Gui::BeginFrameIfNeeded() {
    GuiState& s = State();
    if (s.frame != Time::FrameCount()) {
        // A button that vanished while held lets go of the press.
        if (!s.activeSeenThisFrame) {
            s.activeId = 0;
        }
        s.frame = Time::FrameCount();
        s.commands.clear();
        s.areas.clear();
        s.activeSeenThisFrame = false;
    }
}

const std::vector<Gui::Command>& Gui::Commands() {
    static const std::vector<Command> none;
    // A list left from an earlier frame is withheld, not cleared.
    return State().frame == Time::FrameCount() ? State().commands : none;
}

Vec2 Gui::ScreenToGui(Vec2 screen) {
    return {screen.x, static_cast<float>(Screen::Height()) - screen.y};
}

Rect Gui::GuiToScreen(Rect area) {
    // Flipping y also swaps which edge is the origin, hence the height: on a screen 600 high, an
    // area at y 20 and 50 high starts at 530 from the bottom.
    return Rect{area.x, static_cast<float>(Screen::Height()) - area.y - area.height, area.width, area.height};
}

void Gui::Box(Rect area, std::string_view text) {
    BeginFrameIfNeeded();
    State().commands.push_back({Command::Kind::Box, area, std::string(text), false});
}

void Gui::Label(Rect area, std::string_view text) {
    BeginFrameIfNeeded();
    State().commands.push_back({Command::Kind::Label, area, std::string(text), false});
}

bool Gui::Button(Rect area, std::string_view text) {
    BeginFrameIfNeeded();
    GuiState& s = State();
    const size_t id = IdOf(area, text);
    const bool inside = area.Contains(ScreenToGui(Input::MousePosition()));
    bool clicked = false;
    // Only a press that begins inside takes hold; dragging a held pointer onto the button does
    // not.
    if (Input::GetMouseButtonDown(0) && inside) {
        s.activeId = id;
    }
    // Tested after the press, so a press and release in the same frame still click. A release
    // outside ends the hold without a click.
    if (s.activeId == id) {
        s.activeSeenThisFrame = true;
        if (Input::GetMouseButtonUp(0)) {
            clicked = inside;
            s.activeId = 0;
        }
    }
    // Stays true while the pointer is held but has slid off, and is already false on the release
    // frame.
    s.commands.push_back({Command::Kind::Button, area, std::string(text), s.activeId == id});
    return clicked;
}

void Gui::BeginArea(Rect area, bool box) {
    BeginFrameIfNeeded();
    if (box) {
        Box(area);
    }
    // Areas are in absolute GUI coordinates: a nested one is not offset by the area around it.
    State().areas.push_back({area, Padding});
}

void Gui::EndArea() {
    // An EndArea without a matching BeginArea is ignored; an area left open is dropped at the next
    // frame's start.
    if (!State().areas.empty()) {
        State().areas.pop_back();
    }
}

void Gui::LayoutLabel(std::string_view text) {
    Label(NextInArea(LabelHeight), text);
}

bool Gui::LayoutButton(std::string_view text) {
    return Button(NextInArea(ButtonHeight), text);
}

}  // namespace Lumo::UI
