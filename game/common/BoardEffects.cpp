/*
 * Turns the board's reports of cleared tiles and swapped specials into score pop-ups, beams,
 * rings, rays, callouts, a camera shake and glows. TileCleared gathers points in `group`, or in
 * `comboGroup` between ComboStarted and ComboEnded; GroupCleared and ComboEnded then move them to
 * the frame's list, which LateUpdate shows and empties. A combination can therefore last several
 * frames and still end in one sum. Sweeps, blasts and rays don't wait for that list: they start at
 * once, as an FxMotion path on a pooled object. LateUpdate also keeps the glows on their tiles and
 * narrows the camera's clip.
 */
#include "common/BoardEffects.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>

#include "combos/ColorBombCombo.h"
#include "combos/ColorBombWithStripedCandyCombo.h"
#include "combos/ColorBombWithWrappedCandyCombo.h"
#include "combos/TwoColorBombCombo.h"
#include "combos/TwoStripedCandyCombo.h"
#include "combos/TwoWrappedCandyCombo.h"
#include "combos/WrappedWithStripedCandyCombo.h"
#include "common/GameBoard.h"
#include "core/FxMotion.h"
#include "core/FxPool.h"
#include "core/Motion.h"
#include "core/ObjectPool.h"
#include "core/PooledObject.h"
#include "engine/Camera.h"
#include "engine/Object.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"
#include "engine/Translation.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "scenes/GameScene.h"
#include "tiles/Candy.h"
#include "tiles/ColorBomb.h"
#include "tiles/StripedCandy.h"
#include "tiles/WrappedCandy.h"
#include "ui/ComplimentText.h"

namespace Fondant::Game::Common {

namespace {

constexpr float Pi = 3.14159265f;
constexpr int GlowOrder = -1;  // over the cell backgrounds, under the candies
constexpr float PopupSeconds = 0.8f;
constexpr float SweepSeconds = 0.35f;
constexpr float BlastSeconds = 0.45f;
constexpr float RaySeconds = 0.4f;
constexpr float RayStagger = 0.015f;  // seconds between two rays of one bomb
// Reached by the ray with index 20 (20 * 0.015 = 0.3); later rays start together with it, so a
// large clear does not drag on.
constexpr float RayStaggerMax = 0.3f;

// Light versions of the candy colours, for the points of a match of that colour.
constexpr Lumo::Color PopupTints[6] = {
    {0.6f, 0.8f, 1.0f, 1}, {0.6f, 1.0f, 0.6f, 1}, {1.0f, 0.8f, 0.5f, 1},
    {0.9f, 0.7f, 1.0f, 1}, {1.0f, 0.6f, 0.6f, 1}, {1.0f, 0.95f, 0.55f, 1},
};

}  // namespace

// Goes through the combination types with dynamic_cast and returns at the first that fits, so the
// order of the tests decides the words. ColorBombCombo has no separate words for a bomb with a
// special: such a pair gets the bomb's words if it derives from that type. A combination that fits
// none of the tests gets the general words at the end.
const char* BoardEffects::ComboWords(const Combo& combo) {
    if (dynamic_cast<const TwoColorBombCombo*>(&combo) != nullptr) {
        return _("Candy quake!");
    }
    if (dynamic_cast<const ColorBombCombo*>(&combo) != nullptr) {
        return _("Rainbow rush!");
    }
    if (dynamic_cast<const TwoWrappedCandyCombo*>(&combo) != nullptr) {
        return _("Double wrap!");
    }
    if (dynamic_cast<const WrappedWithStripedCandyCombo*>(&combo) != nullptr) {
        return _("Sugar storm!");
    }
    if (dynamic_cast<const TwoStripedCandyCombo*>(&combo) != nullptr) {
        return _("Criss-cross!");
    }
    return _("Sweet combo!");
}

// An effect is only decoration: when its pool has nothing left, it is left out rather than a
// new object made in the middle of play.
Lumo::Object* BoardEffects::Take(Core::ObjectPool* pool) const {
    // A missing pool gives null just as an empty one does, so callers test the object before they
    // use it.
    return pool != nullptr && !pool->instances.empty() ? pool->GetObject() : nullptr;
}

// Cells are stored row by row: on a board 9 wide, (2, 3) is index 2 + 3 * 9 = 29. An index past
// the list gives the origin, but a column outside the row can land on a cell of a neighbouring
// row, which is why ComboStarted clamps the neighbours it asks for.
Lumo::Vec3 BoardEffects::CellPosition(int x, int y) const {
    const size_t index = static_cast<size_t>(x + y * board->Width());
    return index < board->tilePositions.size() ? board->tilePositions[index] : Lumo::Vec3{};
}

// Adds one tile to the open sum, then starts the effect of a special candy. The position is added
// to `sum` so that ScorePopup can divide by `count` and stand at the middle of the clear, and it
// is kept in `cells` for Touch to compare.
void BoardEffects::TileCleared(const Tile& tile, Lumo::Vec3 position, int score) {
    if (board == nullptr) {
        return;
    }
    Pending& into = inCombo ? comboGroup : group;
    // The first tile decides the colour of the whole sum. Later tiles don't change it, and a first
    // tile that is no Candy leaves the number white.
    if (into.count == 0) {
        if (const auto* candy = dynamic_cast<const Candy*>(&tile)) {
            into.color = PopupTints[static_cast<size_t>(candy->color) % 6];
        } else {
            into.color = Lumo::Color::White();
        }
    }
    into.score += score;
    into.sum = into.sum + position;
    into.cells.push_back(position);
    ++into.count;

    if (inCombo) {
        // A combination draws its own sweep or blast; a colour bomb's reaches every target.
        const bool bomb = dynamic_cast<const ColorBomb*>(&tile) != nullptr;
        // The bomb itself and a tile standing exactly on the centre get no ray, as it would have
        // no length. The counter spaces the starts: the first ray waits 0 seconds, the eleventh 10
        // * 0.015 = 0.15.
        if (comboRays && !bomb && (position.x != comboCentre.x || position.y != comboCentre.y)) {
            Ray(comboCentre, position,
                std::min(RayStaggerMax, RayStagger * static_cast<float>(raysThisCombo++)));
        }
        return;
    }
    if (const auto* striped = dynamic_cast<const StripedCandy*>(&tile)) {
        Sweep(position, striped->direction == StripeDirection::Horizontal, 1,
              PopupTints[static_cast<size_t>(striped->color) % 6]);
    } else if (dynamic_cast<const WrappedCandy*>(&tile) != nullptr) {
        Blast(position, 3);
    }
}

// Two clears touch when some tile of one is within 1.1 tile sizes of some tile of the other on
// both axes, so diagonal neighbours count. With tiles of size 1, a distance of 1 is inside the
// reach and 2 is not; the extra tenth absorbs rounding in the positions. Every pair may be
// compared, which suits the short lists of one frame.
bool BoardEffects::Touch(const Pending& a, const Pending& b) const {
    const float reach = 1.1f * std::max(board->tileW, board->tileH);
    for (const Lumo::Vec3& p : a.cells) {
        for (const Lumo::Vec3& q : b.cells) {
            if (std::abs(p.x - q.x) <= reach && std::abs(p.y - q.y) <= reach) {
                return true;
            }
        }
    }
    return false;
}

// Reuses a slot of an earlier frame if one is free and grows the vector otherwise. Growing can
// move the slots, so the returned reference holds only until the next call, and `from` must not
// itself be an element of frameGroups. The assignment overwrites all that the slot held before.
BoardEffects::Pending& BoardEffects::AddFrameGroup(const Pending& from) {
    if (frameGroupCount == frameGroups.size()) {
        frameGroups.emplace_back();
    }
    Pending& slot = frameGroups[frameGroupCount++];
    slot = from;
    return slot;
}

// Closes the open sum: it is added to the first group of this frame that it touches, or becomes a
// new group. A joined sum keeps the colour of the group it joins. A clear that earned no points
// leaves no group, but `group` is emptied in either case so that nothing leaks into the next
// explosion.
void BoardEffects::GroupCleared() {
    if (group.count > 0 && group.score > 0) {
        // The board explodes a line tile by tile; touching clears of one frame show one sum.
        const auto shown = frameGroups.begin() + static_cast<std::ptrdiff_t>(frameGroupCount);
        // The search stops at frameGroupCount; the slots behind it still hold sums of earlier
        // frames and must not be matched.
        auto joined = std::find_if(frameGroups.begin(), shown,
                                   [this](const Pending& other) { return Touch(other, group); });
        if (joined != shown) {
            joined->score += group.score;
            joined->count += group.count;
            joined->sum = joined->sum + group.sum;
            joined->cells.insert(joined->cells.end(), group.cells.begin(), group.cells.end());
        } else {
            AddFrameGroup(group);
        }
    }
    group.Clear();
}

// Closes `group` first, so tiles cleared without a GroupCleared call of their own still show. Up
// to four groups get a number each; from five on they become one. Setting the count to zero is
// what empties the list, while the slots stay allocated.
void BoardEffects::ShowFrameGroups() {
    GroupCleared();
    const std::span<const Pending> groups(frameGroups.data(), frameGroupCount);
    if (groups.size() <= MaxPopupsPerFrame) {
        for (const Pending& pending : groups) {
            ScorePopup(pending);
        }
    } else {
        // Many specials going off at once: one sum where they went off, not a cloud of numbers.
        Pending all;
        all.color = groups.front().color;
        for (const Pending& pending : groups) {
            all.score += pending.score;
            // Adding positions and counts separately makes the shared number stand at the mean of
            // all tiles, so a group of 9 pulls it three times as hard as a group of 3.
            all.sum = all.sum + pending.sum;
            all.count += pending.count;
        }
        all.cells.clear();
        ScorePopup(all);
    }
    frameGroupCount = 0;
}

// Must run before the combination's tiles are reported: it sends their points to comboGroup and
// sets the centre and the ray flag that TileCleared reads. After that it picks the effects and the
// callout's strength by the type of the combination, with two colour bombs tested first as the
// biggest case.
void BoardEffects::ComboStarted(const Combo& combo, int x, int y) {
    if (board == nullptr) {
        return;
    }
    inCombo = true;
    comboGroup.Clear();
    raysThisCombo = 0;
    comboCentre = CellPosition(x, y);
    comboRays = dynamic_cast<const ColorBombCombo*>(&combo) != nullptr ||
                dynamic_cast<const TwoColorBombCombo*>(&combo) != nullptr;
    int strength = 1;
    if (dynamic_cast<const TwoColorBombCombo*>(&combo) != nullptr) {
        Blast(comboCentre, static_cast<float>(std::max(board->Width(), board->Height())));
        Shake(0.5f, 0.22f);
        strength = 3;
    } else if (comboRays) {
        // A bomb with a plain candy is a big clear; with a special it sets off a chain.
        if (dynamic_cast<const ColorBombWithStripedCandyCombo*>(&combo) != nullptr ||
            dynamic_cast<const ColorBombWithWrappedCandyCombo*>(&combo) != nullptr) {
            Shake(0.35f, 0.15f);
            strength = 3;
        } else {
            strength = 2;
        }
    } else if (dynamic_cast<const TwoWrappedCandyCombo*>(&combo) != nullptr) {
        Blast(comboCentre, 5);
        Shake(0.35f, 0.15f);
        strength = 2;
    } else if (dynamic_cast<const WrappedWithStripedCandyCombo*>(&combo) != nullptr) {
        // Draws three rows and three columns around the swap. At an edge the clamp folds the outer
        // line onto the edge line: with y = 0, d = -1 gives row 0 again, so two beams lie there
        // instead of one being looked up outside the board.
        for (int d = -1; d <= 1; ++d) {
            Sweep(CellPosition(x, std::clamp(y + d, 0, board->Height() - 1)), true, 1);
            Sweep(CellPosition(std::clamp(x + d, 0, board->Width() - 1), y), false, 1);
        }
        Shake(0.3f, 0.12f);
        strength = 2;
    } else if (const auto* two = dynamic_cast<const TwoStripedCandyCombo*>(&combo)) {
        const auto* first =
            two->tileA.Get() ? two->tileA.Get()->GetObject()->GetComponent<StripedCandy>() : nullptr;
        const auto* second =
            two->tileB.Get() ? two->tileB.Get()->GetObject()->GetComponent<StripedCandy>() : nullptr;
        // Two stripes of one direction clear side by side, shown as one beam three cells thick;
        // crossed stripes get one thin beam each way. If either candy can't be found, `same` is
        // false and the cross is drawn, so the null pointers are never followed.
        const bool same = first && second && first->direction == second->direction;
        if (same && first->direction == StripeDirection::Horizontal) {
            Sweep(comboCentre, true, 3);
        } else if (same) {
            Sweep(comboCentre, false, 3);
        } else {
            Sweep(comboCentre, true, 1);
            Sweep(comboCentre, false, 1);
        }
    }
    Callout(ComboWords(combo), strength);
}

// Clears the flags, so tiles reported from here on go to `group` and draw their own effects again,
// then hands the combination's sum to the frame's list. It joins no other group here, even one it
// touches.
void BoardEffects::ComboEnded() {
    inCombo = false;
    comboRays = false;
    if (comboGroup.count > 0 && comboGroup.score > 0) {
        // The combination's points stand at its centre, where the player looked.
        Pending& at = AddFrameGroup(comboGroup);
        // ScorePopup divides `sum` by `count`, so the centre is multiplied by the count here: for
        // 12 tiles, 12 * centre / 12 gives the centre back.
        at.sum = comboCentre * static_cast<float>(at.count);
    }
    comboGroup.Clear();
}

// Plays a beam along a row or a column that lengthens, narrows to half its thickness and fades.
// `thickness` is in lines: 1 starts 1.1 across and ends at 0.55, 3 starts at 3.3.
void BoardEffects::Sweep(Lumo::Vec3 position, bool horizontal, float thickness, Lumo::Color tint) {
    Lumo::Object* beam = Take(board->fxPool ? board->fxPool->sweepPool : nullptr);
    auto* motion = beam ? beam->GetComponent<Core::FxMotion>() : nullptr;
    if (motion == nullptr) {
        return;
    }
    // Grows from the candy out past both ends of its line; the board's frame cuts it off.
    const float across = 1.1f * thickness;
    if (auto* sprite = beam->GetComponent<Lumo::SpriteRenderer>()) {
        sprite->color = tint;
    }
    // The beam grows to both sides of its middle, so half of it must span the board even from a
    // cell at the edge: 9 cells give 19.8, which is 9.9 each way.
    const float along = 2.2f * static_cast<float>(std::max(board->Width(), board->Height()));
    Core::FxMotion::Path path;
    path.from = path.to = position;
    path.sizeFrom = horizontal ? Lumo::Vec2{0.6f, across} : Lumo::Vec2{across, 0.6f};
    path.sizeTo = horizontal ? Lumo::Vec2{along, across * 0.5f} : Lumo::Vec2{across * 0.5f, along};
    path.alphaFrom = 1;
    path.alphaTo = 0;
    path.seconds = Core::Motion::Scaled(SweepSeconds);
    path.ease = Lumo::Ease::OutQuad;
    motion->Play(path);
    ++shown.sweeps;
    shown.lastSweepSeconds = path.seconds;
}

// Plays a ring that grows around one point and fades. `cells` is the width of the area it stands
// for: 3 ends at 3.45, a little past the tiles it covers.
void BoardEffects::Blast(Lumo::Vec3 position, float cells) {
    Lumo::Object* ring = Take(board->fxPool ? board->fxPool->blastPool : nullptr);
    auto* motion = ring ? ring->GetComponent<Core::FxMotion>() : nullptr;
    if (motion == nullptr) {
        return;
    }
    Core::FxMotion::Path path;
    path.from = path.to = position;
    path.sizeFrom = {0.8f, 0.8f};
    path.sizeTo = {cells * 1.15f, cells * 1.15f};
    path.alphaFrom = 1;
    path.alphaTo = 0;
    path.seconds = Core::Motion::Scaled(BlastSeconds);
    path.ease = Lumo::Ease::OutQuad;
    motion->Play(path);
    ++shown.blasts;
}

void BoardEffects::Ray(Lumo::Vec3 from, Lumo::Vec3 to, float delay) {
    Lumo::Object* ray = Take(board->fxPool ? board->fxPool->rayPool : nullptr);
    auto* motion = ray ? ray->GetComponent<Core::FxMotion>() : nullptr;
    if (motion == nullptr) {
        return;
    }
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    Core::FxMotion::Path path;
    // A beam lying from the bomb to the target, thinning as it fades.
    path.from = path.to = Lumo::Vec3{(from.x + to.x) / 2, (from.y + to.y) / 2, from.z};
    path.rotation = std::atan2(dy, dx) * 180 / Pi;
    path.sizeFrom = {length, 0.35f};
    path.sizeTo = {length, 0.08f};
    path.alphaFrom = 1;
    path.alphaTo = 0;
    path.seconds = Core::Motion::Scaled(RaySeconds);
    path.delay = Core::Motion::Reduced() ? 0 : delay;
    path.ease = Lumo::Ease::Linear;
    motion->Play(path);
    ++shown.rays;
}

// Shows one sum on the canvas. The mean of the tiles' positions goes from the world to the screen
// and from there to the canvas, since the text lives in the canvas while the tiles live in the
// world. Without a scene, canvas, pool, camera or tiles it does nothing.
void BoardEffects::ScorePopup(const Pending& pending) {
    Scenes::GameScene* scene = board->gameScene;
    Core::ObjectPool* pool = board->fxPool ? board->fxPool->scorePopupPool : nullptr;
    Lumo::Camera* camera = board->gameCamera;
    if (scene == nullptr || scene->canvasObject == nullptr || pool == nullptr || camera == nullptr ||
        pending.count == 0) {
        return;
    }
    auto* canvas = scene->canvasObject->GetComponent<Lumo::UI::RectTransform>();
    if (canvas == nullptr) {
        return;
    }
    const Lumo::Vec3 centre = pending.sum * (1.0f / static_cast<float>(pending.count));
    const Lumo::Vec3 screen = camera->WorldToScreenPoint(centre);
    const Lumo::Vec3 above = camera->WorldToScreenPoint({centre.x, centre.y + board->tileH, centre.z});
    const Lumo::UI::RectFrame frame = canvas->Frame();
    const Lumo::Vec2 local = canvas->ScreenToLocal({screen.x, screen.y});
    // One cell's height in canvas units: two points a tile apart are projected and their distance
    // is divided by the canvas scale. Font, box and rise all follow from it, so the number keeps
    // its proportion to the tiles at any zoom. The lower bound avoids a division by zero.
    const float cellUnits = std::abs(above.y - screen.y) / std::max(1e-4f, std::abs(frame.scale.y));

    // The oldest number on screen makes room when every copy is showing.
    std::erase_if(popupsShown, [](const Lumo::Object* shownPopup) { return !shownPopup->ActiveSelf(); });
    Lumo::Object* popup = nullptr;
    if (!pool->instances.empty()) {
        popup = pool->GetObject();
    } else if (!popupsShown.empty()) {
        popup = popupsShown.front();
        popupsShown.erase(popupsShown.begin());
    } else {
        return;
    }
    popupsShown.push_back(popup);
    popup->SetParent(scene->canvasObject);
    auto* text = popup->GetComponent<Lumo::UI::Text>();
    auto* motion = popup->GetComponent<Core::FxMotion>();
    if (text == nullptr || motion == nullptr) {
        Core::PooledObject::Release(popup);
        return;
    }
    // Bigger clears read bigger, within reason.
    const float grow = std::min(1.6f, 1.0f + 0.04f * static_cast<float>(pending.count - 3));
    const int fontSize = std::max(14, static_cast<int>(std::lround(cellUnits * 0.5f * grow)));
    text->text = std::to_string(pending.score);
    text->fontSize = fontSize;
    // The popup's own text serves as the shadow. The child "Face" repeats it in the sum's colour,
    // moved left and up by a twentieth of the font size, so both texts need the same words and
    // size.
    text->color = UI::ComplimentText::ShadowColor;
    if (Lumo::Object* faceObject = popup->FindChild("Face")) {
        if (auto* face = faceObject->GetComponent<Lumo::UI::Text>()) {
            face->text = text->text;
            face->fontSize = fontSize;
            face->color = pending.color;
            faceObject->GetComponent<Lumo::UI::RectTransform>()->anchoredPosition = {
                -0.05f * static_cast<float>(fontSize), 0.05f * static_cast<float>(fontSize)};
        }
    }
    auto* rect = popup->GetComponent<Lumo::UI::RectTransform>();
    rect->sizeDelta = {cellUnits * 3, cellUnits};
    const Lumo::Vec2 at{local.x - frame.rect.x, local.y - frame.rect.y};
    Core::FxMotion::Path path;
    path.from = {at.x, at.y, 0};
    path.to = Core::Motion::Reduced() ? path.from : Lumo::Vec3{at.x, at.y + cellUnits * 0.8f, 0};
    path.sizeFrom = {0.7f, 0.7f};
    path.sizeTo = {1, 1};
    path.alphaFrom = 1;
    path.alphaTo = 0;
    // Reduced motion keeps the points on screen as long: only the rise goes.
    path.seconds = PopupSeconds;
    path.ease = Lumo::Ease::OutQuad;
    motion->Play(path);
    ++shown.scorePopups;
}

// Takes the text before the checks, so it has to be given back when there is nowhere to show it. A
// finished game shows no callouts.
void BoardEffects::Callout(const std::string& words, int strength) {
    Scenes::GameScene* scene = board->gameScene;
    Core::ObjectPool* pool = board->fxPool ? board->fxPool->complimentTextPool : nullptr;
    Lumo::Object* text = Take(pool);
    if (scene == nullptr || scene->gameFinished || scene->canvasObject == nullptr || text == nullptr) {
        if (text != nullptr) {
            Core::PooledObject::Release(text);
        }
        return;
    }
    text->SetParent(scene->canvasObject);
    if (auto* compliment = text->GetComponent<UI::ComplimentText>()) {
        compliment->ShowWords(words, strength);
    }
    ++shown.callouts;
}

// Only records the shake; LateUpdate moves the camera. A new shake replaces one still running, and
// the full length is kept beside the time left so that the strength can fade in proportion.
void BoardEffects::Shake(float seconds, float cells) {
    if (Core::Motion::Reduced()) {
        return;
    }
    shakeSeconds = seconds;
    shakeLeft = seconds;
    shakeCells = cells;
    ++shown.shakes;
}

// Runs the per-frame work once the frame's reports are in. Without a camera the shake stands
// still, while the glows go on following their tiles.
void BoardEffects::LateUpdate() {
    if (board == nullptr) {
        return;
    }
    Lumo::Camera* camera = board->gameCamera;
    if (camera != nullptr) {
        if (shakeLeft > 0) {
            shakeLeft = std::max(0.0f, shakeLeft - Lumo::Time::DeltaTime());
            // Falls from 1 to 0 over the shake. The frame in which the time runs out already gets
            // an offset of zero, so the picture comes to rest without a jump.
            const float fade = shakeLeft / std::max(1e-4f, shakeSeconds);
            const float t = static_cast<float>(Lumo::Time::Now());
            // Turns cells into pixels: 0.22 cells of height 1 at 0.02 units per pixel are 11
            // pixels. The two sines run at different rates, so the picture wanders instead of
            // sliding along one line.
            const float pixels = shakeCells * board->tileH / std::max(1e-6f, camera->UnitsPerPixel());
            camera->drawOffset = {pixels * fade * std::sin(t * 71.0f),
                                  pixels * fade * std::sin(t * 53.0f + 1.3f)};
        } else {
            camera->drawOffset = {};
        }
    }
    // The clears of this frame (a booster's single clears among them) show once it is done.
    ShowFrameGroups();
    FollowHint();
    FollowSelection();
    ClipToBoardFrame();
}

// Keeps one glow on each tile of the suggested match, paired by index. Glows are exchanged only
// when the list of tiles changes; otherwise just their pulse and position are updated.
void BoardEffects::FollowHint() {
    // The board's reset hands every copy back; a glow of ours found inactive means that.
    if (!hintGlows.empty() && !hintGlows.front()->ActiveSelf()) {
        hintGlows.clear();
        hintTiles.clear();
    }
    std::vector<const Lumo::Object*> now(board->suggestedMatch.begin(), board->suggestedMatch.end());
    if (now != hintTiles) {
        for (Lumo::Object* glow : hintGlows) {
            Core::PooledObject::Release(glow);
        }
        hintGlows.clear();
        hintTiles = now;
        for (size_t i = 0; i < hintTiles.size(); ++i) {
            // With too few copies in the pool the later tiles go without a glow, and none is asked
            // for again until the hint changes. The loop below therefore checks both lengths.
            if (Lumo::Object* glow = Take(board->fxPool ? board->fxPool->glowPool : nullptr)) {
                hintGlows.push_back(glow);
            }
        }
    }
    const float t = static_cast<float>(Lumo::Time::Now());
    // Swings between 0 and 1 twice a second; the glow's opacity follows from 0.45 to 0.85 and its
    // size from 1.35 to 1.5.
    const float pulse = 0.5f + 0.5f * std::sin(2 * Pi * 2.0f * t);
    for (size_t i = 0; i < hintGlows.size() && i < hintTiles.size(); ++i) {
        const Lumo::Object* tile = hintTiles[i];
        Lumo::Object* glow = hintGlows[i];
        const bool visible = tile != nullptr && tile->ActiveInHierarchy();
        if (auto* sprite = glow->GetComponent<Lumo::SpriteRenderer>()) {
            // A tile that is gone or inactive makes its glow transparent rather than releasing it,
            // so the pairing by index stays intact.
            sprite->color = {1.0f, 0.95f, 0.6f, visible ? 0.45f + 0.4f * pulse : 0};
            sprite->size = {1.35f + 0.15f * pulse, 1.35f + 0.15f * pulse};
            sprite->sortingOrder = GlowOrder;
        }
        if (visible) {
            glow->SetPosition(tile->Position());
        }
    }
}

// The same scheme as FollowHint for a single tile, with a slower pulse of 1.5 a second. A glow
// found inactive has been taken back, so both pointers are dropped and a tile that is still
// selected gets a new one.
void BoardEffects::FollowSelection() {
    if (selectionGlow != nullptr && !selectionGlow->ActiveSelf()) {
        selectionGlow = nullptr;
        selectedTile = nullptr;
    }
    const Lumo::Object* tile = board->selectedTile;
    if (tile != selectedTile) {
        if (selectionGlow != nullptr) {
            Core::PooledObject::Release(selectionGlow);
            selectionGlow = nullptr;
        }
        selectedTile = tile;
        if (tile != nullptr) {
            selectionGlow = Take(board->fxPool ? board->fxPool->glowPool : nullptr);
        }
    }
    if (selectionGlow == nullptr || tile == nullptr) {
        return;
    }
    const float t = static_cast<float>(Lumo::Time::Now());
    const float pulse = 0.5f + 0.5f * std::sin(2 * Pi * 1.5f * t);
    if (auto* sprite = selectionGlow->GetComponent<Lumo::SpriteRenderer>()) {
        sprite->color = {1, 1, 1, tile->ActiveInHierarchy() ? 0.55f + 0.35f * pulse : 0};
        sprite->size = {1.45f + 0.1f * pulse, 1.45f + 0.1f * pulse};
        sprite->sortingOrder = GlowOrder;
    }
    selectionGlow->SetPosition(tile->Position());
}

// Cuts the camera's drawing to the board's outline, within the clip the HUD asked for. It is
// worked out anew on each call, so it follows a board or camera that moves.
void BoardEffects::ClipToBoardFrame() {
    Lumo::Camera* camera = board->gameCamera;
    if (camera == nullptr || board->tilePositions.empty() || board->Width() <= 0 || board->Height() <= 0) {
        return;
    }
    // The HUD clips the camera to the board's viewport; candies dropping in must appear at the
    // board's own top edge, which may lie lower.
    if (camera->clipRect != clipWritten) {
        hudClip = camera->clipRect;
    }
    const Lumo::Vec3 topLeft = CellPosition(0, 0);
    const Lumo::Vec3 bottomRight = CellPosition(board->Width() - 1, board->Height() - 1);
    // A little room at the sides and the bottom for a raised candy; none at the top.
    const float margin = 0.12f;
    // For tiles of width 1 the left edge lies 0.62 from the first column's centre, half a tile
    // plus the margin, while the top lies exactly half a tile up.
    const Lumo::Vec3 a = camera->WorldToScreenPoint(
        {topLeft.x - board->tileW * (0.5f + margin), topLeft.y + board->tileH * 0.5f, 0});
    const Lumo::Vec3 b = camera->WorldToScreenPoint(
        {bottomRight.x + board->tileW * (0.5f + margin), bottomRight.y - board->tileH * (0.5f + margin), 0});
    // Minimum and absolute difference give a proper rectangle whichever way the screen's y axis
    // runs.
    Lumo::Rect frame{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
    // A HUD clip without area counts as none set, and the board's outline is used whole.
    if (hudClip.width > 0 && hudClip.height > 0) {
        const float x0 = std::max(frame.x, hudClip.x);
        const float y0 = std::max(frame.y, hudClip.y);
        const float x1 = std::min(frame.XMax(), hudClip.XMax());
        const float y1 = std::min(frame.YMax(), hudClip.YMax());
        frame = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
    // With no overlap the camera keeps the clip it had.
    if (frame.width <= 0 || frame.height <= 0) {
        return;
    }
    camera->clipRect = frame;
    clipWritten = frame;
}

// The tile pointers go with the glows, so that FollowHint and FollowSelection see a change and
// take new copies when the component runs again.
void BoardEffects::OnDisable() {
    // The board hands every pooled copy back as it goes; only what points at them is dropped.
    hintGlows.clear();
    hintTiles.clear();
    selectionGlow = nullptr;
    selectedTile = nullptr;
    frameGroupCount = 0;
    popupsShown.clear();
    shakeLeft = 0;
    inCombo = false;
    comboRays = false;
}

}  // namespace Fondant::Game::Common
