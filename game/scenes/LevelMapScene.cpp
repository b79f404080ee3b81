/*
 * Builds a scrolling level map and runs it frame by frame. Build lays out a fixed viewport with a
 * tall track inside it, fills a pool of reusable nodes and centres the view, first on the level
 * just won when an unlock is due. Drag, wheel, keys and glides all end in ScrollTo, which moves
 * the track and stores the scroll; LateUpdate then has RefreshVisible match the nodes to that
 * scroll. The level list must be in ascending order, since nodes are looked up in it by binary
 * search. The unlocking state keeps a newly opened level drawn as locked until UnlockRoutine
 * clears it.
 */
#include "scenes/LevelMapScene.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "common/PuzzleMatchManager.h"
#include "core/PlayerInput.h"
#include "engine/Audio.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Time.h"
#include "engine/Translation.h"
#include "engine/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Controls.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "popups/Popup.h"
#include "scenes/KitCounters.h"
#include "scenes/KitNavigation.h"
#include "scenes/KitSpriteNames.h"
#include "scenes/KitWidgets.h"
#include "scenes/MapScenery.h"
#include "ui/CanvasKeys.h"

namespace Fondant::Game::Scenes {

namespace {

namespace Sprites = KitSpriteNames;

// The viewport lies between the counter strip and the bottom bar of the design frame.
constexpr float ViewTop = 210;
constexpr float ViewBottom = 170;
// The widest swing plus half a node is 290 + 85 = 375 units from the centre, inside the 540 of
// half the design width.
constexpr float PathAmplitude = 290;
// A full wave is 2π / 0.9, so the path repeats its winding about every seven levels.
constexpr float PathStep = 0.9f;  // radians of the path's wave per level
constexpr int DotsPerSegment = 3;
constexpr float DotSize = 20;
// Where the dots stand along a segment: clear of the nodes at either end.
constexpr float DotsFrom = 0.38f;
constexpr float DotsTo = 0.62f;
// A node fades in over this many map units as it enters the viewport; it takes taps only once
// it is wholly inside.
constexpr float FadeBelow = 140;  // the star pill hangs below the node
constexpr float FadeAbove = 100;
constexpr float GlideSeconds = 0.45f;
constexpr float CurrentScale = 1.12f;
constexpr int NumberSize = 68;
constexpr int NumberSizeLong = 54;
// A locked node: a smaller lock in its upper part, the number in the band under it.
constexpr int LockedNumberSize = 40;
// The number's band runs from 22 to 76 units above the node's bottom, 54 high; ShowNode turns the
// upper edge into a top inset of 170 - 76 = 94.
constexpr float LockedNumberBottom = 22;
constexpr float LockedNumberTop = 76;  // from the node's bottom
constexpr float LockedLockY = 26;
constexpr float LockedLockSize = 70;
const Lumo::Color LockedInk{0.3f, 0.2f, 0.35f, 1};

// Anchors to the parent's bottom centre, so x counts from the middle and y upwards from the
// bottom. Nodes and dots both go through here, which lets them share the coordinates NodePosition
// returns.
void PlaceBottom(Lumo::UI::RectTransform* rect, Lumo::Vec2 position, Lumo::Vec2 size) {
    rect->anchorMin = {0.5f, 0};
    rect->anchorMax = {0.5f, 0};
    rect->pivot = {0.5f, 0.5f};
    rect->anchoredPosition = position;
    rect->sizeDelta = size;
}

Lumo::UI::Image* Picture(const char* name, Lumo::Object* parent, const char* sprite, Lumo::Vec2 position,
                         Lumo::Vec2 size) {
    Lumo::UI::Image* image = Lumo::UI::Controls::CreateImage(name, parent, sprite);
    // Decoration must not catch the pointer, or the lock and the stars would take taps meant for
    // the node's face beneath them.
    image->raycastTarget = false;
    Lumo::UI::RectTransform* rect = image->GetRectTransform();
    rect->anchoredPosition = position;
    rect->sizeDelta = size;
    return image;
}

// Walks up the parents; the root itself counts as under it, and a null object gives false.
bool IsUnder(const Lumo::Object* object, const Lumo::Object* root) {
    for (const Lumo::Object* o = object; o; o = o->Parent()) {
        if (o == root) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Reads the player's progress into a list and hands it to the other Build. Stars are asked for
// only on unlocked levels; locked ones get 0.
LevelMapScene* LevelMapScene::Build() {
    std::vector<LevelInfo> list;
    for (const int level : KitNavigation::ShippedLevels()) {
        LevelInfo info;
        info.level = level;
        info.unlocked = KitNavigation::IsUnlocked(level);
        info.stars = info.unlocked ? KitNavigation::Stars(level) : 0;
        list.push_back(info);
    }
    // The marked level is the highest open one that ships.
    int current = list.empty() ? 0 : list.front().level;
    // There is no early exit: the list ascends, so the last unlocked entry met is the highest.
    for (const LevelInfo& info : list) {
        if (info.unlocked) {
            current = info.level;
        }
    }
    return Build(std::move(list), current);
}

// The order matters here: the track needs the level list for its height, the pool needs the track
// and its "Path" layer, and the unlocking state must be set before the first RefreshVisible draws
// any node.
LevelMapScene* LevelMapScene::Build(std::vector<LevelInfo> levelList, int current) {
    Lumo::Object* canvas = KitWidgets::OpenScreen("LevelMapCanvas");
    auto* map = Lumo::Object::Create(ObjectName)->AddComponent<LevelMapScene>();
    map->canvasObject = canvas;
    map->levels = std::move(levelList);
    map->currentLevel = current;
    canvas->AddComponent<UI::CanvasKeys>()->canvas = canvas;
    Lumo::Audio::AddSounds({"Star"});
    Lumo::Object* content = KitWidgets::Content(canvas);
    if (Lumo::Object* background = canvas->FindChild("Background")) {
        MapScenery::AddTo(background, map);
    }

    map->viewport = Lumo::UI::Controls::CreateRect("MapView", content);
    map->viewport->StretchToParent(0, ViewBottom, 0, ViewTop);
    map->track = Lumo::UI::Controls::CreateRect("Track", map->viewport->GetObject());
    // With anchor and pivot both at the bottom centre, an offset of -scroll is all ScrollTo needs
    // to move the map.
    map->track->anchorMin = {0.5f, 0};
    map->track->anchorMax = {0.5f, 0};
    map->track->pivot = {0.5f, 0};
    // Ten levels give 320 + 9 * 230 = 2390 units. The empty list has its own case because size() -
    // 1 would wrap round in unsigned arithmetic.
    const float height = map->levels.empty()
                             ? 2 * EndMargin
                             : 2 * EndMargin + static_cast<float>(map->levels.size() - 1) * NodeSpacing;
    map->track->sizeDelta = {KitWidgets::DesignWidth, height};
    // The path below the nodes.
    Lumo::UI::Controls::CreateRect("Path", map->track->GetObject())->StretchToParent();
    // 1540 / 230 rounds up to 7, and 3 spare make 10 nodes. At most 7 node centres fit in the view
    // at once, so scrolling should not outgrow the pool.
    const int poolSize = static_cast<int>(std::ceil(map->ViewHeight() / NodeSpacing)) + 3;
    map->BuildPool(poolSize);
    // Set only after the pool is filled, so that MakeNode counts just the later nodes as misses.
    map->built = true;

    Lumo::Object* strip = KitWidgets::CounterStrip(content);
    map->counters = KitCounters::AddTo(strip);
    KitWidgets::WireCounterStrip(strip, canvas);
    map->backButton = KitWidgets::Button(content, "Back", _("Home"), Sprites::ButtonRed, {0, 1830},
                                         {300, 110}, [map] { map->Back(); });

    // After a win the view starts on the level just won and travels to the one it opened.
    Common::PuzzleMatchManager* manager = Common::PuzzleMatchManager::instance;
    int opened = 0;
    if (manager && manager->unlockedNextLevel) {
        // The flag is used up here even if no next level is found, so opening the map again does
        // not replay the unlock.
        manager->unlockedNextLevel = false;
        const int won = manager->lastSelectedLevel;
        // Written as i + 1 < size so that an empty list ends the loop at once. A win on the last
        // level finds no successor and leaves opened at 0.
        for (size_t i = 0; i + 1 < map->levels.size(); ++i) {
            if (map->levels[i].level == won && map->levels[i + 1].unlocked) {
                opened = map->levels[i + 1].level;
            }
        }
        if (opened) {
            // Must be set before RefreshVisible below, or the new level would first appear open
            // and then unlock.
            map->unlockingLevel = opened;
            map->unlockPlaying = true;
            map->CentreOn(won);
        }
    }
    if (!opened) {
        map->CentreOn(current);
    }
    map->RefreshVisible();
    if (opened) {
        map->PlayUnlock(opened);
    }
    return map;
}

void LevelMapScene::BuildPool(int count) {
    for (int i = 0; i < count; ++i) {
        nodes.push_back(MakeNode(i));
    }
}

// Makes a hidden node that shows no level yet; ShowNode fills it in later. The index must be the
// place the node will take in the pool, because its button looks the node up by it.
LevelMapScene::Node LevelMapScene::MakeNode(int index) {
    Node node;
    // Dots live in the shared "Path" layer, not under their node, so hiding or scaling a node does
    // not affect them; RefreshVisible hides and fades them itself.
    Lumo::Object* pathLayer = track->GetObject()->FindChild("Path");
    Lumo::UI::RectTransform* root = Lumo::UI::Controls::CreateRect("MapNode", track->GetObject());
    PlaceBottom(root, {0, 0}, {NodeSize, NodeSize});
    node.object = root->GetObject();
    node.group = node.object->AddComponent<Lumo::UI::CanvasGroup>();
    for (int d = 0; d < DotsPerSegment; ++d) {
        Lumo::UI::Image* dot = Picture("Dot", pathLayer, Sprites::MapPathDot, {}, {DotSize, DotSize});
        PlaceBottom(dot->GetRectTransform(), {}, {DotSize, DotSize});
        node.dots.push_back(dot);
    }
    node.halo = Picture("Halo", node.object, Sprites::Glow, {0, 0}, {NodeSize * 1.9f, NodeSize * 1.9f});
    node.halo->color = {1, 0.95f, 0.6f, 0.95f};
    node.face = Lumo::UI::Controls::CreateImage("Face", node.object, Sprites::MapNode);
    node.face->GetRectTransform()->StretchToParent();
    node.button = node.face->GetObject()->AddComponent<Lumo::UI::Button>();
    node.button->targetGraphic = node.face;
    // The listener keeps the pool and an index rather than a node's address: this node is a local
    // that gets moved into the vector, and the vector may reallocate when it grows. Nodes are only
    // added at the end, so the index stays right.
    node.button->onClick.AddListener([this, &pool = nodes, index] {
        // The node knows its level only while it shows one.
        SelectLevel(pool[static_cast<size_t>(index)].level);
    });
    node.number = Lumo::UI::Controls::CreateText("Number", node.object, "", NumberSize);
    node.number->alignment = Lumo::UI::TextAnchor::MiddleCenter;
    node.number->color = Lumo::Color::White();
    node.number->raycastTarget = false;
    node.number->GetRectTransform()->StretchToParent(0, 8, 0, 0);
    node.lock = Picture("Lock", node.object, Sprites::Lock, {0, 4}, {92, 92});
    node.pill = Picture("Stars", node.object, Sprites::MapStarPill, {0, -112}, {170, 58});
    for (int s = 0; s < 3; ++s) {
        node.stars[s] = Picture(("Star" + std::to_string(s + 1)).c_str(), node.pill->GetObject(), Sprites::Star,
                                {static_cast<float>(s - 1) * 50, 2}, {46, 46});
    }
    node.object->SetActive(false);
    for (Lumo::UI::Image* dot : node.dots) {
        dot->GetObject()->SetActive(false);
    }
    if (built) {
        ++poolMisses;
    }
    return node;
}

// Index 0 stands at (0, 160), and index 1 at about (227, 390), since 290 * sin(0.9) is 227.
Lumo::Vec2 LevelMapScene::NodePosition(size_t index) const {
    const float i = static_cast<float>(index);
    return {PathAmplitude * std::sin(i * PathStep), EndMargin + i * NodeSpacing};
}

float LevelMapScene::ViewHeight() const {
    return KitWidgets::DesignHeight - ViewTop - ViewBottom;
}

// Ten levels leave 2390 - 1540 = 850 units to scroll. A map shorter than the view, such as six
// levels at 1470, gives 0 and stands still.
float LevelMapScene::MaxScroll() const {
    return track ? std::max(0.0f, track->sizeDelta.y - ViewHeight()) : 0.0f;
}

// An unknown level gives 0, which CentreOn clamps to the bottom of the map.
float LevelMapScene::LevelY(int level) const {
    for (size_t i = 0; i < levels.size(); ++i) {
        if (levels[i].level == level) {
            return NodePosition(i).y;
        }
    }
    return 0;
}

// The pointer leads into the levels vector, so it holds only while that list is left unchanged.
const LevelMapScene::LevelInfo* LevelMapScene::InfoFor(int level) const {
    for (const LevelInfo& info : levels) {
        if (info.level == level) {
            return &info;
        }
    }
    return nullptr;
}

const LevelMapScene::Node* LevelMapScene::NodeFor(int level) const {
    for (const Node& node : nodes) {
        // Waiting nodes all carry level 0, so a search for 0 must find none of them.
        if (node.level == level && level != 0) {
            return &node;
        }
    }
    return nullptr;
}

int LevelMapScene::NodesInUse() const {
    return static_cast<int>(std::count_if(nodes.begin(), nodes.end(), [](const Node& n) { return n.level != 0; }));
}

// Leaves a running glide alone, because the glides call this for each of their steps. Callers that
// move the view themselves stop the glide first.
void LevelMapScene::ScrollTo(float target) {
    scroll = std::clamp(target, 0.0f, MaxScroll());
    if (track) {
        track->anchoredPosition = {0, -scroll};
    }
}

void LevelMapScene::ScrollBy(float delta) {
    // Without this the glide's next step would overwrite the new position.
    StopGlide();
    ScrollTo(scroll + delta);
}

void LevelMapScene::CentreOn(int level, float seconds) {
    // Index 5 of ten levels stands at 1310, so the target is 1310 - 770 = 540. Index 9 would give
    // 1460 and is held at 850; clamping here keeps a glide from spending its time beyond the map's
    // end.
    const float target = std::clamp(LevelY(level) - ViewHeight() / 2, 0.0f, MaxScroll());
    StopGlide();
    if (seconds <= 0) {
        ScrollTo(target);
        return;
    }
    glide = Lumo::Tween::Value(scroll, target, seconds, [this](float v) { ScrollTo(v); }, Lumo::Ease::InOutQuad,
                               GetObject())
                .Id();
}

void LevelMapScene::StopGlide() {
    if (glide) {
        Lumo::Tween::Cancel(glide);
        glide = 0;
    }
}

bool LevelMapScene::IsAnimating() const {
    // The id stays set after a glide ends by itself, so the tween has to be asked whether it still
    // runs.
    return unlockPlaying || (glide && Lumo::Tween::IsRunning(glide));
}

// Sets everything a previous level may have changed on a pooled node: scale, sprites, colours,
// lock, stars and dots. A new visual state added to nodes needs its reset here too.
void LevelMapScene::ShowNode(Node& node, size_t index) {
    const LevelInfo& info = levels[index];
    node.level = info.level;
    Lumo::Object* object = node.object;
    object->SetName("Level" + std::to_string(info.level));
    // A pooled node may come back mid-animation: start it clean.
    Lumo::Tween::CancelFor(object);
    Lumo::Tween::CancelFor(node.halo->GetObject());
    Lumo::Tween::CancelFor(node.lock->GetObject());
    // The level waiting for its unlock is neither open nor current here, whatever its data says,
    // so it shows the lock and no halo.
    const bool open = info.unlocked && info.level != unlockingLevel;
    const bool current = info.level == currentLevel && info.level != unlockingLevel;
    const Lumo::Vec2 at = NodePosition(index);
    object->GetComponent<Lumo::UI::RectTransform>()->anchoredPosition = at;
    object->SetLocalScale(current ? Lumo::Vec3{CurrentScale, CurrentScale, 1} : Lumo::Vec3::One());
    object->SetActive(true);
    node.face->sprite = open ? Sprites::MapNode : Sprites::MapNodeLocked;
    node.number->text = std::to_string(info.level);
    // Three digits take a smaller size to stay inside the node's rim. A locked level still says
    // which it is: its number small and dark under the lock, so a player can find a level ahead.
    node.number->fontSize = !open ? LockedNumberSize : info.level >= 100 ? NumberSizeLong : NumberSize;
    node.number->color = open ? Lumo::Color::White() : LockedInk;
    node.number->GetRectTransform()->StretchToParent(0, open ? 8 : LockedNumberBottom, 0,
                                                     open ? 0 : NodeSize - LockedNumberTop);
    node.number->GetObject()->SetActive(true);
    node.lock->GetObject()->SetActive(!open);
    node.lock->color = Lumo::Color::White();
    node.lock->GetObject()->SetLocalScale(Lumo::Vec3::One());
    Lumo::UI::RectTransform* lockRect = node.lock->GetRectTransform();
    lockRect->anchoredPosition = open ? Lumo::Vec2{0, 4} : Lumo::Vec2{0, LockedLockY};
    lockRect->sizeDelta = open ? Lumo::Vec2{92, 92} : Lumo::Vec2{LockedLockSize, LockedLockSize};
    node.pill->GetObject()->SetActive(open);
    for (int s = 0; s < 3; ++s) {
        node.stars[s]->sprite = s < info.stars ? Sprites::Star : Sprites::StarEmpty;
    }
    node.halo->GetObject()->SetActive(current);
    node.halo->GetObject()->SetLocalScale(Lumo::Vec3::One());
    node.button->interactable = open;
    // The path to the next level.
    const bool last = index + 1 >= levels.size();
    const Lumo::Vec2 next = last ? at : NodePosition(index + 1);
    for (size_t d = 0; d < node.dots.size(); ++d) {
        Lumo::Object* dot = node.dots[d]->GetObject();
        dot->SetActive(!last);
        // Three dots land at 0.38, 0.5 and 0.62 of the way to the next node. The max keeps a
        // single dot from dividing by zero.
        const float t = DotsFrom + (DotsTo - DotsFrom) * static_cast<float>(d) /
                                       static_cast<float>(std::max<size_t>(node.dots.size() - 1, 1));
        dot->GetComponent<Lumo::UI::RectTransform>()->anchoredPosition = at + (next - at) * t;
    }
    // Goes by the stored unlocked flag alone, so the path to a level still waiting for its unlock
    // is already bright.
    node.pathAlpha = !last && levels[index + 1].unlocked ? 1.0f : 0.45f;
}

// First frees the nodes that left the view, then gives free nodes to levels that entered, then
// sets the fades. Freeing first lets one pass reuse the same nodes.
void LevelMapScene::RefreshVisible() {
    if (levels.empty() || !track) {
        return;
    }
    const float top = scroll + ViewHeight();
    // Levels whose centre is inside the view, by index along the path.
    const float first = std::ceil((scroll - EndMargin) / NodeSpacing);
    const float last = std::floor((top - EndMargin) / NodeSpacing);
    const int from = std::max(0, static_cast<int>(first));
    const int to = std::min(static_cast<int>(levels.size()) - 1, static_cast<int>(last));
    for (Node& node : nodes) {
        if (node.level == 0) {
            continue;
        }
        // Finds the level's index by binary search, which relies on the ascending order of the
        // list.
        const auto index = static_cast<int>(std::lower_bound(levels.begin(), levels.end(), node.level,
                                                             [](const LevelInfo& info, int level) {
                                                                 return info.level < level;
                                                             }) -
                                            levels.begin());
        if (index < from || index > to) {
            node.level = 0;
            node.object->SetActive(false);
            for (Lumo::UI::Image* dot : node.dots) {
                dot->GetObject()->SetActive(false);
            }
        }
    }
    for (int index = from; index <= to; ++index) {
        const int level = levels[static_cast<size_t>(index)].level;
        if (NodeFor(level)) {
            continue;
        }
        auto free = std::find_if(nodes.begin(), nodes.end(), [](const Node& n) { return n.level == 0; });
        if (free == nodes.end()) {
            nodes.push_back(MakeNode(static_cast<int>(nodes.size())));
            // push_back may have moved the vector's storage, so the iterator is taken afresh.
            free = nodes.end() - 1;
        }
        ShowNode(*free, static_cast<size_t>(index));
    }
    for (Node& node : nodes) {
        if (node.level == 0) {
            continue;
        }
        const float y = LevelY(node.level);
        // Alpha is 0 at either edge, so nodes come and go unseen. A centre 70 units above the
        // lower edge, or 50 below the upper one, gives 0.5. The first and last levels stand 160
        // units in at the scroll's ends, which leaves them fully shown and tappable.
        const float alpha = std::clamp(std::min((y - scroll) / FadeBelow, (top - y) / FadeAbove), 0.0f, 1.0f);
        node.group->alpha = alpha;
        for (Lumo::UI::Image* dot : node.dots) {
            dot->color.a = alpha * node.pathAlpha;
        }
        // Half out of view, a node neither takes a tap nor counts as a control on screen.
        const bool whole = alpha >= 1;
        node.face->raycastTarget = whole;
        if (node.button->Enabled() != whole) {
            node.button->SetEnabled(whole);
        }
    }
}

void LevelMapScene::PlayUnlock(int level) {
    StartRoutine(UnlockRoutine(level));
}

// The second wait is slightly longer than the 0.8 second glide, so the view has arrived before the
// lock flies off.
Lumo::Routine LevelMapScene::UnlockRoutine(int level) {
    co_await Lumo::WaitForSeconds(0.4f);
    CentreOn(level, 0.8f);
    co_await Lumo::WaitForSeconds(0.85f);
    // Cleared before ShowNode below, which would otherwise draw the level locked again.
    unlockingLevel = 0;
    unlockPlaying = false;
    // Shown open at once; the lock flies off and the node pops.
    for (Node& node : nodes) {
        if (node.level != level) {
            continue;
        }
        for (size_t i = 0; i < levels.size(); ++i) {
            if (levels[i].level == level) {
                // Has to come before the tweens start, because ShowNode cancels the node's tweens
                // and resets its scale. It also hides the lock of an open level, hence the
                // SetActive(true) that follows.
                ShowNode(node, i);
            }
        }
        Lumo::Object* lock = node.lock->GetObject();
        Lumo::UI::Image* lockImage = node.lock;
        lock->SetActive(true);
        Lumo::Tween::Scale(lock, {2.2f, 2.2f, 1}, 0.35f, Lumo::Ease::OutQuad);
        Lumo::Tween::Value(1, 0, 0.35f, [lockImage](float a) { lockImage->color.a = a; }, Lumo::Ease::Linear, lock)
            .OnComplete([lock] { lock->SetActive(false); });
        node.object->SetLocalScale({0.7f, 0.7f, 1});
        // Ends at the scale ShowNode gives the current level, so a later redraw of that level
        // causes no jump.
        Lumo::Tween::Scale(node.object, {CurrentScale, CurrentScale, 1}, 0.4f, Lumo::Ease::OutBack);
    }
    Lumo::Audio::PlaySound("Star");
}

// Shared by node taps and the pick key. Unknown, locked and still unlocking levels are ignored
// without a sound.
void LevelMapScene::SelectLevel(int level) {
    const LevelInfo* info = InfoFor(level);
    // A press that became a drag is no tap.
    if (!info || !info->unlocked || draggedThisPress || level == unlockingLevel) {
        return;
    }
    Lumo::Audio::PlaySound("Button");
    KitNavigation::PlayLevel(level, canvasObject);
}

bool LevelMapScene::PopupOpen() const {
    if (!canvasObject) {
        return false;
    }
    for (Lumo::Object* child : canvasObject->Children()) {
        if (child->IsDestroyed() || !child->ActiveSelf()) {
            continue;
        }
        // A popup that is already closing does not count, so the map answers again while it goes
        // away.
        if (auto* popup = child->GetComponent<Popups::Popup>(); popup && !popup->IsClosing()) {
            return true;
        }
    }
    return false;
}

bool LevelMapScene::PointerReachesMap(Lumo::Vec2 screen) const {
    if (!viewport || !viewport->ContainsScreenPoint(screen) || PopupOpen()) {
        return false;
    }
    // The map's own nodes pass a press on to the drag; any other control keeps it.
    const Lumo::UI::Graphic* top = Lumo::UI::EventSystem::RaycastTop(screen);
    // No graphic under the pointer means bare map, which may be dragged as well.
    return !top || IsUnder(top->GetObject(), track->GetObject());
}

// Follows one press from down to release. Only a press that began on the map can drag, and the
// scroll is worked out from the press point each time, so clamping at an end adds no drift.
void LevelMapScene::HandleDrag() {
    using Lumo::Input;
    // Screen pixels per map unit. At a scale of 0.5, pulling down 60 pixels scrolls by 120 units.
    const float pixelsPerUnit = track ? track->Frame().scale.y : 1;
    if (pixelsPerUnit <= 0) {
        return;
    }
    if (Input::GetMouseButtonDown(0)) {
        const Lumo::Vec2 at = Input::MousePosition();
        pressing = PointerReachesMap(at);
        dragging = false;
        draggedThisPress = false;
        if (pressing) {
            pressAt = at;
            pressScroll = scroll;
            velocity = 0;
        }
    }
    if (pressing && Input::GetMouseButton(0)) {
        const Lumo::Vec2 at = Input::MousePosition();
        // Only vertical travel counts, so a sideways slip is still a tap.
        if (!dragging && std::abs(at.y - pressAt.y) > DragSlop) {
            dragging = true;
            draggedThisPress = true;
            StopGlide();
        }
        if (dragging) {
            // The map follows the finger: pulling it down shows the levels above.
            const float before = scroll;
            ScrollTo(pressScroll - (at.y - pressAt.y) / pixelsPerUnit);
            const float dt = Lumo::Time::UnscaledDeltaTime();
            if (dt > 0) {
                // Blends the new speed into the old to even out single frames: from rest, two
                // frames at 1200 units per second give 480, then 768. The clamped scroll is
                // measured, so pushing against an end lets the speed die away.
                velocity = 0.6f * velocity + 0.4f * (scroll - before) / dt;
            }
        }
    }
    if (pressing && Input::GetMouseButtonUp(0)) {
        pressing = false;
        if (dragging && std::abs(velocity) > 300) {
            // A flick carries on a little and eases out.
            const float target = std::clamp(scroll + velocity * 0.25f, 0.0f, MaxScroll());
            StopGlide();
            glide = Lumo::Tween::Value(scroll, target, GlideSeconds, [this](float v) { ScrollTo(v); },
                                       Lumo::Ease::OutQuad, GetObject())
                        .Id();
        }
        // draggedThisPress is left set on purpose, so a button click arriving after the release is
        // still known as a drag.
        dragging = false;
    }
}

void LevelMapScene::Update() {
    using Core::PlayerInput;
    using Lumo::Input;
    using Lumo::Key;
    // The last test matters when a popup is open but was not closed, as when a text field takes
    // Escape: back must not leave the map then.
    if (PlayerInput::Back() && !KitWidgets::CloseTopmostPopup(canvasObject, PlayerInput::PadBack()) &&
        !PopupOpen()) {
        // With nothing open, back is the way home, as the screen's Back button.
        Back();
        return;
    }
    HandleDrag();
    if (const float wheel = Input::MouseScrollDelta(); wheel != 0 && PointerReachesMap(Input::MousePosition())) {
        ScrollBy(wheel * WheelStep);
    }
    // The host's own screen over the map has the keys and the pad.
    if (PopupOpen() || !Lumo::UI::NavigationInput::Reaches(nullptr)) {
        return;
    }
    // Each press aims from where the view stands now, not from the old target, so quick presses in
    // a row add up to less than whole steps.
    const auto glideBy = [this](float delta) {
        const float target = std::clamp(scroll + delta, 0.0f, MaxScroll());
        StopGlide();
        glide = Lumo::Tween::Value(scroll, target, 0.2f, [this](float v) { ScrollTo(v); }, Lumo::Ease::OutQuad,
                                   GetObject())
                    .Id();
    };
    if (PlayerInput::Up()) {
        glideBy(KeyStep);
    } else if (PlayerInput::Down()) {
        glideBy(-KeyStep);
    } else if (PlayerInput::PageUp()) {
        glideBy(PageStep);
    } else if (PlayerInput::PageDown()) {
        glideBy(-PageStep);
    } else if (Input::GetKeyDown(Key::Home)) {
        // A step of minus the whole scroll makes the target 0, the bottom of the map.
        glideBy(-scroll);
    } else if (Input::GetKeyDown(Key::End) || Input::GetPadButtonDown(Lumo::PadButton::Y)) {
        CentreOn(currentLevel, GlideSeconds);
    } else if (PlayerInput::Pick()) {
        // The mark of an earlier drag lasts until the next pointer press, and would block a pick
        // by key or pad.
        draggedThisPress = false;
        SelectLevel(currentLevel);
    }
}

void LevelMapScene::LateUpdate() {
    // Nodes are matched once here rather than in ScrollTo, so several moves in one frame cost a
    // single pass.
    RefreshVisible();
}

void LevelMapScene::OnDestroy() {
    // The glide's callback holds this scene's pointer and must not run once the scene is gone.
    StopGlide();
}

void LevelMapScene::Back() {
    Lumo::Audio::PlaySound("Button");
    KitNavigation::GoHome();
}

}  // namespace Fondant::Game::Scenes
