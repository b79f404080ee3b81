#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"

namespace Lumo::UI {
class RectTransform;
}

namespace Fondant::Game::Scenes {

class LevelMapScene;

// The scenery behind the level map, in layers that repeat up the screen: far hills and clouds,
// then candy trees at the sides. Each layer follows the map's scroll at its own pace, the far
// one slowest, so the map has depth. Without a map the layers stand still.
class MapScenery : public Lumo::Component {
public:
    struct Layer {
        const char* sprite = nullptr;
        float tileHeight = 0;  // canvas units
        float rate = 0;        // share of the map's movement
        Lumo::Object* root = nullptr;
        std::vector<Lumo::UI::RectTransform*> tiles;
    };

    // Adds the layers under `background` (which covers the canvas).
    static MapScenery* AddTo(Lumo::Object* background, LevelMapScene* map);

    const std::vector<Layer>& Layers() const { return layers; }

protected:
    void LateUpdate() override;

private:
    std::vector<Layer> layers;
    Lumo::Weak<LevelMapScene> map;
    float lastOffset = -1;
    float lastHeight = -1;
};

}  // namespace Fondant::Game::Scenes
