#pragma once

#include <functional>
#include <string>

#include "engine/Math.h"

namespace Lumo {
class Object;
namespace UI {
class Button;
class Canvas;
class Text;
}  // namespace UI
}  // namespace Lumo

namespace Fondant::Game::Scenes {

// The pieces the home scene and the level map are made of.
class KitWidgets {
public:
    // A canvas with the background image over the whole screen and a "Content" block of the
    // design size (1080 x 1920) kept inside the safe area; a screen's widgets go in Content.
    static Lumo::Object* Screen(const std::string& name);
    // What the window shows while the game signs in: the background and the game's name, drawn
    // at once (only what the first frame can draw quickly; the host's screens come above it).
    static Lumo::Object* StartupScreen();
    // The "Content" block of a screen's canvas.
    static Lumo::Object* Content(Lumo::Object* canvas);
    static constexpr float DesignWidth = 1080;
    static constexpr float DesignHeight = 1920;
    // What every kit screen needs first: the game manager (a broken configuration is logged,
    // the screen still opens), the stored sound switches and the screens' sounds; then Screen.
    static Lumo::Object* OpenScreen(const std::string& name);
    // A text with its centre at `position` from the top-centre of `parent`.
    static Lumo::UI::Text* Label(Lumo::Object* parent, const std::string& name, const std::string& text,
                                 Lumo::Vec2 position, Lumo::Vec2 size, int fontSize);
    // A button with its centre at `position` from the top-centre of `parent`.
    static Lumo::UI::Button* Button(Lumo::Object* parent, const std::string& name, const std::string& label,
                                    const char* sprite, Lumo::Vec2 position, Lumo::Vec2 size,
                                    std::function<void()> onClick);
    // The colour of a label on a button of this sprite: white reads on the saturated ones, the
    // dark ink on the light yellow, where white all but vanishes.
    static Lumo::Color LabelColour(const char* sprite);
    // The lives (with the countdown) and coins strip at the top of a screen. Returns its object;
    // its "Lives", "Countdown" and "Coins" texts and the "LivesButton" and "CoinsButton" over
    // each half are found by name.
    static Lumo::Object* CounterStrip(Lumo::Object* parent);
    // Wires a strip's buttons: lives to the lives popup, coins to the coin shop, over `canvas`.
    static void WireCounterStrip(Lumo::Object* strip, Lumo::Object* canvas);
    // Escape or the pad's B on a kit screen: closes the topmost popup over `canvas` (a focused
    // text field takes Escape itself; B closes all the same). True when one closed.
    static bool CloseTopmostPopup(Lumo::Object* canvas, bool evenWhileTyping = false);
    // The object of the topmost popup over `canvas` that is not closing, or none.
    static Lumo::Object* TopmostPopup(Lumo::Object* canvas);
    // Registers the button and purchase sounds the screens play.
    static void RegisterSounds();
};

}  // namespace Fondant::Game::Scenes
