#pragma once

#include "engine/Component.h"
#include "engine/Translation.h"

namespace Fondant::Game::UI {

// Says once a session, when the first game controller is there, which buttons do what. Lives
// across scenes, so a pad plugged in on any screen (or before the game started) is greeted once,
// and unplugging and plugging it again says nothing more.
class PadGreeting : public Lumo::Component {
public:
    static constexpr const char* ObjectName = "PadGreeting";
    static constexpr const char* Message = N_("Controller ready: A picks, B goes back, Start pauses");

    static PadGreeting* EnsureExists();

    bool Greeted() const { return greeted; }

protected:
    void Awake() override;
    void Update() override;

private:
    bool greeted = false;
};

}  // namespace Fondant::Game::UI
