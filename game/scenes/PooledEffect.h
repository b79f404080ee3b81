#pragma once

#include "engine/Component.h"

namespace Fondant::Game::Scenes {

// An effect that plays when taken from its pool and hands itself back when it is done.
class PooledEffect : public Lumo::Component {
public:
    float lifetime = 0.6f;  // seconds of game time

protected:
    void OnEnable() override;
    void Update() override;

private:
    float age = 0;
    float playFor = 0.6f;  // this play's lifetime
};

}  // namespace Fondant::Game::Scenes
