#pragma once

#include <string>

#include "Graphic.h"

namespace Lumo::UI {

// A sprite (assets/Sprites/<sprite>.svg) stretched over the rectangle, tinted by the colour;
// without a sprite, a plain rectangle of the colour.
class Image : public Graphic {
public:
    std::string sprite;
    bool preserveAspect = false;
};

}  // namespace Lumo::UI
