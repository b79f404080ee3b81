/*
 * Restarts the particle systems under a pooled object whenever it is enabled, then counts game
 * time and releases the object when the play time is over.
 */
#include "scenes/PooledEffect.h"

#include "core/Motion.h"
#include "core/ObjectPool.h"
#include "core/PooledObject.h"
#include "engine/Object.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"

namespace Fondant::Game::Scenes {

void PooledEffect::OnEnable() {
    // A reused object still carries the age of its last play.
    age = 0;
    // Reduced motion: the same burst, over sooner.
    playFor = Core::Motion::Scaled(lifetime);
    GetObject()->ForEachComponentInChildren<Lumo::ParticleSystem>([this](Lumo::ParticleSystem* particles) {
        particles->duration = playFor;
        particles->Play();
    });
}

void PooledEffect::Update() {
    age += Lumo::Time::DeltaTime();
    if (age < playFor) {
        return;
    }
    Core::PooledObject::Release(GetObject());
}

}  // namespace Fondant::Game::Scenes
