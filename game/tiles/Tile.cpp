/*
 * Restores a tile's alpha, scale and rotation both when it is enabled and when it is disabled.
 */
#include "tiles/Tile.h"

#include "engine/Object.h"
#include "engine/SpriteRenderer.h"

namespace Fondant::Game::Common {

void Tile::OnEnable() {
    ResetLook();
}

void Tile::OnDisable() {
    ResetLook();
}

void Tile::ResetLook() {
    Lumo::Object* object = GetObject();
    if (auto* sprite = object->GetComponent<Lumo::SpriteRenderer>()) {
        // Only the alpha changes; the sprite's tint is kept.
        sprite->color.a = 1;
    }
    object->SetLocalScale(Lumo::Vec3::One());
    object->SetLocalRotation(0);
}

}  // namespace Fondant::Game::Common
