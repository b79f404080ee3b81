// Pools, level loading, layout and the camera fit.
#include <algorithm>
#include <string>

#include "common/GameBoard.h"
#include "common/PlaySeed.h"
#include "common/PlayTestLevel.h"
#include "core/Errors.h"
#include "core/FileUtils.h"
#include "core/FxPool.h"
#include "core/ObjectPool.h"
#include "core/ObjectSerializer.h"
#include "core/TilePool.h"
#include "engine/Camera.h"
#include "engine/Object.h"
#include "engine/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "tiles/Collectable.h"
#include "tiles/Tile.h"
#include "ui/BoosterBar.h"
#include "ui/GameUi.h"

namespace Fondant::Game::Common {

namespace {

// Every pool of the board, from the lists the tile and effect pools keep (a walk of the tree
// would visit their thousands of copies), less those going with their scene.
template <class Action>
void ForEachPool(const Core::TilePool* tiles, const Core::FxPool* effects, Action action) {
    // A missing tile or effect pool stands in as an empty list, so the loop runs over both without
    // a special case.
    for (const auto& pools : {tiles ? tiles->AllPools() : std::vector<Core::ObjectPool*>{},
                              effects ? effects->AllPools() : std::vector<Core::ObjectPool*>{}}) {
        for (Core::ObjectPool* pool : pools) {
            if (pool && !pool->Owner()->IsDestroyed()) {
                action(*pool);
            }
        }
    }
}

// Null means the cell gets no overlay, either because it has no element or because that pool is
// not set. The element pass then stores null for the cell.
Core::ObjectPool* ElementPool(const Core::TilePool& pool, ElementType type) {
    switch (type) {
        case ElementType::Honey:
            return pool.honeyPool;
        case ElementType::Ice:
            return pool.icePool;
        case ElementType::Syrup1:
            return pool.syrup1Pool;
        case ElementType::Syrup2:
            return pool.syrup2Pool;
        case ElementType::None:
            break;
    }
    return nullptr;
}

}  // namespace

void GameBoard::InitializeObjectPools() {
    ForEachPool(tilePool, fxPool, [](Core::ObjectPool& pool) { pool.Initialize(); });
}

// ResetLevelData calls this after stopping the routines and before taking new tiles, so the
// objects of the old layout are back in their pools when the new one asks for them.
void GameBoard::ReturnPooledObjects() {
    ForEachPool(tilePool, fxPool, [](Core::ObjectPool& pool) { pool.Reset(); });
}

// The configuration has to come first: resetting the level ends in the camera fit, which reads the
// zoom level from it.
void GameBoard::LoadLevel() {
    const Core::ObjectSerializer serializer;
    gameConfig = Core::FileUtils::LoadJsonFile<GameConfiguration>(serializer, "game_configuration");
    ResetLevelData();
}

// A play-test level wins over the selected one. It is copied because the board moves its level
// into place, and the shared one must still serve the next reset. Otherwise level 7 is read from
// "Levels/7".
void GameBoard::ResetLevelData() {
    if (const std::shared_ptr<const Level> test = PlayTestLevel::Get()) {
        ResetLevelData(Level(*test));
        return;
    }
    const Core::ObjectSerializer serializer;
    ResetLevelData(
        Core::FileUtils::LoadJsonFile<Level>(serializer, "Levels/" + std::to_string(SelectedLevel())));
}

void GameBoard::ResetLevelData(Level newLevel) {
    // The file loader checks this already; a level made in code gets the same check before
    // anything of the current board changes.
    if (newLevel.width <= 0 || newLevel.height <= 0 ||
        newLevel.tiles.size() != static_cast<size_t>(newLevel.width) * static_cast<size_t>(newLevel.height)) {
        // A 9 x 9 level with 80 cells ends here, with the old board untouched. The passes below
        // index level.tiles by x + y * width without checking, so they depend on this.
        throw Core::ArgumentError("level " + std::to_string(newLevel.id) + ": " +
                                  std::to_string(newLevel.tiles.size()) + " cells for a board of " +
                                  std::to_string(newLevel.width) + " x " + std::to_string(newLevel.height));
    }
    // From here on only level may be read; newLevel has been emptied by the move.
    level = std::move(newLevel);
    PlaySeed::Apply(level.id);
    if (boosterBar) {
        boosterBar->SetData(level);
    }

    // Every routine of the board belongs to the level being left: a settle pass or a burst of
    // generated candies still waiting would lock the new board and resolve or explode its
    // tiles (pooled objects the new layout may reuse). Play starts them afresh.
    StopAllRoutines();
    suggestedMatchRoutine = {};
    countdownRoutine = {};
    ClearSuggestedMatch();
    selectedTile = nullptr;
    tapSelection = false;
    pressOnSelection = false;
    barFocus = -1;

    const size_t cells = static_cast<size_t>(std::max(0, level.width * level.height));
    maskedWidth = -1;  // the whole-board searches read the new layout afresh
    // These lists run parallel to the cells, row by row, and are filled by push_back. Each pass
    // must therefore add exactly one entry per cell, null included, or later entries shift to the
    // wrong cell.
    for (auto* list : {&tiles, &honeys, &ices, &syrups1, &syrups2}) {
        list->clear();
        list->reserve(cells);
    }

    // Holds one entry for each collectable still to be brought onto the board. A goal of 3 adds
    // three entries, and the tile pass takes one out for each of that type the level already
    // places, so one placed leaves two.
    eligibleCollectables.clear();
    for (const auto& goal : level.goals) {
        if (const auto* collect = dynamic_cast<const CollectCollectableGoal*>(goal.get())) {
            for (int i = 0; i < collect->amount; ++i) {
                eligibleCollectables.push_back(collect->collectableType);
            }
        }
    }

    currentlyAwarding = false;
    // Returning the old tiles ends their animations, callbacks and all; a swap or settle that
    // was still running must not leave the new board locked.
    currentlySwapping = false;
    inputLocked = false;
    drag = false;
    selectedTile = nullptr;
    consecutiveCascades = 0;
    explodedChocolate = false;
    currentLimit = level.limit;

    gameState.Reset();
    if (gameUi) {
        gameUi->SetLimitType(level.limitType);
        gameUi->SetLimit(level.limit);
        gameUi->SetGoals(level.goals, true);
        gameUi->InitializeProgressBar(level.score1, level.score2, level.score3);
    }
    UpdateScore(0);

    ReturnPooledObjects();

    tilePositions.clear();
    tilePositions.reserve(cells);
    possibleSwaps.clear();

    // Tile pass.
    for (int y = 0; y < level.height; ++y) {
        for (int x = 0; x < level.width; ++x) {
            const size_t index = static_cast<size_t>(x + y * level.width);
            Lumo::Object* tile = CreateTileFromLevel(level.tiles[index].get(), x, y);
            if (tile) {
                // The cell size comes from the sprites themselves. A hole or a tile without a
                // sprite keeps the last size found, and the final size is known only when the pass
                // is over.
                if (const auto* sprite = tile->GetComponent<Lumo::SpriteRenderer>()) {
                    const Lumo::Rect bounds = sprite->Bounds();
                    tileW = bounds.width;
                    tileH = bounds.height;
                }
                // A provisional place only: the position pass centres the board once its span is
                // known. Rows count downwards while world y grows upwards, hence the minus.
                tile->SetPosition({tileW * static_cast<float>(x), -tileH * static_cast<float>(y), 0});
                if (const auto* collectable = tile->GetComponent<Collectable>()) {
                    const auto it = std::find(eligibleCollectables.begin(), eligibleCollectables.end(),
                                              collectable->type);
                    if (it != eligibleCollectables.end()) {
                        eligibleCollectables.erase(it);
                    }
                }
            }
            // CreateTile looks at the cells to the left and above while the pass goes on.
            tiles.push_back(tile);
        }
    }

    // Spans run from the first cell's centre to the last one's, so 9 columns span 8 tile widths.
    const float spanX = tileW * static_cast<float>(level.width - 1);
    const float spanY = tileH * static_cast<float>(level.height - 1);
    const float centerY = boardCenter ? boardCenter->Position().y : 0.0f;

    // Position pass: cell centres and backgrounds.
    for (int y = 0; y < level.height; ++y) {
        for (int x = 0; x < level.width; ++x) {
            const size_t index = static_cast<size_t>(x + y * level.width);
            // Puts the board's middle at x = 0 and at the height of boardCenter. With 9 columns of
            // width 1 the centres run from -4 to 4.
            const Lumo::Vec3 centre{tileW * static_cast<float>(x) - spanX / 2,
                                    centerY + spanY / 2 - tileH * static_cast<float>(y), 0};
            if (Lumo::Object* tile = tiles[index]) {
                tile->SetPosition(centre);
            }
            // Holes get a centre too, which keeps tilePositions in step with the cell index.
            tilePositions.push_back(centre);
            // Only a HoleTile goes without a background; a null cell still gets one.
            if (tilePool && !dynamic_cast<const HoleTile*>(level.tiles[index].get())) {
                // A chequerboard: a cell is dark when x and y are both even or both odd. So (0, 0)
                // and (1, 1) are dark and (1, 0) is light.
                const bool dark = (x % 2 == 0) == (y % 2 == 0);
                Core::ObjectPool* pool = dark ? tilePool->darkBgTilePool : tilePool->lightBgTilePool;
                if (pool) {
                    pool->GetObject()->SetPosition(centre);
                }
            }
        }
    }

    // Element pass.
    for (int y = 0; y < level.height; ++y) {
        for (int x = 0; x < level.width; ++x) {
            const size_t index = static_cast<size_t>(x + y * level.width);
            const LevelTile* cell = level.tiles[index].get();
            const ElementType element = cell ? cell->elementType : ElementType::None;
            Lumo::Object* object = nullptr;
            if (Core::ObjectPool* pool = tilePool ? ElementPool(*tilePool, element) : nullptr) {
                object = pool->GetObject();
                object->SetPosition(tilePositions[index]);
                if (auto* sprite = object->GetComponent<Lumo::SpriteRenderer>()) {
                    // Ice is drawn over a candy resting at order 0, the other elements beneath it.
                    sprite->sortingOrder = element == ElementType::Ice ? 1 : -1;
                }
            }
            // Each cell adds an entry to all four lists, and at most one of them is not null, as a
            // cell has a single element.
            honeys.push_back(element == ElementType::Honey ? object : nullptr);
            ices.push_back(element == ElementType::Ice ? object : nullptr);
            syrups1.push_back(element == ElementType::Syrup1 ? object : nullptr);
            syrups2.push_back(element == ElementType::Syrup2 ? object : nullptr);
        }
    }

    // boardSize reaches from edge to edge, boardCenterWidth only from centre to centre: 9 and 8
    // for 9 columns of width 1. The camera fit uses both.
    boardSize = {spanX + tileW, spanY + tileH};
    boardCenterWidth = spanX;

    gameCamera = Lumo::Camera::Main();
    viewportCanvas = nullptr;
    if (boardViewport) {
        if (Lumo::UI::Canvas* canvas = boardViewport->RootCanvas()) {
            viewportCanvas = canvas->GetComponent<Lumo::UI::RectTransform>();
        }
    }
    // Forgetting the last viewport makes the fit below run even if the screen has not changed,
    // since the new board may have another size.
    previousBoardViewport = {};

    // The fit reads the viewport's corners, so the canvases are brought up to date first.
    Lumo::UI::Canvas::ForceUpdateCanvases();
    FitCameraToViewport();
    DetectPossibleSwapsInto(possibleSwaps);
}

// Picks the pool by the cell's actual class. No cell, no tile pool or a class not handled here
// gives null, which the board keeps as an empty cell.
Lumo::Object* GameBoard::CreateTileFromLevel(const LevelTile* levelTile, int x, int y) {
    if (!levelTile || !tilePool) {
        return nullptr;
    }
    if (const auto* candy = dynamic_cast<const CandyTile*>(levelTile)) {
        // A random candy goes through CreateTile, which needs the cells before this one to be in
        // the list already. Other candies have a fixed colour, and the cast relies on CandyType
        // and CandyColor numbering those alike.
        if (candy->type == CandyType::RandomCandy) {
            return CreateTile(x, y, false);
        }
        return TakeTile(tilePool->GetCandyPool(static_cast<CandyColor>(candy->type)), x, y);
    }
    if (const auto* special = dynamic_cast<const SpecialCandyTile*>(levelTile)) {
        // The type's number carries both kind and colour, in runs of six: 0 to 5 horizontal
        // stripes, 6 to 11 vertical, 12 to 17 wrapped, and from 18 the colour bomb. Type 8 is thus
        // a vertical stripe of colour 2. Reordering either enum would change which candies a level
        // holds.
        const int type = static_cast<int>(special->type);
        if (type < 6) {
            return TakeTile(
                tilePool->GetStripedCandyPool(StripeDirection::Horizontal, static_cast<CandyColor>(type)), x,
                y);
        }
        if (type < 12) {
            return TakeTile(
                tilePool->GetStripedCandyPool(StripeDirection::Vertical, static_cast<CandyColor>(type - 6)),
                x, y);
        }
        if (type < 18) {
            return TakeTile(tilePool->GetWrappedCandyPool(static_cast<CandyColor>(type - 12)), x, y);
        }
        return TakeTile(tilePool->colorBombCandyPool, x, y);
    }
    if (const auto* block = dynamic_cast<const SpecialBlockTile*>(levelTile)) {
        return TakeTile(tilePool->GetSpecialBlockPool(block->type), x, y);
    }
    if (const auto* collectable = dynamic_cast<const CollectableTile*>(levelTile)) {
        return TakeTile(tilePool->GetCollectablePool(collectable->type), x, y);
    }
    return nullptr;  // a hole
}

// Sizes and shifts the camera so that the board fills the UI's viewport area. Without a viewport
// or its canvas, the camera's whole pixel area serves. Each early return comes before the
// remembered rectangles are updated, so a fit that could not be made is tried in full on the next
// call.
void GameBoard::FitCameraToViewport() {
    if (boardSize.x <= 0 || boardSize.y <= 0 || !gameCamera) {
        return;
    }
    const Lumo::Rect camera = gameCamera->PixelRect();
    Lumo::Rect viewport = camera;
    if (viewportCanvas && boardViewport) {
        const Lumo::UI::RectFrame canvasFrame = viewportCanvas->Frame();
        const Lumo::Rect canvas = canvasFrame.rect;
        // An empty canvas would mean dividing by zero in toPixels.
        if (canvas.width <= 0 || canvas.height <= 0) {
            return;
        }
        Lumo::Vec2 corners[4];
        boardViewport->GetWorldCorners(corners);
        // Goes from screen to canvas units, then to a share of the canvas, then to camera pixels.
        // On a canvas 100 wide starting at -50, cx = 0 lies halfway, which is pixel 400 of a
        // camera 800 wide starting at 0.
        auto toPixels = [&](Lumo::Vec2 screen) {
            const float cx = (screen.x - canvasFrame.origin.x) / canvasFrame.scale.x;
            const float cy = (screen.y - canvasFrame.origin.y) / canvasFrame.scale.y;
            return Lumo::Vec2{camera.x + camera.width * (cx - canvas.XMin()) / canvas.width,
                              camera.y + camera.height * (cy - canvas.YMin()) / canvas.height};
        };
        const Lumo::Vec2 a = toPixels(corners[0]);
        const Lumo::Vec2 b = toPixels(corners[2]);
        // Two opposite corners are enough, and min and abs make the rectangle right whichever
        // comes first.
        viewport = {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
    }
    if (viewport.width <= 0 || viewport.height <= 0) {
        return;
    }
    // Both must match: the camera's area can change while the viewport stays the same, and the
    // size and shift below depend on both.
    if (viewport == previousBoardViewport && camera == previousCameraViewport) {
        return;
    }
    previousBoardViewport = viewport;
    previousCameraViewport = camera;

    // The zoom can widen the view but never cut the board: a centre span of 8 at zoom 1.25 asks
    // for 10 units against a board of 9, while at zoom 1 the 9 win.
    const float wide = std::max(boardSize.x, boardCenterWidth * gameConfig.GetZoomLevel());
    // World units per pixel. The larger ratio wins so that both directions fit: 10 units in 500
    // pixels need 0.02, 9 units in 300 pixels need 0.03, so u is 0.03.
    const float u = std::max(wide / viewport.width, boardSize.y / viewport.height);
    // The orthographic size is half the visible height: 600 pixels at 0.03 give 9.
    gameCamera->orthographicSize = camera.height * u / 2;
    const Lumo::Vec2 viewportCentre = viewport.Center();
    const Lumo::Vec2 cameraCentre = camera.Center();
    Lumo::Object* cameraObject = gameCamera->GetObject();
    const Lumo::Vec3 position = cameraObject->Position();
    const float centerY = boardCenter ? boardCenter->Position().y : 0.0f;
    // The camera moves against the viewport's offset. If the viewport's centre is 50 pixels above
    // the camera's, at 0.03 the camera drops 1.5 units and the board appears that much higher. The
    // depth is kept.
    cameraObject->SetPosition({-(viewportCentre.x - cameraCentre.x) * u,
                               centerY - (viewportCentre.y - cameraCentre.y) * u, position.z});
}

}  // namespace Fondant::Game::Common
