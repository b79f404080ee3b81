// The game. Headless (--headless) it runs a number of frames on the virtual clock and prints
// what happened; otherwise it opens a window when the desktop backend is built.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Paths.h"
#include "engine/Scene.h"
#include "scenes/Launch.h"

namespace {

struct Args {
    Fondant::Game::Scenes::LaunchOptions launch;
    bool headless = false;
    int frames = 600;
    std::string dataDir;
};

bool ParseInt(std::string_view text, int& out) {
    const auto* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: fondant [--level N] [--data-dir DIR] [--headless [--frames N]]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Args args;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--level" && hasValue) {
            if (!ParseInt(argv[++i], args.launch.level) || args.launch.level < 1) return Usage();
        } else if (a == "--frames" && hasValue) {
            if (!ParseInt(argv[++i], args.frames) || args.frames < 0) return Usage();
        } else if (a == "--data-dir" && hasValue) {
            args.dataDir = argv[++i];
        } else if (a == "--headless") {
            args.headless = true;
        } else {
            return Usage();
        }
    }
    if (!args.dataDir.empty()) Lumo::Paths::SetPersistentDataPath(args.dataDir);

    Lumo::Engine engine;
    const std::string first = Fondant::Game::Scenes::RegisterScenes(args.launch);
    if (!Lumo::SceneManager::LoadSceneNow(first)) return 1;
    for (int f = 0; f < args.frames && !engine.QuitRequested(); ++f) engine.Tick(1.0f / 60.0f);
    std::printf("Ran %d frames of scene \"%s\" headless; %zu objects alive.\n", args.frames,
                Lumo::SceneManager::ActiveScene().c_str(), engine.ObjectCount());
    return 0;
}
