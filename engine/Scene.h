#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Lumo {

// Scenes are registered by name with a builder that makes their objects.
class SceneManager {
public:
    using Builder = std::function<void()>;
    static void Register(std::string name, Builder builder);
    static bool Has(std::string_view name);
    static std::vector<std::string> Names();
    // Loads at the end of this frame: every object not kept by DontDestroyOnLoad goes, then
    // the builder runs. An unknown name logs an error and returns false; nothing changes.
    static bool LoadScene(std::string_view name);
    // Loads now (start-up and tests); the same rules.
    static bool LoadSceneNow(std::string_view name);
    static const std::string& ActiveScene();
    static void ClearRegistry();  // tests
};

}  // namespace Lumo
