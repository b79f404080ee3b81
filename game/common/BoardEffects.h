#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/Enumerations.h"
#include "engine/Component.h"
#include "engine/Math.h"

namespace Lumo {
class Object;
}

namespace Fondant::Core {
class ObjectPool;
}

namespace Fondant::Game::Common {

class Combo;
class GameBoard;
class Tile;

// What the player sees of a move beyond the tiles themselves: score pop-ups, the special
// candies' sweeps, blasts and rays, callouts and the shake of the biggest combinations, the
// glow on the hint and the selection, and the board's frame that falling candies enter through.
// The board tells it what happened; it only reads the board and draws with pooled objects, and
// uses no random numbers, so the rules and their timing are the same with it or without it.
class BoardEffects : public Lumo::Component {
public:
    GameBoard* board = nullptr;

    // ---- What the board reports ----
    // A tile leaves its cell (before it goes back to its pool); `score` is what it earned.
    void TileCleared(const Tile& tile, Lumo::Vec3 position, int score);
    // One explosion of the cascade has been removed: its points show together at the frame's end.
    void GroupCleared();
    // The player's swap of two specials starts resolving at `centre`, and has resolved.
    void ComboStarted(const Combo& combo, int centreX, int centreY);
    void ComboEnded();

    // ---- Seen by tests and the benchmark ----
    struct Counts {
        int64_t scorePopups = 0;
        int64_t sweeps = 0;
        int64_t blasts = 0;
        int64_t rays = 0;
        int64_t callouts = 0;
        int64_t shakes = 0;
        float lastSweepSeconds = 0;
    };
    const Counts& Shown() const { return shown; }
    bool Shaking() const { return shakeLeft > 0; }
    const std::vector<Lumo::Object*>& HintGlows() const { return hintGlows; }
    const Lumo::Object* SelectionGlow() const { return selectionGlow; }

    // Callout words for a combination, ours; the bigger the combination, the louder.
    static const char* ComboWords(const Combo& combo);

protected:
    void LateUpdate() override;
    void OnDisable() override;

private:
    struct Pending {
        int score = 0;
        int count = 0;
        Lumo::Vec3 sum;
        Lumo::Color color = Lumo::Color::White();
        std::vector<Lumo::Vec3> cells;  // where its tiles stood
        // Empty again; the cell list keeps its memory for the next clear.
        void Clear() {
            score = 0;
            count = 0;
            sum = Lumo::Vec3{};
            color = Lumo::Color::White();
            cells.clear();
        }
    };
    // A copy of `from` at the end of the frame's clears, in a slot kept from earlier frames.
    Pending& AddFrameGroup(const Pending& from);
    // Whether two clears of one frame touch (a line exploded tile by tile is one clear).
    bool Touch(const Pending& a, const Pending& b) const;
    void Sweep(Lumo::Vec3 position, bool horizontal, float thickness,
               Lumo::Color tint = Lumo::Color::White());
    void Blast(Lumo::Vec3 position, float cells);
    void Ray(Lumo::Vec3 from, Lumo::Vec3 to, float delay);
    void ScorePopup(const Pending& pending);
    void ShowFrameGroups();
    static constexpr size_t MaxPopupsPerFrame = 4;
    void Callout(const std::string& words, int strength);
    void Shake(float seconds, float cells);
    void FollowHint();
    void FollowSelection();
    void ClipToBoardFrame();
    Lumo::Vec3 CellPosition(int x, int y) const;
    Lumo::Object* Take(Core::ObjectPool* pool) const;

    Pending group;       // the explosion being removed now
    Pending comboGroup;  // a combination's removals, shown as one
    // Cleared this frame, shown at its end: the first frameGroupCount slots. The slots stay
    // from frame to frame, so a clear allocates nothing once their cell lists have grown.
    std::vector<Pending> frameGroups;
    size_t frameGroupCount = 0;
    std::vector<Lumo::Object*> popupsShown;  // oldest first
    bool inCombo = false;
    bool comboRays = false;  // a colour bomb's combination: every target gets a ray
    Lumo::Vec3 comboCentre;
    int raysThisCombo = 0;
    Counts shown;

    float shakeLeft = 0;
    float shakeSeconds = 0;
    float shakeCells = 0;

    std::vector<Lumo::Object*> hintGlows;
    std::vector<const Lumo::Object*> hintTiles;
    Lumo::Object* selectionGlow = nullptr;
    const Lumo::Object* selectedTile = nullptr;

    Lumo::Rect hudClip;      // the viewport clip the HUD set
    Lumo::Rect clipWritten;  // what this component last wrote over it
};

}  // namespace Fondant::Game::Common
