#pragma once

#include <functional>
#include <memory>
#include <string>

#include "sdk/bridge/OstrelSdkLumoBridge.h"

namespace OstrelSDK {

// Maps a bridge class name to a factory, so that the facade creates "an object of a named
// class" and fails cleanly when the app ships none. The device host registers itself at start-up;
// tests register their scripted bridge.
class BridgeRegistry {
public:
    using Factory = std::function<std::shared_ptr<OstrelSdkLumoBridge>()>;

    // Replaces an earlier factory of the same name.
    static void Register(const std::string& className, Factory factory);
    static void Unregister(const std::string& className);
    static bool IsRegistered(const std::string& className);
    // Throws BridgeClassNotFoundError when nothing is registered or the factory gives none;
    // errors of the factory itself pass through.
    static std::shared_ptr<OstrelSdkLumoBridge> Create(const std::string& className);
};

}  // namespace OstrelSDK
