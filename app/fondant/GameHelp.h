#pragma once

#include "ProgramHelp.h"

namespace Fondant::App {

// The game's --help, --version and man page.
const ProgramHelp& GameHelp();

}  // namespace Fondant::App
