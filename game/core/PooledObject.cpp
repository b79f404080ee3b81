/*
 * Sends a finished object back through its marker component; a marker whose pool is null counts as
 * hand-made, and a null object is ignored.
 */
#include "core/PooledObject.h"

#include "core/ObjectPool.h"
#include "engine/Object.h"

namespace Fondant::Core {

void PooledObject::Release(Lumo::Object* object) {
    if (!object) {
        return;
    }
    if (auto* pooled = object->GetComponent<PooledObject>(); pooled && pooled->pool) {
        pooled->pool->ReturnObject(object);
    } else {
        object->SetActive(false);
    }
}

}  // namespace Fondant::Core
