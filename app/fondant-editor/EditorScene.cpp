/*
 * Builds the level editor's screen and the play-test that can be started from it, and moves
 * between the two. The level, brush, mode and messages live in the current EditorSession, which
 * must exist before the editor scene is built; the controls merely show it. In a frame
 * EditorScreen takes keys, then the pointer, passes edits to the session's model, polls the
 * difficulty and comparison work, and last rewrites the controls from the session. Play hands the
 * level over through PlayTestLevel and loads the play-test scene; PlayTestReturn clears it and
 * loads the editor again.
 */
#include "EditorScene.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <array>
#include <cstdio>
#include <functional>

#include "EditorSession.h"
#include "LevelDiff.h"
#include "common/Goal.h"
#include "common/PlayTestLevel.h"
#include "common/PuzzleMatchManager.h"
#include "core/EnumNames.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Controls.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "scenes/GameSceneBuilder.h"
#include "scenes/KitNavigation.h"
#include "scenes/Launch.h"

namespace Fondant::Editor {

namespace {

using namespace Game::Common;
namespace UI = Lumo::UI;
using Lumo::Color;
using Lumo::Vec2;

// The parts of the screen are placed by hand in these units. Five palette columns of 48 end at
// 250, left of the board; the board ends at 268 + 540 = 808, before the members panel at 822, and
// at 58 + 540 = 598, above the difficulty panel at 606.
constexpr float LayoutWidth = 1280;
constexpr float LayoutHeight = 800;
constexpr float BoardLeft = 268;
constexpr float BoardTop = 58;
constexpr float BoardSide = 540;

const Color Ink{1, 1, 1, 1};
const Color Dim{0.78f, 0.72f, 0.88f, 1};
const Color Backdrop{0.20f, 0.12f, 0.30f, 1};
const Color PanelColor{0.28f, 0.18f, 0.40f, 1};
const Color ButtonColor{0.45f, 0.33f, 0.62f, 1};
const Color OnColor{0.98f, 0.80f, 0.25f, 1};
const Color WarnColor{1, 0.62f, 0.55f, 1};

// Places a control by its top-left corner in the editor's 1280 x 800 layout.
void Place(UI::RectTransform* rect, float left, float top, float width, float height) {
    // Anchor and pivot both sit at the parent's top left, where y grows upwards; that is why top
    // is negated. With them equal, sizeDelta is the plain width and height.
    rect->anchorMin = rect->anchorMax = {0, 1};
    rect->pivot = {0, 1};
    rect->anchoredPosition = {left, -top};
    rect->sizeDelta = {width, height};
}

UI::Text* Label(Lumo::Object* parent, const std::string& name, const std::string& text, float left, float top,
                float width, float height, int size = 15, UI::TextAnchor align = UI::TextAnchor::MiddleLeft) {
    UI::Text* label = UI::Controls::CreateText(name, parent, text, size);
    Place(label->GetRectTransform(), left, top, width, height);
    label->alignment = align;
    label->color = Ink;
    // Keeps the text from taking the pointer away from what lies under it.
    label->raycastTarget = false;
    return label;
}

UI::Button* Button(Lumo::Object* parent, const std::string& name, const std::string& text, float left, float top,
                   float width, float height, std::function<void()> onClick) {
    UI::Button* button = UI::Controls::CreateButton(name, parent, text);
    Place(button->GetObject()->GetComponent<UI::RectTransform>(), left, top, width, height);
    button->GetObject()->GetComponent<UI::Image>()->color = ButtonColor;
    if (UI::Text* label = button->GetObject()->GetComponentInChildren<UI::Text>()) {
        label->fontSize = 14;
        label->color = Ink;
    }
    // The action is moved into the listener list, so onClick is empty after this line.
    button->onClick.AddListener(std::move(onClick));
    return button;
}

// The sprite of a tile is the name of its enum value. Null, a hole and a random candy give the
// empty string, and callers rely on that: RefreshBoard takes a CandyTile without a sprite for the
// random one.
std::string SpriteOf(const LevelTile* tile) {
    if (const auto* candy = dynamic_cast<const CandyTile*>(tile)) {
        return candy->type == CandyType::RandomCandy ? std::string() : std::string(Core::EnumName(candy->type));
    }
    if (const auto* special = dynamic_cast<const SpecialCandyTile*>(tile)) {
        return std::string(Core::EnumName(special->type));
    }
    if (const auto* block = dynamic_cast<const SpecialBlockTile*>(tile)) {
        return std::string(Core::EnumName(block->type));
    }
    if (const auto* collectable = dynamic_cast<const CollectableTile*>(tile)) {
        return std::string(Core::EnumName(collectable->type));
    }
    return {};
}

// One button of the palette. The sprite and the mark exclude each other in the entries made below:
// a brush without a picture shows its mark.
struct PaletteEntry {
    Brush brush;
    std::string name;    // shown under the palette when chosen
    std::string sprite;  // empty: drawn as a label
    std::string mark;    // the label of a brush without a sprite
};

// Entries come from the enums, so a new member gets its button by itself, provided a sprite of the
// same name exists. Their order is the order of the buttons.
std::vector<PaletteEntry> Palette() {
    std::vector<PaletteEntry> entries;
    entries.push_back({{BrushKind::Empty, 0}, "empty cell (fills from above)", "CellBackgroundLight", ""});
    entries.push_back({{BrushKind::Hole, 0}, "hole (no cell)", "", "hole"});
    entries.push_back({{BrushKind::Candy, static_cast<int>(CandyType::RandomCandy)},
                       "random candy", "", "?"});
    for (const auto& member : EnumMembers(CandyType{})) {
        // The random candy was added above with a "?" because it has no sprite; without this test
        // it would appear twice.
        if (member.value != CandyType::RandomCandy) {
            entries.push_back({{BrushKind::Candy, static_cast<int>(member.value)}, std::string(member.name),
                               std::string(member.name), ""});
        }
    }
    for (const auto& member : EnumMembers(SpecialCandyType{})) {
        entries.push_back({{BrushKind::Special, static_cast<int>(member.value)}, std::string(member.name),
                           std::string(member.name), ""});
    }
    for (const auto& member : EnumMembers(SpecialBlockType{})) {
        entries.push_back({{BrushKind::Block, static_cast<int>(member.value)}, std::string(member.name),
                           std::string(member.name), ""});
    }
    for (const auto& member : EnumMembers(CollectableType{})) {
        entries.push_back({{BrushKind::Collectable, static_cast<int>(member.value)}, std::string(member.name),
                           std::string(member.name), ""});
    }
    for (const auto& member : EnumMembers(ElementType{})) {
        // None is offered as a brush too: painting it takes an element away, so it gets words and
        // a label in place of a sprite.
        const bool none = member.value == ElementType::None;
        entries.push_back({{BrushKind::Element, static_cast<int>(member.value)},
                           none ? "no element (clears honey, ice, syrup)" : std::string(member.name),
                           none ? "" : std::string(member.name), none ? "clear" : ""});
    }
    return entries;
}

// A goal that asks for what the brush paints, so a designer picks a brush and adds its goal.
std::unique_ptr<Goal> GoalFor(const Brush& brush) {
    switch (brush.kind) {
        case BrushKind::Candy:
        case BrushKind::Special: {
            auto goal = std::make_unique<CollectCandyGoal>();
            // A candy's value is used as the colour directly. Special candies are numbered in
            // groups of six, with the colours in the same order in each group, so the remainder is
            // the colour: value 8 gives 8 % 6 = 2.
            const int colour = brush.kind == BrushKind::Candy ? brush.value : brush.value % 6;
            if (brush.value == static_cast<int>(CandyType::RandomCandy) ||
                (brush.kind == BrushKind::Special && brush.value == static_cast<int>(SpecialCandyType::ColorBomb))) {
                return nullptr;
            }
            goal->candyType = static_cast<CandyColor>(colour);
            // A starting amount, as in the other cases; the - and + buttons of the goal's row
            // change it.
            goal->amount = 20;
            return goal;
        }
        case BrushKind::Block: {
            auto goal = std::make_unique<CollectSpecialBlockGoal>();
            goal->specialBlockType = static_cast<SpecialBlockType>(brush.value);
            goal->amount = 5;
            return goal;
        }
        case BrushKind::Collectable: {
            auto goal = std::make_unique<CollectCollectableGoal>();
            goal->collectableType = static_cast<CollectableType>(brush.value);
            goal->amount = 2;
            return goal;
        }
        case BrushKind::Element: {
            // Clearing an element leaves nothing to collect, so this brush has no goal.
            if (brush.value == static_cast<int>(ElementType::None)) {
                return nullptr;
            }
            auto goal = std::make_unique<CollectElementGoal>();
            goal->elementType = static_cast<ElementType>(brush.value);
            goal->amount = 5;
            return goal;
        }
        default:
            return nullptr;
    }
}

// The amount a goal asks for, read and changed alike for every kind that has one.
int* AmountOf(Goal* goal) {
    // The pointer leads into the goal itself and is good while that goal lives. To change a goal
    // of the level, take it from a clone and pass that to ReplaceGoal, as the goal rows do. Goals
    // of other kinds give null.
    if (auto* g = dynamic_cast<ReachScoreGoal*>(goal)) {
        return &g->score;
    }
    if (auto* g = dynamic_cast<CollectCandyGoal*>(goal)) {
        return &g->amount;
    }
    if (auto* g = dynamic_cast<CollectElementGoal*>(goal)) {
        return &g->amount;
    }
    if (auto* g = dynamic_cast<CollectSpecialBlockGoal*>(goal)) {
        return &g->amount;
    }
    if (auto* g = dynamic_cast<CollectCollectableGoal*>(goal)) {
        return &g->amount;
    }
    return nullptr;
}

// Takes a share from 0 to 1: 0.273 becomes "27.3 %".
std::string Percent(double share) {
    char text[16];
    std::snprintf(text, sizeof text, "%.1f %%", share * 100);
    return text;
}

std::string FiguresText(const std::string& name, const std::optional<Bot::DifficultyEstimate>& e) {
    // No estimate yet: the line keeps its place with a dash, so the text below it does not jump.
    if (!e) {
        return name + ": -";
    }
    char line[512];
    const char* unit = e->timed ? "s" : "moves";
    // The strings made inside the call live until snprintf returns, so their c_str() pointers
    // hold. The last two %s are both empty when no goal is most often open, and a longer text than
    // the buffer is cut, not overrun.
    std::snprintf(line, sizeof line,
                  "%s: %s  [%s .. %s]  %d runs%s\n   best 5 %%: %.1f %s left, best 15 %%: %.1f %s left\n   stars "
                  "0/1/2/3: %d / %d / %d / %d%s%s",
                  name.c_str(), Percent(e->winRate).c_str(), Percent(e->interval.low).c_str(),
                  Percent(e->interval.high).c_str(), e->runs, e->done ? "" : " ...", e->best5MovesLeft, unit,
                  e->best15MovesLeft, unit, e->stars[0], e->stars[1], e->stars[2], e->stars[3],
                  e->MostOpenGoal().empty() ? "" : "\n   most often left open: ", e->MostOpenGoal().c_str());
    return line;
}

// The editor screen: a palette of brushes, the board, the level's members and the live
// difficulty, all on one canvas laid out for 1280 x 800 that scales to fit any larger window.
class EditorScreen : public Lumo::Component {
public:
    // Must run once, right after the component is added, because Update uses the controls made
    // here.
    void Build();

protected:
    void Update() override;

private:
    // Dereferences the current session without a test, so there has to be one for as long as this
    // screen exists.
    EditorSession& S() const { return *EditorSession::Current(); }
    EditorModel& M() const { return S().model; }
    // Read-only on purpose: changes go through M(), whose revision tells Update when to measure
    // the level again.
    const Level& L() const { return M().Current(); }

    void BuildToolbar();
    void BuildPalette();
    void BuildBoard();
    void BuildMembers();
    void Refresh();
    void RefreshBoard();
    void HandleBoardPointer();
    void HandleKeys();
    bool CellAt(Vec2 screen, int& x, int& y) const;
    void PressCell(int x, int y, bool stroke);
    void Note(const std::string& text) { S().message = text; }
    void Play();
    // The selected rectangle, or the cell under the frame when nothing is selected.
    void CopySelection();
    void AddRow(const std::string& name, const std::string& label, float top, std::function<void(int)> step,
                std::function<std::string()> value);

    Lumo::Object* root = nullptr;
    UI::RectTransform* boardRect = nullptr;
    // The board size the cell controls were made for. Zero matches no level, so the first
    // RefreshBoard builds them.
    int builtWidth = 0;
    int builtHeight = 0;
    // Zero until the cells exist; CellAt finds no cell before that.
    float cellSize = 0;
    // The layers of one cell. They are made once per board size and then just given new sprites
    // and colours.
    struct CellViews {
        UI::Image* background = nullptr;
        UI::Image* element = nullptr;
        UI::Image* tile = nullptr;
        UI::Text* mark = nullptr;
        UI::Image* overlay = nullptr;
    };
    // Row by row: the cell at x, y has index x + y * width.
    std::vector<CellViews> cells;
    Lumo::Object* boardCells = nullptr;
    std::vector<PaletteEntry> palette;
    // Runs parallel to palette, one frame for the entry of the same index.
    std::vector<UI::Image*> paletteFrames;
    std::vector<std::function<void()>> refreshers;  // member rows and toggles, each frame
    UI::Text* title = nullptr;
    UI::Text* brushText = nullptr;
    UI::Text* status = nullptr;
    UI::Text* difficulty = nullptr;
    std::vector<UI::Text*> goalTexts;
    Lumo::Object* comparePanel = nullptr;
    UI::Text* compareText = nullptr;
    // True from a press that began on a cell until the button is released. A press on a control
    // does not set it, so dragging from there onto the board paints nothing.
    bool stroking = false;
    // The cell the stroke reached last; the next stretch of the stroke starts from it.
    int lastStrokeX = -1;
    int lastStrokeY = -1;
};

void EditorScreen::Build() {
    UI::Canvas* canvas = UI::Controls::CreateCanvas("Editor Canvas", 0, {LayoutWidth, LayoutHeight});
    // The whole layout always fits: larger windows get larger controls, never clipped ones.
    canvas->GetObject()->GetComponent<UI::CanvasScaler>()->screenMatchMode = UI::ScreenMatchMode::Expand;
    UI::Image* back = UI::Controls::CreateImage("Editor", canvas->GetObject(), {}, Backdrop);
    back->raycastTarget = false;
    back->GetRectTransform()->sizeDelta = {LayoutWidth, LayoutHeight};
    root = back->GetObject();
    // Filled before BuildPalette, which makes its buttons from it. It must not change afterwards,
    // as the buttons keep indexes into it.
    palette = Palette();
    BuildToolbar();
    BuildPalette();
    BuildBoard();
    BuildMembers();

    UI::Image* lower = UI::Controls::CreateImage("Difficulty Panel", root, {}, PanelColor);
    lower->raycastTarget = false;
    Place(lower->GetRectTransform(), BoardLeft, 606, BoardSide, 186);
    difficulty = Label(root, "Difficulty", "", BoardLeft + 8, 610, BoardSide - 16, 178, 13, UI::TextAnchor::UpperLeft);

    // Made after the other controls and hidden until a comparison is open. It covers the board,
    // the difficulty and the members, while the palette and toolbar stay in view.
    comparePanel = UI::Controls::CreateImage("Compare Panel", root, {}, Color{0.13f, 0.08f, 0.2f, 1})->GetObject();
    Place(comparePanel->GetComponent<UI::RectTransform>(), BoardLeft, BoardTop, 1000, 734);
    compareText = Label(comparePanel, "Compare Text", "", 14, 10, 970, 670, 14, UI::TextAnchor::UpperLeft);
    Button(comparePanel, "Button Close Compare", "Close", 880, 690, 100, 34, [this] { S().CloseCompare(); });
    comparePanel->SetActive(false);
    // Fills the controls at once, so the first picture does not show them empty.
    Refresh();
}

void EditorScreen::BuildToolbar() {
    struct Tool {
        const char* name;
        std::function<void()> act;
    };
    const std::vector<Tool> tools = {
        {"New", [this] {
             // Replacing the level inside Edit makes it an edit like the others, which Undo can
             // take back. The id is read before the assignment, so the new level keeps it.
             M().Edit([](Level& level) { level = EditorModel::NewLevel(level.id); });
             Note("A new 9 x 9 level (Undo brings the old one back)");
         }},
        {"Undo", [this] { Note(M().Undo() ? "Undone" : "Nothing to undo"); }},
        {"Redo", [this] { Note(M().Redo() ? "Redone" : "Nothing to redo"); }},
        {"Select", [this] {
             // Switches between selecting and painting; from Paste mode it goes to Select.
             S().mode = S().mode == EditorSession::Mode::Select ? EditorSession::Mode::Paint : EditorSession::Mode::Select;
             // An anchor of -1 means that no cell is selected; without this the old rectangle
             // would stay lit.
             S().anchorX = S().anchorY = -1;
             Note(S().mode == EditorSession::Mode::Select ? "Drag over the cells to copy, then Copy"
                                                          : "Painting");
         }},
        {"Copy", [this] { CopySelection(); }},
        {"Paste", [this] {
             // Without a copy the mode stays as it is, so the next press does not wait for a paste
             // that has nothing to place.
             if (M().Clipboard().tiles.empty()) {
                 Note("Nothing copied yet");
                 return;
             }
             S().mode = EditorSession::Mode::Paste;
             Note("Press the cell for the top left corner of the copy");
         }},
        {"Play", [this] { Play(); }},
        {"Save", [this] { S().Save(); }},
        {"Compare", [this] { S().OpenCompare(); }},
    };
    float left = 10;
    for (const Tool& tool : tools) {
        Button(root, std::string("Button ") + tool.name, tool.name, left, 10, 78, 36, tool.act);
        left += 84;
    }
    // Takes what the buttons leave over. Nine buttons of 84 end at 10 + 756 = 766, so the title
    // starts at 772 and is 498 wide.
    title = Label(root, "Title", "", left + 6, 10, LayoutWidth - left - 16, 36, 15);
}

// Lays the brushes out in rows of five and puts the brush name, the key help and the status text
// below them, so these move down as the palette grows.
void EditorScreen::BuildPalette() {
    constexpr int Columns = 5;
    constexpr float Step = 48;
    for (size_t i = 0; i < palette.size(); ++i) {
        // Entry 7 is in column 7 % 5 = 2 and row 7 / 5 = 1, so its left and top are both 106.
        const float left = 10 + static_cast<float>(i % Columns) * Step;
        const float top = 58 + static_cast<float>(i / Columns) * Step;
        const PaletteEntry& entry = palette[i];
        UI::Button* button = Button(root, "Brush " + entry.name, entry.mark, left, top, Step - 4, Step - 4,
                                    [this, i] {
                                        S().brush = palette[i].brush;
                                        // Picking a brush means the designer wants to paint, so a
                                        // waiting paste is given up; otherwise the next press
                                        // would paste. Select mode is kept.
                                        if (S().mode == EditorSession::Mode::Paste) {
                                            S().mode = EditorSession::Mode::Paint;
                                        }
                                    });
        paletteFrames.push_back(button->GetObject()->GetComponent<UI::Image>());
        if (!entry.sprite.empty()) {
            UI::Image* picture = UI::Controls::CreateImage("Picture", button->GetObject(), entry.sprite);
            picture->raycastTarget = false;
            // The inset leaves a rim of the button visible, and Refresh colours that rim to mark
            // the chosen brush.
            picture->GetRectTransform()->StretchToParent(5, 5, 5, 5);
        }
    }
    // Rounds up to whole rows: 23 entries give (23 + 4) / 5 = 5 rows, so the text starts at 58 +
    // 240 = 298.
    const float below = 58 + static_cast<float>((palette.size() + Columns - 1) / Columns) * Step;
    brushText = Label(root, "Brush Name", "", 10, below, 244, 22, 13);
    Label(root, "Keys",
          "Mouse: press and drag to paint.\nArrows move the frame, Space paints.\nCtrl+Z undo, Ctrl+Y redo, Ctrl+C "
          "copy,\nCtrl+V paste, Ctrl+S save, F5 play.",
          10, below + 24, 250, 84, 12, UI::TextAnchor::UpperLeft)
        ->color = Dim;
    // The height is chosen so that the text ends at 792, level with the panels, whatever the
    // number of brush rows.
    status = Label(root, "Status", "", 10, below + 112, 250, LayoutHeight - below - 120, 13, UI::TextAnchor::UpperLeft);
}

// Makes the frame alone. The cells depend on the level's size, which can change with an edit, so
// RefreshBoard makes them.
void EditorScreen::BuildBoard() {
    UI::Image* frame = UI::Controls::CreateImage("Board", root, {}, PanelColor);
    frame->raycastTarget = false;
    Place(frame->GetRectTransform(), BoardLeft, BoardTop, BoardSide, BoardSide);
    boardRect = frame->GetRectTransform();
}

// Works in two steps: controls are made anew when the level's size differs from the one built, and
// then the sprites and colours of the cells are set from the level. The second step runs every
// frame, so edits need not announce which cells they changed.
void EditorScreen::RefreshBoard() {
    const Level& level = L();
    if (level.width != builtWidth || level.height != builtHeight) {
        if (boardCells) {
            Lumo::Object::Destroy(boardCells);
        }
        boardCells = UI::Controls::CreateRect("Cells", boardRect->GetObject())->GetObject();
        boardCells->GetComponent<UI::RectTransform>()->StretchToParent();
        builtWidth = level.width;
        builtHeight = level.height;
        // Cells are square and a whole number of units, and the rest is split into margins. A 7 x
        // 9 level gets min(77.1, 60) = 60, with 60 free on the left and right and none above or
        // below.
        cellSize = std::floor(std::min(BoardSide / level.width, BoardSide / level.height));
        const float offsetX = (BoardSide - cellSize * level.width) / 2;
        const float offsetY = (BoardSide - cellSize * level.height) / 2;
        // Replaces the old entries too, whose pointers belong to the destroyed controls.
        cells.assign(static_cast<size_t>(level.width * level.height), {});
        for (int y = 0; y < level.height; ++y) {
            for (int x = 0; x < level.width; ++x) {
                CellViews& v = cells[static_cast<size_t>(x + y * level.width)];
                const std::string name = "Cell " + std::to_string(x) + "," + std::to_string(y);
                v.background = UI::Controls::CreateImage(name, boardCells);
                Place(v.background->GetRectTransform(), offsetX + x * cellSize, offsetY + y * cellSize, cellSize,
                      cellSize);
                v.background->raycastTarget = false;
                Lumo::Object* cell = v.background->GetObject();
                v.element = UI::Controls::CreateImage("Element", cell);
                v.element->GetRectTransform()->StretchToParent(1, 1, 1, 1);
                v.tile = UI::Controls::CreateImage("Tile", cell);
                v.tile->GetRectTransform()->StretchToParent(cellSize * 0.1f, cellSize * 0.1f, cellSize * 0.1f,
                                                            cellSize * 0.1f);
                v.tile->preserveAspect = true;
                v.mark = UI::Controls::CreateText("Mark", cell, "", static_cast<int>(cellSize * 0.4f));
                v.mark->GetRectTransform()->StretchToParent();
                v.mark->alignment = UI::TextAnchor::MiddleCenter;
                v.overlay = UI::Controls::CreateImage("Overlay", cell, "Cursor");
                v.overlay->GetRectTransform()->StretchToParent();
                for (UI::Graphic* g : std::initializer_list<UI::Graphic*>{v.element, v.tile, v.mark, v.overlay}) {
                    g->raycastTarget = false;
                }
            }
        }
    }
    const EditorSession& s = S();
    // The anchor may lie on either side of the frame, so the corners are sorted. With no selection
    // the anchor is -1 and these values mean nothing; the test of anchorX below covers that.
    const int selLeft = std::min(s.anchorX, s.cursorX);
    const int selRight = std::max(s.anchorX, s.cursorX);
    const int selTop = std::min(s.anchorY, s.cursorY);
    const int selBottom = std::max(s.anchorY, s.cursorY);
    for (int y = 0; y < level.height; ++y) {
        for (int x = 0; x < level.width; ++x) {
            CellViews& v = cells[static_cast<size_t>(x + y * level.width)];
            const LevelTile* tile = level.TileAt(x, y);
            const bool hole = dynamic_cast<const HoleTile*>(tile) != nullptr;
            v.background->sprite = (x + y) % 2 == 0 ? "CellBackgroundLight" : "CellBackgroundDark";
            v.background->color = hole ? Color{0.10f, 0.06f, 0.15f, 1} : Color::White();
            if (hole) {
                // An image without a sprite is a plain area of its colour, which gives the hole
                // its dark square.
                v.background->sprite.clear();
            }
            // TileAt may give null for an empty cell, so the tile is tested before its element is
            // read. A hole shows no element, even if its tile carries one.
            const bool element = tile && !hole && tile->elementType != ElementType::None;
            v.element->sprite = element ? std::string(Core::EnumName(tile->elementType)) : std::string();
            // Emptying the sprite is not enough to hide the layer, as it would still draw a
            // coloured square; alpha 0 does that.
            v.element->color = element ? Color::White() : Color{0, 0, 0, 0};
            const std::string sprite = SpriteOf(tile);
            v.tile->sprite = sprite;
            v.tile->color = sprite.empty() ? Color{0, 0, 0, 0} : Color::White();
            // SpriteOf gives the empty string for several tiles; the cast picks the random candy
            // out of them for the "?".
            const bool random = dynamic_cast<const CandyTile*>(tile) && sprite.empty();
            v.mark->text = random ? "?" : hole ? "x" : "";
            v.mark->color = random ? Color{0.35f, 0.2f, 0.5f, 1} : Color{0.5f, 0.4f, 0.6f, 1};
            const bool cursor = x == s.cursorX && y == s.cursorY;
            const bool selected = s.anchorX >= 0 && x >= selLeft && x <= selRight && y >= selTop && y <= selBottom;
            v.overlay->sprite = cursor ? "Cursor" : std::string();
            // The frame wins over the selection tint on the cell where both apply. The tint is a
            // plain area, so it has no sprite.
            v.overlay->color = cursor ? Color::White() : selected ? Color{1, 0.9f, 0.3f, 0.35f} : Color{0, 0, 0, 0};
        }
    }
}

// One line of the members panel: label, minus, value, plus. The buttons call step with -1 or 1,
// and the value is read back from the level on each Refresh, so the row shows what the model
// accepted and follows Undo without further code.
void EditorScreen::AddRow(const std::string& name, const std::string& label, float top,
                          std::function<void(int)> step, std::function<std::string()> value) {
    constexpr float Left = 830;
    Label(root, name + " Label", label, Left, top, 130, 28, 14);
    Button(root, "Button " + name + " -", "-", Left + 134, top, 32, 28, [step] { step(-1); });
    UI::Text* shown = Label(root, name + " Value", "", Left + 170, top, 120, 28, 14, UI::TextAnchor::MiddleCenter);
    Button(root, "Button " + name + " +", "+", Left + 294, top, 32, 28, [step] { step(1); });
    refreshers.push_back([shown, value] { shown->text = value(); });
}

// top runs down the panel, and each group adds its own height, so a new row shifts those below it.
// As laid out, the last buttons end at 652 while the panel reaches to 792, which is the room left
// for more.
void EditorScreen::BuildMembers() {
    constexpr float Left = 830;
    UI::Image* panel = UI::Controls::CreateImage("Members Panel", root, {}, PanelColor);
    panel->raycastTarget = false;
    Place(panel->GetRectTransform(), Left - 8, BoardTop, LayoutWidth - Left, 734);
    float top = BoardTop + 6;
    const float row = 32;
    // These rows pass on the wished value without a range check of their own; limits are the
    // model's matter.
    AddRow("Id", "Level id", top, [this](int d) { M().SetId(L().id + d); }, [this] { return std::to_string(L().id); });
    top += row;
    AddRow("Width", "Columns", top, [this](int d) { M().Resize(L().width + d, L().height); },
           [this] { return std::to_string(L().width); });
    top += row;
    AddRow("Height", "Rows", top, [this](int d) { M().Resize(L().width, L().height + d); },
           [this] { return std::to_string(L().height); });
    top += row;
    AddRow("Limit", "Limit", top,
           [this](int d) { M().SetLimit(L().limitType, L().limit + d * (L().limitType == LimitType::Time ? 5 : 1)); },
           [this] {
               return std::to_string(L().limit) + (L().limitType == LimitType::Time ? " seconds" : " moves");
           });
    Button(root, "Button Limit Type", "Moves/Time", Left + 334, top, 100, 28, [this] {
        // True when the limit is now in moves, so it names the kind to change to. Seconds and
        // moves do not convert, so the limit starts afresh: 60 seconds or 20 moves.
        const bool time = L().limitType == LimitType::Moves;
        M().SetLimit(time ? LimitType::Time : LimitType::Moves, time ? 60 : 20);
    });
    top += row;
    for (int star = 1; star <= 3; ++star) {
        AddRow("Score" + std::to_string(star), std::to_string(star) + (star == 1 ? " star at" : " stars at"), top,
               [this, star](int d) {
                   // Stars count from 1 and the array from 0. The scores are read at the press,
                   // not when the row is made, so the step of 250 starts from the present value.
                   const int scores[3] = {L().score1, L().score2, L().score3};
                   M().SetScore(star, scores[star - 1] + d * 250);
               },
               [this, star] {
                   const int scores[3] = {L().score1, L().score2, L().score3};
                   return std::to_string(scores[star - 1]);
               });
        top += row;
    }
    AddRow("Chance", "Fruit chance %", top, [this](int d) { M().SetCollectableChance(L().collectableChance + d * 5); },
           [this] { return std::to_string(L().collectableChance); });
    top += row;
    Label(root, "Award Label", "Moves left become", Left, top, 130, 28, 14);
    Button(root, "Button Award", "", Left + 134, top, 192, 28, [this] {
        // None, striped, wrapped, and round again.
        if (!L().awardSpecialCandies) {
            M().SetAward(true, AwardedSpecialCandyType::Striped);
        } else if (L().awardedSpecialCandyType == AwardedSpecialCandyType::Striped) {
            M().SetAward(true, AwardedSpecialCandyType::Wrapped);
        } else {
            M().SetAward(false, AwardedSpecialCandyType::Striped);
        }
    });
    // The button is found again by its name, so this string must stay the same as the one given
    // above. Its text is empty until the first Refresh.
    if (UI::Text* awardText = Lumo::Object::Find("Button Award")->GetComponentInChildren<UI::Text>()) {
        refreshers.push_back([this, awardText] {
            awardText->text = !L().awardSpecialCandies ? "nothing"
                              : L().awardedSpecialCandyType == AwardedSpecialCandyType::Striped ? "striped candies"
                                                                                                : "wrapped candies";
        });
    }
    top += row + 4;
    Label(root, "Colours Label", "Colours", Left, top, 130, 40, 14);
    float left = Left + 134;
    for (const auto& member : EnumMembers(CandyColor{})) {
        const CandyColor color = member.value;
        UI::Button* toggle = Button(root, "Colour " + std::string(member.name), "", left, top, 40, 40,
                                    [this, color] { M().ToggleColor(color); });
        UI::Image* picture =
            UI::Controls::CreateImage("Picture", toggle->GetObject(), std::string(member.name) + "Candy");
        picture->raycastTarget = false;
        picture->GetRectTransform()->StretchToParent(4, 4, 4, 4);
        UI::Image* frame = toggle->GetObject()->GetComponent<UI::Image>();
        // The colour list is searched on each Refresh; a colour that is off keeps a faded picture,
        // so it can still be recognised and turned on.
        refreshers.push_back([this, color, frame, picture] {
            const auto& colors = L().availableColors;
            const bool on = std::find(colors.begin(), colors.end(), color) != colors.end();
            frame->color = on ? OnColor : ButtonColor;
            picture->color = on ? Color::White() : Color{1, 1, 1, 0.3f};
        });
        left += 44;
    }
    top += 48;
    Label(root, "Boosters Label", "Boosters", Left, top, 130, 28, 14);
    left = Left + 134;
    for (const auto& member : EnumMembers(BoosterType{})) {
        const BoosterType booster = member.value;
        UI::Button* toggle = Button(root, "Booster " + std::string(member.name), std::string(member.name), left, top,
                                    70, 28, [this, booster] {
                                        const auto it = L().availableBoosters.find(booster);
                                        // A booster missing from the map counts as off, so both a
                                        // missing one and a false one become true, and a true one
                                        // becomes false.
                                        M().SetBooster(booster, it == L().availableBoosters.end() || !it->second);
                                    });
        toggle->GetObject()->GetComponentInChildren<UI::Text>()->fontSize = 12;
        UI::Image* frame = toggle->GetObject()->GetComponent<UI::Image>();
        refreshers.push_back([this, booster, frame] {
            const auto it = L().availableBoosters.find(booster);
            frame->color = it != L().availableBoosters.end() && it->second ? OnColor : ButtonColor;
        });
        left += 74;
    }
    top += row + 8;
    Label(root, "Goals Label", "Goals (all must be met)", Left, top, 300, 24, 14);
    top += 26;
    // The number of goals the panel has rows for. The rows are made once and show whatever goal
    // has their index, so removing goal 1 moves goal 2 up into its row.
    constexpr size_t GoalRows = 5;
    for (size_t i = 0; i < GoalRows; ++i) {
        const std::string name = "Goal " + std::to_string(i);
        UI::Text* text = Label(root, name + " Text", "", Left, top, 250, 28, 13);
        goalTexts.push_back(text);
        const auto change = [this, i](int d) {
            // A row outlives its goal, so the index is tested at each press.
            if (i >= L().goals.size()) {
                return;
            }
            // The level's own goal is left untouched: the clone is changed and handed to
            // ReplaceGoal, which makes the change an edit of the model.
            std::unique_ptr<Goal> goal = L().goals[i]->Clone();
            if (int* amount = AmountOf(goal.get())) {
                // The step is also the lowest amount. A score of 700 less 500 would be 200 and
                // becomes 500; a count of 1 stays at 1.
                const int stepSize = dynamic_cast<ReachScoreGoal*>(goal.get()) ? 500 : 1;
                *amount = std::max(stepSize, *amount + d * stepSize);
                M().ReplaceGoal(i, std::move(goal));
            }
        };
        const std::array<UI::Button*, 3> buttons = {
            Button(root, "Button " + name + " -", "-", Left + 254, top, 28, 28, [change] { change(-1); }),
            Button(root, "Button " + name + " +", "+", Left + 286, top, 28, 28, [change] { change(1); }),
            Button(root, "Button " + name + " Remove", "x", Left + 318, top, 28, 28, [this, i] { M().RemoveGoal(i); })};
        refreshers.push_back([this, i, buttons] {
            const bool shown = i < L().goals.size();
            // A goal without an amount, such as the chocolate goal, keeps its text and its x but
            // loses - and +.
            const bool counted = shown && AmountOf(L().goals[i].get()) != nullptr;
            buttons[0]->GetObject()->SetActive(counted);
            buttons[1]->GetObject()->SetActive(counted);
            buttons[2]->GetObject()->SetActive(shown);
        });
        top += 30;
    }
    refreshers.push_back([this] {
        for (size_t i = 0; i < goalTexts.size(); ++i) {
            goalTexts[i]->text = i < L().goals.size() ? L().goals[i]->ToString() : std::string();
        }
    });
    top += 4;
    Button(root, "Button Goal From Brush", "+ goal of the brush", Left, top, 150, 28, [this] {
        if (std::unique_ptr<Goal> goal = GoalFor(S().brush)) {
            M().AddGoal(std::move(goal));
        } else {
            Note("Pick a coloured candy, a block, a fruit or an element first");
        }
    });
    Button(root, "Button Goal Score", "+ score", Left + 154, top, 86, 28, [this] {
        auto goal = std::make_unique<ReachScoreGoal>();
        // Starts from the score of the first star, but not below 1000, so a level whose star
        // scores are still low gets a usable goal.
        goal->score = std::max(1000, L().score1);
        M().AddGoal(std::move(goal));
    });
    Button(root, "Button Goal Chocolate", "+ no chocolate", Left + 244, top, 180, 28,
           [this] { M().AddGoal(std::make_unique<DestroyAllChocolateGoal>()); });
}

// Writes the whole session onto the controls, without changing the session. It runs at the end of
// Update, so whatever the keys, the pointer or the background work changed shows in the same
// frame.
void EditorScreen::Refresh() {
    EditorSession& s = S();
    const Level& level = L();
    RefreshBoard();
    for (const auto& refresh : refreshers) {
        refresh();
    }
    for (size_t i = 0; i < palette.size(); ++i) {
        paletteFrames[i]->color = palette[i].brush == s.brush ? OnColor : ButtonColor;
    }
    for (const PaletteEntry& entry : palette) {
        if (entry.brush == s.brush) {
            brushText->text = "Brush: " + entry.name;
        }
    }
    title->text = "Level " + std::to_string(level.id) + "  -  " + s.options.file.filename().string() +
                  (M().Dirty() ? "  (not saved)" : "  (saved)");
    const std::vector<std::string> problems = M().Problems();
    std::string words = s.message;
    if (!problems.empty()) {
        // One problem at a time is shown, below the last message, and the warning colour lasts
        // until the list of problems is empty.
        words += (words.empty() ? "" : "\n\n") + std::string("Problem: ") + problems.front();
        status->color = WarnColor;
    } else {
        status->color = Ink;
    }
    const char* mode = s.mode == EditorSession::Mode::Select  ? "\n\nSelecting: drag over cells, then Copy"
                       : s.mode == EditorSession::Mode::Paste ? "\n\nPasting: press the top left cell"
                                                              : "";
    status->text = words + mode;

    std::string figures = "How hard it plays (the bot, every core)";
    if (s.live) {
        const auto& all = s.live->Figures();
        // The estimates are read by position, greedy first and search second. One that is not
        // there yet goes in as nullopt and shows as a dash.
        figures += ": " + s.live->Status() + "\n" + FiguresText("greedy", all.size() > 0 ? all[0] : std::nullopt) +
                   "\n" + FiguresText("search", all.size() > 1 ? all[1] : std::nullopt);
    } else {
        figures += ": off";
    }
    difficulty->text = figures;

    comparePanel->SetActive(s.compareOpen);
    if (s.compareOpen) {
        std::string text;
        for (const std::string& line : s.compareLines) {
            text += line + "\n";
        }
        compareText->text = text;
    }
}

// Turns a screen position into a cell of the board as it was last built. x and y count just when
// the result is true, since a position beyond the right or lower edge also writes them.
bool EditorScreen::CellAt(Vec2 screen, int& x, int& y) const {
    if (!boardCells || cellSize <= 0) {
        return false;
    }
    const Vec2 local = boardRect->ScreenToLocal(screen);
    // Own units, relative to the pivot at the top left.
    const float offsetX = (BoardSide - cellSize * builtWidth) / 2;
    const float offsetY = (BoardSide - cellSize * builtHeight) / 2;
    const float fx = (local.x - offsetX) / cellSize;
    // Local y grows upwards and rows count downwards, hence the minus. On a 9 x 9 board with cells
    // of 60, the local point 130, -65 gives 2.17 and 1.08, which is column 2, row 1.
    const float fy = (-local.y - offsetY) / cellSize;
    // Tested before the cast, which cuts towards zero: -0.4 would otherwise become cell 0, and the
    // margin would belong to the first column.
    if (fx < 0 || fy < 0) {
        return false;
    }
    x = static_cast<int>(fx);
    y = static_cast<int>(fy);
    return x < builtWidth && y < builtHeight;
}

// The one way a cell is acted on, for the mouse and the keys. stroke is false for a fresh press
// and true for cells reached by dragging. The frame moves to the cell in every mode.
void EditorScreen::PressCell(int x, int y, bool stroke) {
    EditorSession& s = S();
    s.cursorX = x;
    s.cursorY = y;
    switch (s.mode) {
        case EditorSession::Mode::Paint:
            M().Paint(x, y, s.brush, stroke);
            break;
        case EditorSession::Mode::Select:
            // The press sets one corner; the frame, which follows the drag, is the opposite one.
            if (!stroke) {
                s.anchorX = x;
                s.anchorY = y;
            }
            break;
        case EditorSession::Mode::Paste:
            if (!stroke) {
                M().Paste(x, y);
                // One press pastes one copy, so painting is the mode again afterwards.
                s.mode = EditorSession::Mode::Paint;
                Note("Pasted");
            }
            break;
    }
}

void EditorScreen::HandleBoardPointer() {
    const Vec2 pointer = Lumo::Input::MousePosition();
    int x = 0;
    int y = 0;
    if (Lumo::Input::GetMouseButtonDown(0)) {
        const UI::EventSystem* events = UI::EventSystem::Current();
        // The board lies beside and under controls, so a press that belongs to one of them must
        // not paint as well. Without an event system there is no control to ask about.
        if ((!events || !events->IsPointerOverControl()) && CellAt(pointer, x, y)) {
            stroking = true;
            lastStrokeX = x;
            lastStrokeY = y;
            PressCell(x, y, false);
        }
    } else if (stroking && Lumo::Input::GetMouseButton(0) && CellAt(pointer, x, y) &&
               (x != lastStrokeX || y != lastStrokeY)) {
        // A quick drag crosses cells between two frames: paint the line through them.
        const int steps = std::max(std::abs(x - lastStrokeX), std::abs(y - lastStrokeY));
        // Starts at 1, as the last cell is already done. From 2,3 to 6,5 there are 4 steps, and
        // with halves rounded up they press 3,4 then 4,4 then 5,5 and 6,5. While the pointer is
        // off the board the last cell is kept, so a stroke that returns is joined by a line.
        for (int k = 1; k <= steps; ++k) {
            const int cx = lastStrokeX + static_cast<int>(std::lround((x - lastStrokeX) * k / static_cast<double>(steps)));
            const int cy = lastStrokeY + static_cast<int>(std::lround((y - lastStrokeY) * k / static_cast<double>(steps)));
            PressCell(cx, cy, true);
        }
        lastStrokeX = x;
        lastStrokeY = y;
    }
    // Stands outside the tests above, so letting go off the board or over a control ends the
    // stroke too.
    if (Lumo::Input::GetMouseButtonUp(0)) {
        stroking = false;
    }
}

void EditorScreen::HandleKeys() {
    EditorSession& s = S();
    using Lumo::Input;
    using Lumo::Key;
    if (Input::GetKeyDown(Key::Undo)) {
        Note(M().Undo() ? "Undone" : "Nothing to undo");
    }
    if (Input::GetKeyDown(Key::Redo)) {
        Note(M().Redo() ? "Redone" : "Nothing to redo");
    }
    if (Input::GetKeyDown(Key::Copy)) {
        CopySelection();
    }
    if (Input::GetKeyDown(Key::Paste)) {
        // Pastes at the frame straight away, without the Paste mode that the toolbar button
        // enters.
        Note(M().Paste(s.cursorX, s.cursorY) ? "Pasted at the frame" : "Nothing copied yet");
    }
    if (Input::GetKeyDown(Key::Save)) {
        s.Save();
    }
    if (Input::GetKeyDown(Key::F5)) {
        Play();
        // Skips the remaining keys, so the press that starts a play-test does not also move the
        // frame or paint.
        return;
    }
    if (Input::GetKeyDown(Key::Escape)) {
        // Closing the comparison comes first; a second Escape then drops the mode and the
        // selection.
        if (s.compareOpen) {
            s.CloseCompare();
        } else {
            s.mode = EditorSession::Mode::Paint;
            s.anchorX = s.anchorY = -1;
        }
    }
    // Opposite arrows pressed in the same frame cancel out. In Select mode the moved frame also
    // stretches the selection, as it is the corner opposite the anchor.
    const int dx = (Input::GetKeyDown(Key::Right) ? 1 : 0) - (Input::GetKeyDown(Key::Left) ? 1 : 0);
    const int dy = (Input::GetKeyDown(Key::Down) ? 1 : 0) - (Input::GetKeyDown(Key::Up) ? 1 : 0);
    if (dx != 0 || dy != 0) {
        s.cursorX = std::clamp(s.cursorX + dx, 0, L().width - 1);
        s.cursorY = std::clamp(s.cursorY + dy, 0, L().height - 1);
    }
    if (Input::GetKeyDown(Key::Space) || Input::GetKeyDown(Key::Return)) {
        // Acts as a fresh press, so in Select mode Space sets the anchor and in Paste mode it
        // pastes at the frame.
        PressCell(s.cursorX, s.cursorY, false);
    }
}

void EditorScreen::CopySelection() {
    EditorSession& s = S();
    if (s.anchorX < 0) {
        s.anchorX = s.cursorX;
        s.anchorY = s.cursorY;
    }
    M().Copy(s.anchorX, s.anchorY, s.cursorX, s.cursorY);
    Note("Copied " + std::to_string(M().Clipboard().width) + " x " + std::to_string(M().Clipboard().height) +
         " cells; Paste, then press the top left cell (Ctrl+V: at the frame)");
    // Leaves Select mode, so that the next press does not start a new selection.
    s.mode = EditorSession::Mode::Paint;
}

// Plays the level as it stands on screen, saved or not. A level with a load problem stays in the
// editor with a message.
void EditorScreen::Play() {
    EditorSession& s = S();
    if (const std::string problem = M().LoadProblem(); !problem.empty()) {
        Note("Cannot play: " + problem);
        return;
    }
    s.CloseCompare();
    // Set before the scene is loaded, because BuildPlayTestScene takes the level's id from it.
    PlayTestLevel::Set(L());
    PuzzleMatchManager::EnsureExists()->lastSelectedLevel = L().id;
    Lumo::SceneManager::LoadScene(PlayTestSceneName);
}

void EditorScreen::Update() {
    EditorSession& s = S();
    HandleKeys();
    HandleBoardPointer();
    // Undo, or a smaller width or height, can leave the frame outside the level, so it is brought
    // back before the board is drawn.
    s.cursorX = std::clamp(s.cursorX, 0, L().width - 1);
    s.cursorY = std::clamp(s.cursorY, 0, L().height - 1);
    const double now = Lumo::Time::RealtimeSinceStartup();
    if (s.live) {
        // The revision tells an edited level from an unchanged one, so the estimate is not
        // restarted in every frame. It is noted before the call, and a load problem is passed
        // along with the level.
        if (s.measuredRevision != M().Revision()) {
            s.measuredRevision = M().Revision();
            s.live->LevelChanged(L(), now, M().LoadProblem());
        }
        s.live->Poll(now);
    }
    if (s.compare.Running()) {
        std::vector<std::string> lines;
        // The lines that came with the end are still handled below before the closing words are
        // added.
        const bool ended = s.compare.Poll(lines);
        const std::string shown = s.ComparedFile().string();
        for (std::string& line : lines) {
            // The level on screen goes to the tool as a scratch file; the designer knows it as this.
            if (const size_t at = line.find(shown); at != std::string::npos) {
                line.replace(at, shown.size(), "the level on screen");
            }
            s.compareLines.push_back(std::move(line));
        }
        if (ended) {
            // The heading said the runs were under way; now they are over.
            if (!s.compareLines.empty() && s.compareLines.front() == EditorSession::ComparingHeading) {
                s.compareLines.front() = "Compared with the saved file:";
            }
            // The tool answers through its exit status: 1 for a difference, 0 for none, and other
            // values for a failure.
            s.compareLines.push_back(s.compare.ExitStatus() == 1   ? "=> the two play differently."
                                     : s.compare.ExitStatus() == 0 ? "=> no significant difference."
                                                                   : "=> the comparison failed.");
        }
    }
    Refresh();
}

// The way back from a play-test: a button above the game's own screens, and F5.
class PlayTestReturn : public Lumo::Component {
public:
    // Static, so that the key, the button and ReturnAtStart share one way back. The play-test
    // level is cleared before the editor is loaded.
    static void Back() {
        PlayTestLevel::Clear();
        Lumo::SceneManager::LoadScene(EditorSceneName);
    }

protected:
    void Update() override {
        if (Lumo::Input::GetKeyDown(Lumo::Key::F5)) {
            Back();
        }
    }
};

// Stands in for the game's other screens: it goes straight back to the editor.
class ReturnAtStart : public Lumo::Component {
protected:
    void Start() override { PlayTestReturn::Back(); }
};

void BuildEditorScene() {
    Lumo::Object* cameraObject = Lumo::Object::Create("Main Camera");
    cameraObject->SetTag("MainCamera");
    cameraObject->SetLocalPosition({0, 0, -10});
    cameraObject->AddComponent<Lumo::Camera>()->backgroundColor = Backdrop;
    // Build is called here by hand. The screen is made anew each time the scene loads, while the
    // level and its edits wait in the session.
    Lumo::Object::Create("Editor Screen")->AddComponent<EditorScreen>()->Build();
}

void BuildPlayTestScene() {
    const std::shared_ptr<const Level> level = PlayTestLevel::Get();
    // Without a play-test level the game scene is still built, with level 1.
    Game::Scenes::BuildGameScene(level ? level->id : 1);
    // The high number puts this canvas over the game's own, popups included, so the button can be
    // reached at any moment of the play-test.
    UI::Canvas* canvas = UI::Controls::CreateCanvas("Play-test Canvas", 1000);
    Lumo::Object* object = canvas->GetObject();
    object->AddComponent<PlayTestReturn>();
    UI::Button* back = UI::Controls::CreateButton("Button Back To Editor", object, "Back to the editor (F5)", "ButtonYellow");
    UI::RectTransform* rect = back->GetObject()->GetComponent<UI::RectTransform>();
    // Hung from the top right corner, 8 units in, so it stays there at other window sizes.
    rect->anchorMin = rect->anchorMax = {1, 1};
    rect->pivot = {1, 1};
    rect->anchoredPosition = {-8, -8};
    rect->sizeDelta = {220, 40};
    if (UI::Text* label = back->GetObject()->GetComponentInChildren<UI::Text>()) {
        label->fontSize = 15;
    }
    back->onClick.AddListener([] { PlayTestReturn::Back(); });
}

}  // namespace

void RegisterEditorScenes() {
    // Comes before the loop below, so that for a scene name both of them register, the editor's
    // entry is the later one.
    Game::Scenes::RegisterScenes({});
    Lumo::SceneManager::Register(EditorSceneName, [] { BuildEditorScene(); });
    Lumo::SceneManager::Register(PlayTestSceneName, [] { BuildPlayTestScene(); });
    // The play-test's popups lead to the map, home or the next level; each leads back here.
    for (const char* name : {Game::Scenes::KitNavigation::HomeSceneName, Game::Scenes::KitNavigation::LevelMapSceneName,
                             Game::Scenes::KitNavigation::GameSceneName}) {
        // The scene holds a single object whose Start leaves it again, so the player goes from the
        // popup to the editor.
        Lumo::SceneManager::Register(name, [] { Lumo::Object::Create("Back To Editor")->AddComponent<ReturnAtStart>(); });
    }
}

}  // namespace Fondant::Editor
