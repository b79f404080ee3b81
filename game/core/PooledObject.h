#pragma once

#include "engine/Component.h"

namespace Fondant::Core {

class ObjectPool;

// Marks a copy made by a pool, so whoever is done with it can hand it back.
class PooledObject : public Lumo::Component {
public:
    ObjectPool* pool = nullptr;
    bool waiting = false;  // on its pool's stack

    // Hands the object back to the pool that made it; one made by hand is only switched off.
    static void Release(Lumo::Object* object);
};

}  // namespace Fondant::Core
