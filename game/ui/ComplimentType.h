#pragma once

#include <cstdint>

namespace Fondant::Game::UI {

// The texts shown for long cascades.
enum class ComplimentType : int32_t { Good = 0, Super = 1, Yummy = 2 };

}  // namespace Fondant::Game::UI
