#pragma once

#include <string>

namespace Fondant::Game::Common {

// Zoom and interface scaling for one exact screen size in pixels.
class ResolutionOverride {
public:
    std::string name;
    int width = 0;
    int height = 0;
    float zoomLevel = 0;
    float canvasScalingMatch = 0;

    template <class V, class Self>
    static void Fields(V& v, Self& self) {
        v.Field("name", self.name);
        v.Field("width", self.width);
        v.Field("height", self.height);
        v.Field("zoomLevel", self.zoomLevel);
        v.Field("canvasScalingMatch", self.canvasScalingMatch);
    }
};

}  // namespace Fondant::Game::Common
