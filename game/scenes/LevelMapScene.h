#pragma once

#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Routine.h"

namespace Lumo {
class Object;
namespace UI {
class Button;
class CanvasGroup;
class Image;
class RectTransform;
class Text;
}  // namespace UI
}  // namespace Lumo

namespace Fondant::Game::Scenes {

class KitCounters;

// The levels as a winding path up a scrolling map: drag, the wheel or the arrow keys move it,
// a tap on an open level starts it. Levels past the highest unlocked one are locked, the others
// show their best stars; the level to play next is marked and centred when the map opens, and
// after a win the view travels to the newly opened level and unlocks it in front of the player.
// Only the levels on screen have a node: nodes come from a small pool as they scroll into view.
class LevelMapScene : public Lumo::Component {
public:
    static constexpr const char* ObjectName = "LevelMapScene";
    // Map units (the design's canvas units) between two levels along the map's height.
    static constexpr float NodeSpacing = 230;
    static constexpr float NodeSize = 170;
    // The first level stands this far above the bottom of the map, the last as far below its top.
    static constexpr float EndMargin = 160;
    // Map units per wheel step and per arrow key.
    static constexpr float WheelStep = 160;
    static constexpr float KeyStep = NodeSpacing;
    static constexpr float PageStep = NodeSpacing * 4;  // a shoulder button of the pad
    // A press that moves further than this (screen pixels) drags the map instead of tapping.
    static constexpr float DragSlop = 12;

    struct LevelInfo {
        int level = 0;
        bool unlocked = false;
        int stars = 0;
    };

    // One pooled node; `level` is 0 while it waits in the pool.
    struct Node {
        int level = 0;
        Lumo::Object* object = nullptr;
        Lumo::UI::Button* button = nullptr;
        Lumo::UI::CanvasGroup* group = nullptr;
        Lumo::UI::Image* face = nullptr;
        Lumo::UI::Image* halo = nullptr;
        Lumo::UI::Text* number = nullptr;
        Lumo::UI::Image* lock = nullptr;
        Lumo::UI::Image* pill = nullptr;
        Lumo::UI::Image* stars[3] = {nullptr, nullptr, nullptr};
        std::vector<Lumo::UI::Image*> dots;  // the path towards the next level
        float pathAlpha = 1;                 // the way ahead of the open levels is fainter
    };

    Lumo::Object* canvasObject = nullptr;
    KitCounters* counters = nullptr;
    Lumo::UI::Button* backButton = nullptr;
    Lumo::UI::RectTransform* viewport = nullptr;  // where the path shows
    Lumo::UI::RectTransform* track = nullptr;     // the map itself, moved by the scroll
    std::vector<LevelInfo> levels;                // every level of the map, ascending
    int currentLevel = 0;                         // the marked one: the next to play

    // The map of the shipped levels, as the player's progress has them.
    static LevelMapScene* Build();
    // The map of any list of levels (ascending); the game passes the shipped ones.
    static LevelMapScene* Build(std::vector<LevelInfo> levelList, int current);

    const LevelInfo* InfoFor(int level) const;
    // The node showing a level, or null while the level is off screen.
    const Node* NodeFor(int level) const;
    int NodesInUse() const;
    size_t PoolSize() const { return nodes.size(); }
    // Nodes made after the map was built (the pool ran short): 0 when the pool is sized right.
    int PoolMisses() const { return poolMisses; }

    // Where the view stands: the map height at the bottom edge of the viewport, in map units.
    float Scroll() const { return scroll; }
    float MaxScroll() const;
    float ViewHeight() const;
    // The map height of a level's node centre.
    float LevelY(int level) const;
    // Moves the view (clamped to the map). The hook for every way of scrolling: drag, wheel,
    // keys, and a game pad's stick when one comes.
    void ScrollBy(float delta);
    void ScrollTo(float target);
    // Glides the view so the level stands in the middle of it.
    void CentreOn(int level, float seconds = 0);
    // True while the view glides or the unlock plays.
    bool IsAnimating() const;
    bool IsUnlockPlaying() const { return unlockPlaying; }

    void SelectLevel(int level);
    void Back();

protected:
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void BuildPool(int count);
    Node MakeNode(int index);
    Lumo::Vec2 NodePosition(size_t index) const;
    void ShowNode(Node& node, size_t index);
    void RefreshVisible();
    void HandleDrag();
    void StopGlide();
    void PlayUnlock(int level);
    Lumo::Routine UnlockRoutine(int level);
    bool PopupOpen() const;
    // A press or the wheel at this point moves the map: inside the view, on the map or its
    // nodes, with no popup over it.
    bool PointerReachesMap(Lumo::Vec2 screen) const;

    std::vector<Node> nodes;
    float scroll = 0;
    int poolMisses = 0;
    bool built = false;
    // Drag state: the press position and the scroll when it went down.
    bool pressing = false;
    bool dragging = false;
    bool draggedThisPress = false;
    Lumo::Vec2 pressAt;
    float pressScroll = 0;
    float velocity = 0;  // map units per second while dragging
    uint64_t glide = 0;
    bool unlockPlaying = false;
    int unlockingLevel = 0;  // drawn locked until its unlock plays
};

}  // namespace Fondant::Game::Scenes
