/*
 * Keeps one process-wide table from class name to factory, with each access made under a single
 * mutex. Create copies the factory out under that lock and calls it after release, so a slow
 * factory holds up no other caller. A missing entry and a factory that returns null end in the
 * same error type.
 */
#include "sdk/bridge/BridgeRegistry.h"

#include <map>
#include <mutex>

#include "sdk/SdkErrors.h"

namespace OstrelSDK {

namespace {

struct Registry {
    std::mutex lock;
    std::map<std::string, BridgeRegistry::Factory, std::less<>> factories;
};

// Built on first use, so a registration made during static initialisation elsewhere still finds a
// constructed table.
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

void BridgeRegistry::Register(const std::string& className, Factory factory) {
    Registry& registry = TheRegistry();
    const std::lock_guard guard(registry.lock);
    registry.factories[className] = std::move(factory);
}

void BridgeRegistry::Unregister(const std::string& className) {
    Registry& registry = TheRegistry();
    const std::lock_guard guard(registry.lock);
    registry.factories.erase(className);
}

bool BridgeRegistry::IsRegistered(const std::string& className) {
    Registry& registry = TheRegistry();
    const std::lock_guard guard(registry.lock);
    return registry.factories.contains(className);
}

std::shared_ptr<OstrelSdkLumoBridge> BridgeRegistry::Create(const std::string& className) {
    // A copy, so the callable stays alive even if another thread unregisters the name before it
    // runs.
    Factory factory;
    {
        Registry& registry = TheRegistry();
        const std::lock_guard guard(registry.lock);
        const auto found = registry.factories.find(className);
        if (found != registry.factories.end()) {
            factory = found->second;
        }
    }
    // Also true for a name registered with an empty std::function.
    if (!factory) {
        throw BridgeClassNotFoundError("no bridge class " + className + " is available");
    }
    // Run outside the lock: a factory may itself look at the registry.
    std::shared_ptr<OstrelSdkLumoBridge> bridge = factory();
    if (!bridge) {
        throw BridgeClassNotFoundError("bridge class " + className + " could not be created");
    }
    return bridge;
}

}  // namespace OstrelSDK
