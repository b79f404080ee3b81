#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Prefab.h"

namespace Lumo {
class Object;
}

namespace Fondant::Core {

// Makes and recycles copies of one template. The template is a builder (the engine makes
// objects from builders, not by cloning), named by `templateName` for the copies' names.
// Copies sit under the pool's object; inactive ones wait on the `instances` stack.
class ObjectPool : public Lumo::Component {
public:
    Lumo::PrefabBuilder prefab;
    std::string templateName = "Pooled";
    int initialSize = 0;
    std::vector<Lumo::Object*> instances;  // a stack: the back is the next copy handed out

    // Makes copies, each inactive and on the stack, until initialSize have been made; a pool
    // that has them already is left as it is.
    void Initialize();
    // Pops a copy (making one when the stack is empty), activates it and returns it.
    // Hides Component::GetObject on purpose: inside the pool use Owner().
    Lumo::Object* GetObject();
    // Deactivates the copy and pushes it, unless the stack already holds it.
    void ReturnObject(Lumo::Object* object);
    // Returns every active copy this pool made.
    void Reset();
    // Returns every copy and stacks them in the order Initialize left them, so a pool kept from
    // an earlier scene hands out its copies exactly as a new one would. A pool nothing was
    // taken from or given back to since is in that order already and is left as it is.
    void Restock();

    Lumo::Object* Owner() const { return Lumo::Component::GetObject(); }
    // Copies made because the stack was empty (after Initialize).
    int64_t Misses() const { return misses; }
    size_t CopiesMade() const { return copies.size(); }
    // Copies handed out by GetObject and not yet returned.
    size_t CopiesOut() const { return out; }
    // Misses of every pool since the process started; the no-allocation check of a run reads it.
    static int64_t TotalMisses();

private:
    Lumo::Object* MakeCopy();
    std::vector<Lumo::Object*> copies;  // every copy made, in order
    int64_t misses = 0;
    size_t out = 0;        // copies handed out and not yet back
    bool stirred = false;  // the stack changed since Initialize or Restock left it in order
};

}  // namespace Fondant::Core
