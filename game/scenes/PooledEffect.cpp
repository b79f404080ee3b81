#include "scenes/PooledEffect.h"

#include "core/ObjectPool.h"
#include "core/PooledObject.h"
#include "engine/Object.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"

namespace Fondant::Game::Scenes {

void PooledEffect::OnEnable() {
    age = 0;
    for (Lumo::ParticleSystem* particles : GetObject()->GetComponentsInChildren<Lumo::ParticleSystem>()) {
        particles->Play();
    }
}

void PooledEffect::Update() {
    age += Lumo::Time::DeltaTime();
    if (age < lifetime) {
        return;
    }
    Core::PooledObject::Release(GetObject());
}

}  // namespace Fondant::Game::Scenes
