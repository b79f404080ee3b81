#pragma once

#include <filesystem>

namespace Lumo {
class Engine;
}

namespace OstrelSDK {

// What the device-side half is given of the running app when it starts: the engine and the
// app's directories. Stands in for the platform activity handle.
struct LumoActivity {
    Lumo::Engine* engine = nullptr;
    std::filesystem::path persistentDataPath;
    std::filesystem::path streamingAssetsPath;
};

}  // namespace OstrelSDK
