#pragma once

#include "engine/NumberText.h"

namespace Fondant::Game::Common {

using NumberText = Lumo::NumberText;

}  // namespace Fondant::Game::Common
