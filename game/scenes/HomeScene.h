#pragma once

#include "engine/Component.h"

namespace Lumo {
class Object;
namespace UI {
class Button;
class Text;
}  // namespace UI
}  // namespace Lumo

namespace Fondant::Game::Scenes {

class KitCounters;

// The first screen: the title, lives with the time to the next one, coins, Play (to the level
// map) and the settings.
class HomeScene : public Lumo::Component {
public:
    static constexpr const char* ObjectName = "HomeScene";

    Lumo::Object* canvasObject = nullptr;
    KitCounters* counters = nullptr;
    Lumo::UI::Button* playButton = nullptr;
    Lumo::UI::Button* settingsButton = nullptr;
    Lumo::UI::Button* coinShopButton = nullptr;
    Lumo::UI::Button* giftCodeButton = nullptr;

    // Makes the scene's objects; the game manager is made first if there is none.
    static HomeScene* Build();

    void Play();
    void OpenSettings();
    void OpenCoinShop();
    void OpenGiftCode();

protected:
    void Update() override;
};

}  // namespace Fondant::Game::Scenes
