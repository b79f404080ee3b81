/*
 * Fills the space behind the map with stacks of tiles and slides them as the map scrolls. AddTo
 * builds the component and one root per layer; LateUpdate then reads the scroll, adds tiles when
 * the height calls for more, and places them. The last offset and height are remembered so that a
 * frame without movement ends early.
 */
#include "scenes/MapScenery.h"

#include <cmath>

#include "engine/ui/Controls.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "scenes/KitSpriteNames.h"
#include "scenes/LevelMapScene.h"

namespace Fondant::Game::Scenes {

MapScenery* MapScenery::AddTo(Lumo::Object* background, LevelMapScene* map) {
    auto* scenery = background->AddComponent<MapScenery>();
    scenery->map = Lumo::Weak<LevelMapScene>(map);
    scenery->layers.push_back({KitSpriteNames::MapSceneryFar, 1600, 0.3f, nullptr, {}});
    scenery->layers.push_back({KitSpriteNames::MapSceneryNear, 1400, 0.65f, nullptr, {}});
    for (Layer& layer : scenery->layers) {
        Lumo::UI::RectTransform* root = Lumo::UI::Controls::CreateRect("Scenery", background);
        root->StretchToParent();
        layer.root = root->GetObject();
    }
    // Both remembered values start at -1, so this first call lays the tiles out at once.
    scenery->LateUpdate();
    return scenery;
}

void MapScenery::LateUpdate() {
    auto* own = GetComponent<Lumo::UI::RectTransform>();
    if (!own) {
        return;
    }
    const float height = own->Size().y;
    // The map moves in its design frame's units; the scenery in the canvas's.
    float offset = 0;
    if (const LevelMapScene* owner = map.Get(); owner && owner->track) {
        const Lumo::Object* content = owner->viewport ? owner->viewport->GetObject()->Parent() : nullptr;
        const float scale = content ? content->LocalScale().y : 1;
        offset = owner->Scroll() * scale;
    }
    if (offset == lastOffset && height == lastHeight) {
        return;
    }
    lastOffset = offset;
    lastHeight = height;
    for (Layer& layer : layers) {
        // One tile more than the height needs, because the shift below pulls the stack down by
        // part of a tile: height 2000 with 1600 tiles gives 2 + 1 = 3.
        const auto needed = static_cast<size_t>(std::ceil(height / layer.tileHeight)) + 1;
        while (layer.tiles.size() < needed) {
            Lumo::UI::Image* tile = Lumo::UI::Controls::CreateImage("Tile", layer.root, layer.sprite);
            tile->raycastTarget = false;
            Lumo::UI::RectTransform* rect = tile->GetRectTransform();
            rect->anchorMin = {0, 0};
            rect->anchorMax = {1, 0};
            rect->pivot = {0.5f, 0};
            rect->sizeDelta = {0, layer.tileHeight};
            layer.tiles.push_back(rect);
        }
        // Wrapped to one tile, so a few tiles cover any distance: offset 6000 at rate 0.3 is 1800,
        // a shift of 200 for 1600 tiles.
        const float shift = std::fmod(offset * layer.rate, layer.tileHeight);
        for (size_t k = 0; k < layer.tiles.size(); ++k) {
            layer.tiles[k]->anchoredPosition = {0, static_cast<float>(k) * layer.tileHeight - shift};
        }
    }
}

}  // namespace Fondant::Game::Scenes
