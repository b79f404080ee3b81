#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace Lumo {
class Object;
namespace UI {
class Button;
class RectTransform;
class Text;
}  // namespace UI
}  // namespace Lumo

namespace Fondant::Game::Scenes {

class KitCounters;

// The first screen: the logo over a candy landscape with candies bobbing about, lives with the
// time to the next one, coins, Play (to the level map) and the settings.
class HomeScene : public Lumo::Component {
public:
    static constexpr const char* ObjectName = "HomeScene";
    static constexpr float LogoTop = 410;  // design units from the top
    static constexpr Lumo::Vec2 LogoSize{900, 300};
    static constexpr int BobCycles = 6;
    static constexpr float BobHeight = 18;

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
    bool IsBobbing() const;
    const std::vector<Lumo::UI::RectTransform*>& Floaters() const { return floaters; }
    const std::vector<Lumo::Vec2>& FloaterRest() const { return floaterRest; }

protected:
    void Update() override;

private:
    void BuildLogo(Lumo::Object* content);
    void BuildFloaters(Lumo::Object* content);
    void StartBobbing();
    void Bob(size_t index, float direction);

    std::vector<Lumo::UI::RectTransform*> floaters;
    std::vector<Lumo::Vec2> floaterRest;
    int bobsLeft = 0;
};

}  // namespace Fondant::Game::Scenes
