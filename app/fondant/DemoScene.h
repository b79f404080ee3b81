#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace Fondant::App {

struct DemoOptions {
    uint32_t seed = 7;
    // How the demo shows a short message (the game wires its toast here).
    std::function<void(const std::string&)> showMessage;
};

// A scene that shows what the window can do before the game's own scenes exist: a 9 × 9
// board of candies, blockers and elements, a HUD with text and buttons, a code field, sounds
// and the trigger animations. Tap a candy to pop it.
void BuildDemoScene(const DemoOptions& options);
// Registers the scene under the name "Demo".
void RegisterDemoScene(DemoOptions options);

}  // namespace Fondant::App
