#pragma once

#include "engine/Component.h"

namespace Fondant::Core {

class ObjectPool;

// Marks a copy made by a pool, so whoever is done with it can hand it back.
class PooledObject : public Lumo::Component {
public:
    ObjectPool* pool = nullptr;
};

}  // namespace Fondant::Core
