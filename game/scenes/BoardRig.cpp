#include "scenes/BoardRig.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "common/BoardEffects.h"
#include "common/GameBoard.h"
#include "core/FxMotion.h"
#include "core/FxPool.h"
#include "core/ObjectPool.h"
#include "core/TilePool.h"
#include "engine/Camera.h"
#include "engine/Object.h"
#include "engine/Physics2D.h"
#include "engine/SpriteRenderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "scenes/PooledEffect.h"
#include "scenes/SpriteNames.h"
#include "tiles/Candy.h"
#include "tiles/Chocolate.h"
#include "tiles/Collectable.h"
#include "tiles/ColorBomb.h"
#include "tiles/Marshmallow.h"
#include "tiles/StripedCandy.h"
#include "tiles/Unbreakable.h"
#include "tiles/WrappedCandy.h"
#include "ui/ComplimentText.h"

namespace Fondant::Game::Scenes {

namespace {

using Common::CandyColor;
using Common::CollectableType;
using Common::StripeDirection;

constexpr Lumo::Color CandyTints[6] = {
    {0.35f, 0.55f, 1.0f, 1}, {0.35f, 0.85f, 0.4f, 1}, {1.0f, 0.6f, 0.2f, 1},
    {0.7f, 0.4f, 0.95f, 1},  {1.0f, 0.3f, 0.3f, 1},   {1.0f, 0.9f, 0.3f, 1},
};

constexpr int BackgroundOrder = -2;
constexpr int EffectOrder = 3;

void AddLook(Lumo::Object& object, const char* sprite, int sortingOrder = 0) {
    auto* renderer = object.AddComponent<Lumo::SpriteRenderer>();
    renderer->sprite = sprite;
    renderer->size = {1, 1};
    renderer->sortingOrder = sortingOrder;
}

// A tile object: its tile component, a 1 x 1 sprite, an animator, a collider, the tag "Tile".
template <class T, class Setup>
Lumo::PrefabBuilder TileTemplate(const char* sprite, bool destructable, Setup setup) {
    return [sprite, destructable, setup](Lumo::Object& object) {
        object.SetTag("Tile");
        T* tile = object.AddComponent<T>();
        tile->destructable = destructable;
        setup(*tile);
        AddLook(object, sprite);
        object.AddComponent<Lumo::Animator>();
        object.AddComponent<Lumo::BoxCollider2D>()->size = {1, 1};
    };
}

Lumo::PrefabBuilder SpriteTemplate(const char* sprite, int sortingOrder) {
    return [sprite, sortingOrder](Lumo::Object& object) { AddLook(object, sprite, sortingOrder); };
}

Lumo::PrefabBuilder EffectTemplate(const char* sprite, Lumo::Color tint, float lifetime,
                                   Lumo::Vec2 size = {1, 1}) {
    return [sprite, tint, lifetime, size](Lumo::Object& object) {
        auto* renderer = object.AddComponent<Lumo::SpriteRenderer>();
        renderer->sprite = sprite;
        renderer->color = tint;
        renderer->size = size;
        renderer->sortingOrder = EffectOrder;
        auto* particles = object.AddComponent<Lumo::ParticleSystem>();
        particles->color = tint;
        particles->duration = lifetime;
        object.AddComponent<Lumo::Animator>();
        object.AddComponent<PooledEffect>()->lifetime = lifetime;
    };
}

// A candy's burst: its ring, and pieces of its colour thrown out and falling.
Lumo::PrefabBuilder BurstTemplate(Lumo::Color tint, float lifetime) {
    return [tint, lifetime](Lumo::Object& object) {
        EffectTemplate(SpriteNames::ExplosionRing, tint, lifetime)(object);
        auto* pieces = object.GetComponent<Lumo::ParticleSystem>();
        pieces->sprite = SpriteNames::Shard;
        pieces->count = 9;
        pieces->reach = 0.95f;
        pieces->pieceSize = 0.3f;
        pieces->gravity = 0.7f;
        pieces->spin = 0.8f;
    };
}

// A sprite that moves, grows and fades by its FxMotion, drawn over the candies.
Lumo::PrefabBuilder MotionTemplate(const char* sprite, Lumo::Color tint, int sortingOrder = EffectOrder) {
    return [sprite, tint, sortingOrder](Lumo::Object& object) {
        AddLook(object, sprite, sortingOrder);
        object.GetComponent<Lumo::SpriteRenderer>()->color = tint;
        object.AddComponent<Core::FxMotion>();
    };
}

// A text over the board: the object's own text is its dark shadow, the child "Face" the
// bright letters a little up and to the left, so it reads on any candy.
Lumo::UI::Text* ShadowedText(Lumo::Object& object, int fontSize) {
    auto* shadow = object.AddComponent<Lumo::UI::Text>();
    shadow->fontSize = fontSize;
    shadow->alignment = Lumo::UI::TextAnchor::MiddleCenter;
    shadow->horizontalOverflow = Lumo::UI::HorizontalWrapMode::Overflow;
    shadow->raycastTarget = false;
    shadow->color = UI::ComplimentText::ShadowColor;
    Lumo::Object* faceObject = Lumo::Object::Create("Face", &object);
    auto* faceRect = faceObject->AddComponent<Lumo::UI::RectTransform>();
    faceRect->StretchToParent();
    faceRect->anchoredPosition = {-0.04f * static_cast<float>(fontSize),
                                  0.04f * static_cast<float>(fontSize)};
    auto* face = faceObject->AddComponent<Lumo::UI::Text>();
    face->fontSize = fontSize;
    face->alignment = Lumo::UI::TextAnchor::MiddleCenter;
    face->horizontalOverflow = Lumo::UI::HorizontalWrapMode::Overflow;
    face->raycastTarget = false;
    return face;
}

// The points of one clear, on the scene's canvas.
Lumo::PrefabBuilder ScorePopupTemplate() {
    return [](Lumo::Object& object) {
        auto* rect = object.AddComponent<Lumo::UI::RectTransform>();
        rect->anchorMin = {0, 0};
        rect->anchorMax = {0, 0};
        rect->sizeDelta = {300, 100};
        ShadowedText(object, 48);
        object.AddComponent<Core::FxMotion>();
    };
}

Lumo::PrefabBuilder ComplimentTemplate() {
    return [](Lumo::Object& object) {
        auto* rect = object.AddComponent<Lumo::UI::RectTransform>();
        rect->sizeDelta = {600, 160};
        rect->anchoredPosition = {0, 120};
        ShadowedText(object, 96)->color = {1.0f, 0.85f, 0.3f, 1};
        object.AddComponent<UI::ComplimentText>();
    };
}

Core::ObjectPool* MakePool(Lumo::Object* parent, const std::string& name, Lumo::PrefabBuilder prefab,
                           int size) {
    Lumo::Object* object = Lumo::Object::Create(name, parent);
    auto* pool = object->AddComponent<Core::ObjectPool>();
    pool->templateName = name;
    pool->prefab = std::move(prefab);
    pool->initialSize = size;
    return pool;
}

const char* const ColorNames[6] = {"Blue", "Green", "Orange", "Purple", "Red", "Yellow"};

// Builds the pools of a board of `cells` cells under a root object that scene loads keep, and
// fills them at once: copies made before any scene object walk the frame in the same order
// whether this scene made them or an earlier one did.
BoardPools* BuildBoardPools(int cells, bool keep) {
    // With five or six colours and no line of three, one colour holds at most two cells in three.
    const int perColor = cells * 2 / 3 + 6;
    const int perEffect = std::max(8, cells / 2);
    // A colour bomb swapped with a striped or wrapped candy turns every candy of one colour
    // into that special (random stripes: possibly all one way), each with its spawn effect, and
    // fires them all in the same frame. Striped ones each sweep a whole line of the board (the
    // longest side of a square of this many cells) before any of those lines is cleared;
    // wrapped ones show one effect each, at most one per cell.
    const int perSpecial = perColor;
    // Elements can lie on every cell and chocolate can grow into every one; a colour bomb's
    // combination breaks or clears all of them in one move, each with its effect.
    const int perCellEffect = std::max(8, cells);
    const int perSpawnEffect = std::max(perEffect, perColor);
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(cells))));
    const int perStripedEffect = std::max(cells, perColor * side);
    const int perWrappedEffect = cells;

    Lumo::Object* root = Lumo::Object::Create("BoardPools");
    if (keep) {
        Lumo::Object::DontDestroyOnLoad(root);
    }
    auto* kept = root->AddComponent<BoardPools>();
    kept->cells = cells;

    Lumo::Object* tileRoot = Lumo::Object::Create("TilePool", root);
    Core::TilePool* tp = tileRoot->AddComponent<Core::TilePool>();
    Core::ObjectPool** candy[6] = {&tp->blueCandyPool,   &tp->greenCandyPool, &tp->orangeCandyPool,
                                   &tp->purpleCandyPool, &tp->redCandyPool,   &tp->yellowCandyPool};
    Core::ObjectPool** horizontal[6] = {
        &tp->blueCandyHorizontalStripedPool,   &tp->greenCandyHorizontalStripedPool,
        &tp->orangeCandyHorizontalStripedPool, &tp->purpleCandyHorizontalStripedPool,
        &tp->redCandyHorizontalStripedPool,    &tp->yellowCandyHorizontalStripedPool};
    Core::ObjectPool** vertical[6] = {
        &tp->blueCandyVerticalStripedPool,   &tp->greenCandyVerticalStripedPool,
        &tp->orangeCandyVerticalStripedPool, &tp->purpleCandyVerticalStripedPool,
        &tp->redCandyVerticalStripedPool,    &tp->yellowCandyVerticalStripedPool};
    Core::ObjectPool** wrapped[6] = {&tp->blueCandyWrappedPool,   &tp->greenCandyWrappedPool,
                                     &tp->orangeCandyWrappedPool, &tp->purpleCandyWrappedPool,
                                     &tp->redCandyWrappedPool,    &tp->yellowCandyWrappedPool};
    const bool candyFlag = TileRules::CandyDestructable;
    for (int c = 0; c < 6; ++c) {
        const auto color = static_cast<CandyColor>(c);
        const std::string name = ColorNames[c];
        *candy[c] =
            MakePool(tileRoot, name + "Candy",
                     TileTemplate<Common::Candy>(SpriteNames::Candies[static_cast<size_t>(c)], candyFlag,
                                                 [color](Common::Candy& t) { t.color = color; }),
                     perColor);
        *horizontal[c] = MakePool(tileRoot, name + "CandyHorizontalStriped",
                                  TileTemplate<Common::StripedCandy>(
                                      SpriteNames::HorizontalStriped[static_cast<size_t>(c)], candyFlag,
                                      [color](Common::StripedCandy& t) {
                                          t.color = color;
                                          t.direction = StripeDirection::Horizontal;
                                      }),
                                  perSpecial);
        *vertical[c] = MakePool(tileRoot, name + "CandyVerticalStriped",
                                TileTemplate<Common::StripedCandy>(
                                    SpriteNames::VerticalStriped[static_cast<size_t>(c)], candyFlag,
                                    [color](Common::StripedCandy& t) {
                                        t.color = color;
                                        t.direction = StripeDirection::Vertical;
                                    }),
                                perSpecial);
        *wrapped[c] = MakePool(
            tileRoot, name + "CandyWrapped",
            TileTemplate<Common::WrappedCandy>(SpriteNames::Wrapped[static_cast<size_t>(c)], candyFlag,
                                               [color](Common::WrappedCandy& t) { t.color = color; }),
            perSpecial);
    }
    const auto noSetup = [](auto&) {};
    tp->colorBombCandyPool = MakePool(
        tileRoot, "ColorBomb", TileTemplate<Common::ColorBomb>(SpriteNames::ColorBomb, candyFlag, noSetup),
        std::max(4, cells / 8));
    tp->honeyPool = MakePool(tileRoot, "Honey", SpriteTemplate(SpriteNames::Honey, -1), cells);
    tp->icePool = MakePool(tileRoot, "Ice", SpriteTemplate(SpriteNames::Ice, 1), cells);
    tp->syrup1Pool = MakePool(tileRoot, "Syrup1", SpriteTemplate(SpriteNames::Syrup1, -1), cells);
    tp->syrup2Pool = MakePool(tileRoot, "Syrup2", SpriteTemplate(SpriteNames::Syrup2, -1), cells);
    tp->marshmallowPool = MakePool(tileRoot, "Marshmallow",
                                   TileTemplate<Common::Marshmallow>(
                                       SpriteNames::Marshmallow, TileRules::MarshmallowDestructable, noSetup),
                                   cells / 2);
    tp->chocolatePool = MakePool(
        tileRoot, "Chocolate",
        TileTemplate<Common::Chocolate>(SpriteNames::Chocolate, TileRules::ChocolateDestructable, noSetup),
        cells);
    tp->unbreakablePool = MakePool(tileRoot, "Unbreakable",
                                   TileTemplate<Common::Unbreakable>(
                                       SpriteNames::Unbreakable, TileRules::UnbreakableDestructable, noSetup),
                                   cells / 2);
    tp->cherryPool = MakePool(
        tileRoot, "Cherry",
        TileTemplate<Common::Collectable>(SpriteNames::Cherry, TileRules::CollectableDestructable,
                                          [](Common::Collectable& t) { t.type = CollectableType::Cherry; }),
        std::max(4, cells / 8));
    tp->watermelonPool = MakePool(tileRoot, "Watermelon",
                                  TileTemplate<Common::Collectable>(
                                      SpriteNames::Watermelon, TileRules::CollectableDestructable,
                                      [](Common::Collectable& t) { t.type = CollectableType::Watermelon; }),
                                  std::max(4, cells / 8));
    tp->lightBgTilePool =
        MakePool(tileRoot, "CellBackgroundLight",
                 SpriteTemplate(SpriteNames::CellBackgroundLight, BackgroundOrder), cells / 2 + 1);
    tp->darkBgTilePool =
        MakePool(tileRoot, "CellBackgroundDark",
                 SpriteTemplate(SpriteNames::CellBackgroundDark, BackgroundOrder), cells / 2 + 1);
    tp->BuildLookupLists();
    kept->tilePool = tp;

    Lumo::Object* fxRoot = Lumo::Object::Create("FxPool", root);
    Core::FxPool* fx = fxRoot->AddComponent<Core::FxPool>();
    const Lumo::Color white = Lumo::Color::White();
    fx->spawnParticlesPool =
        MakePool(fxRoot, "SpawnParticles", EffectTemplate(SpriteNames::Sparkle, white, 0.5f), perSpawnEffect);
    Core::ObjectPool** explosions[6] = {&fx->blueCandyExplosionPool,   &fx->greenCandyExplosionPool,
                                        &fx->orangeCandyExplosionPool, &fx->purpleCandyExplosionPool,
                                        &fx->redCandyExplosionPool,    &fx->yellowCandyExplosionPool};
    for (int c = 0; c < 6; ++c) {
        *explosions[c] = MakePool(fxRoot, std::string(ColorNames[c]) + "CandyExplosion",
                                  BurstTemplate(CandyTints[c], 0.5f), perColor);
    }
    fx->horizontalStripedExplosionPool =
        MakePool(fxRoot, "HorizontalStripedExplosion",
                 EffectTemplate(SpriteNames::StripeBeam, white, 0.5f, {1, 0.4f}), perStripedEffect);
    fx->verticalStripedExplosionPool =
        MakePool(fxRoot, "VerticalStripedExplosion",
                 EffectTemplate(SpriteNames::StripeBeam, white, 0.5f, {0.4f, 1}), perStripedEffect);
    fx->wrappedExplosionPool = MakePool(
        fxRoot, "WrappedExplosion", EffectTemplate(SpriteNames::Glow, white, 0.6f, {3, 3}), perWrappedEffect);
    fx->colorBombExplosionPool =
        MakePool(fxRoot, "ColorBombExplosion", EffectTemplate(SpriteNames::Glow, white, 0.8f, {4, 4}), 4);
    fx->honeyExplosionPool =
        MakePool(fxRoot, "HoneyExplosion",
                 EffectTemplate(SpriteNames::ExplosionRing, {1, 0.75f, 0.2f, 1}, 0.5f), perCellEffect);
    fx->iceExplosionPool =
        MakePool(fxRoot, "IceExplosion", EffectTemplate(SpriteNames::ExplosionRing, {0.7f, 0.9f, 1, 1}, 0.5f),
                 perCellEffect);
    fx->syrupExplosionPool =
        MakePool(fxRoot, "SyrupExplosion",
                 EffectTemplate(SpriteNames::ExplosionRing, {0.8f, 0.4f, 0.3f, 1}, 0.5f), perCellEffect);
    fx->marshmallowExplosionPool =
        MakePool(fxRoot, "MarshmallowExplosion",
                 EffectTemplate(SpriteNames::ExplosionRing, {1, 0.9f, 0.95f, 1}, 0.5f), perCellEffect);
    fx->chocolateExplosionPool =
        MakePool(fxRoot, "ChocolateExplosion",
                 EffectTemplate(SpriteNames::ExplosionRing, {0.5f, 0.3f, 0.2f, 1}, 0.5f), perCellEffect);
    fx->collectableExplosionPool = MakePool(
        fxRoot, "CollectableExplosion", EffectTemplate(SpriteNames::Sparkle, {1, 0.4f, 0.5f, 1}, 0.6f), 8);
    // One sweep per striped candy and one blast per wrapped one that can go off in a frame
    // (a colour bomb's combination makes a colour's worth), a ray per cell for a colour bomb.
    fx->sweepPool =
        MakePool(fxRoot, "Sweep", MotionTemplate(SpriteNames::StripeBeam, {1, 1, 0.85f, 1}), perSpecial + 6);
    fx->blastPool =
        MakePool(fxRoot, "Blast", MotionTemplate(SpriteNames::Shockwave, {1, 0.9f, 0.6f, 1}), perSpecial + 2);
    fx->rayPool =
        MakePool(fxRoot, "Ray", MotionTemplate(SpriteNames::StripeBeam, {1, 0.8f, 1, 1}), cells + 2);
    // The hint shows at most a line of five and its mover; one more for the picked candy.
    fx->glowPool = MakePool(fxRoot, "Glow", SpriteTemplate(SpriteNames::Glow, -1), 8);
    fx->BuildLookupLists();
    kept->fxPool = fx;

    for (Core::ObjectPool* pool : root->GetComponentsInChildren<Core::ObjectPool>(true)) {
        pool->Initialize();
    }
    return kept;
}

// The pools kept by the last gameplay scene; a new engine has none.
Lumo::Weak<BoardPools> keptPools;

bool InUse(const BoardPools& pools) {
    const Common::GameBoard* user = pools.user.Get();
    return user && !user->GetObject()->IsDestroyed();
}

// The pools an earlier gameplay scene left, emptied and in their first order, or new ones.
// While a board still uses the kept ones (a second board in one scene), the new board gets
// pools of its own that go with the scene.
BoardPools* KeptBoardPools(int cells) {
    BoardPools* kept = keptPools.Get();
    if (kept && kept->GetObject()->IsDestroyed()) {
        kept = nullptr;
    }
    if (kept && InUse(*kept)) {
        return BuildBoardPools(cells, false);
    }
    if (kept && kept->cells == cells) {
        kept->Restock();
        return kept;
    }
    if (kept) {
        Lumo::Object::Destroy(kept->GetObject());  // made for another board size
    }
    BoardPools* made = BuildBoardPools(cells, true);
    keptPools = made;
    return made;
}

}  // namespace

void BoardPools::Restock() {
    // The texts' pools are the scene's own and went with it.
    for (const auto& pools : {tilePool->AllPools(), fxPool->AllPools()}) {
        for (Core::ObjectPool* pool : pools) {
            if (pool && !fxPool->OnSceneCanvas(pool)) {
                pool->Restock();
            }
        }
    }
}

BoardRig BuildBoardRig(int poolCells) {
    BoardRig rig;
    BoardPools* kept = KeptBoardPools(std::max(poolCells, 1));
    rig.tilePool = kept->tilePool;
    rig.fxPool = kept->fxPool;

    rig.root = Lumo::Object::Create("Board");
    Lumo::Object* cameraObject = Lumo::Object::Create("Main Camera", rig.root);
    cameraObject->SetTag("MainCamera");
    cameraObject->SetPosition({0, 0, -10});
    rig.camera = cameraObject->AddComponent<Lumo::Camera>();
    rig.boardCenter = Lumo::Object::Create("BoardCenter", rig.root);

    // Compliment texts stand on the scene's canvas while they show, so they go with the scene.
    Lumo::Object* complimentRoot = Lumo::Object::Create("ComplimentTextPool", rig.root);
    rig.fxPool->complimentTextPool = MakePool(complimentRoot, "ComplimentText", ComplimentTemplate(), 6);
    rig.fxPool->complimentTextPool->Initialize();
    // A cascade shows a few clears a second, each for under a second.
    Lumo::Object* popupRoot = Lumo::Object::Create("ScorePopupPool", rig.root);
    rig.fxPool->scorePopupPool = MakePool(popupRoot, "ScorePopup", ScorePopupTemplate(), 24);
    rig.fxPool->scorePopupPool->Initialize();

    Lumo::Object* boardObject = Lumo::Object::Create("GameBoard", rig.root);
    rig.board = boardObject->AddComponent<Common::GameBoard>();
    rig.board->tilePool = rig.tilePool;
    rig.board->fxPool = rig.fxPool;
    kept->user = rig.board;
    rig.board->boardCenter = rig.boardCenter;
    // The sweeps, rays, pop-ups and shakes only draw: a run nobody sees goes without them.
    if (Core::FxPool::Shown()) {
        rig.board->effects = boardObject->AddComponent<Common::BoardEffects>();
        rig.board->effects->board = rig.board;
    }
    // Shown once a key is used.
    Lumo::Object* cursor = Lumo::Object::Create("KeyboardCursor", rig.root);
    AddLook(*cursor, SpriteNames::Cursor);
    cursor->SetActive(false);
    rig.board->keyboardCursor = cursor;
    rig.board->gameSounds = {"CandyMatch",  "CandyFalling", "CandyWrap",   "LineVerticalHorizontal",
                             "ColorBomb",   "Error",        "Honey",       "Syrup",
                             "Ice",         "Chocolate",    "Marshmallow", "ChocolateExpand",
                             "Collectable", "BoosterAward", "Swap"};
    return rig;
}

}  // namespace Fondant::Game::Scenes
