// The game. By default it opens a window (when the desktop backend is built); --headless runs
// a number of frames on the virtual clock and prints what happened.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include <unistd.h>

#include "DemoScene.h"
#include "GameHelp.h"
#include "ScriptRunner.h"
#include "ScriptSource.h"
#include "common/PlaySeed.h"
#include "engine/Engine.h"
#include "engine/InstanceLock.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Paths.h"
#include "engine/Scene.h"
#include "engine/Translation.h"
#include "host/LocalHostBridge.h"
#include "scenes/KitSettings.h"
#include "scenes/Launch.h"
#include "services/GameServices.h"
#include "services/GameToast.h"

#ifdef FONDANT_HAVE_SDL
#include "engine/backends/sdl/SdlBackend.h"
#endif

namespace {

// As close to the process start as the program gets.
const auto processStart = std::chrono::steady_clock::now();

struct Args {
    Fondant::Game::Scenes::LaunchOptions launch;
    bool headless = false;
    bool demo = false;
    int frames = -1;  // -1: headless 600, windowed until closed
    std::string dataDir;
    std::string serverDir;
    std::string player;
    std::string screenshot;
    std::string script;  // a file of commands, or "-" for standard input
    int width = 540;
    int height = 960;
    bool sized = false;  // --window given
    float pixelScale = 0;
    float safe[4] = {0, 0, 0, 0};  // left, top, right, bottom
    bool seeded = false;
    uint64_t seed = 0;
};

bool ParseInt(std::string_view text, int& out) {
    const auto* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// "540x960"
bool ParseSize(std::string_view text, int& w, int& h) {
    const size_t x = text.find('x');
    return x != std::string_view::npos && ParseInt(text.substr(0, x), w) && ParseInt(text.substr(x + 1), h) &&
           w >= 64 && h >= 64 && w <= 16384 && h <= 16384;
}

// "L,T,R,B" in pixels
bool ParseInsets(std::string_view text, float out[4]) {
    for (int i = 0; i < 4; ++i) {
        const size_t comma = i < 3 ? text.find(',') : text.size();
        if (comma == std::string_view::npos)
            return false;
        int v = 0;
        if (!ParseInt(text.substr(0, comma), v) || v < 0 || v > 4096)
            return false;
        out[i] = static_cast<float>(v);
        text = i < 3 ? text.substr(comma + 1) : std::string_view{};
    }
    return true;
}

bool ParseSeed(std::string_view text, uint64_t& out) {
    const auto* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && !text.empty();
}

// Sign-in is answered by the device side's own threads in real time: while start-up waits for
// it, a loop that does not wait for the display gives it that time rather than spinning through
// its frames.
void YieldToSignIn() {
    if (const GameServices* services = GameServices::Instance();
        services && !services->Ready() && !services->InitFailed())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

int RunHeadless(Lumo::Engine& engine, int frames) {
    bool home = false;
    for (int f = 0; f < frames && !engine.QuitRequested(); ++f) {
        engine.Tick(1.0f / 60.0f);
        if (!home && Lumo::SceneManager::ActiveScene() == GameServices::HomeSceneName) {
            home = true;
            const std::chrono::duration<double, std::milli> since =
                std::chrono::steady_clock::now() - processStart;
            std::printf("First frame of \"%s\" after %.1f ms (frame %d).\n", GameServices::HomeSceneName,
                        since.count(), f + 1);
        }
        YieldToSignIn();
    }
    std::printf("Ran %d frames of scene \"%s\" headless; %zu objects alive.\n", frames,
                Lumo::SceneManager::ActiveScene().c_str(), engine.ObjectCount());
    return 0;
}

// One frame of the real-time loop: real time, but never a huge step after a stall (dragging the
// window, a breakpoint). Frames keep to the display's refresh: a presented frame has waited for
// it already with vsync; a frame that drew nothing (a still screen), one without vsync or one
// while minimised sleeps out the rest of the refresh.
class PacedFrames {
public:
    explicit PacedFrames(Lumo::Engine& engine, std::function<double()> refreshSeconds = {})
        : engine(engine), refreshSeconds(std::move(refreshSeconds)), last(Clock::now()) {}
    void operator()() {
        const auto start = Clock::now();
        const float dt = std::min(0.1f, std::chrono::duration<float>(start - last).count());
        last = start;
        engine.Tick(dt);
        const auto budget = std::chrono::duration<double>(refreshSeconds ? refreshSeconds() : 1.0 / 60);
        const auto spent = Clock::now() - start;
        if (spent < budget)
            std::this_thread::sleep_for(budget - spent);
    }

private:
    using Clock = std::chrono::steady_clock;
    Lumo::Engine& engine;
    std::function<double()> refreshSeconds;
    Clock::time_point last;
};

// A script drives the game. Headless each frame is 1/60 s on the virtual clock, with a moment
// left to the host's threads so their answers arrive while the script waits.
int RunScript(Lumo::Engine& engine, Fondant::App::ScriptSource& source, bool headless) {
    PacedFrames paced(engine);
    std::function<void()> frame = [&engine] {
        engine.Tick(1.0f / 60.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    if (!headless)
        frame = [&paced] { paced(); };
    Fondant::App::ScriptRunner runner(engine, frame, stdout);
    return runner.RunAll(source);
}

#ifdef FONDANT_HAVE_SDL
int RunWindow(Lumo::Engine& engine, Lumo::SdlBackend& window, const Args& args) {
    if (!args.screenshot.empty()) {
        // Screenshots step a fixed 1/60 s per frame, so the same command draws the same picture.
        const int frames = args.frames > 0 ? args.frames : 1;
        for (int f = 0; f < frames && !engine.QuitRequested(); ++f) {
            if (f == frames - 1)
                window.RequestScreenshot(args.screenshot);
            engine.Tick(1.0f / 60.0f);
            // A still frame costs next to nothing now, so sign-in is given its time explicitly.
            YieldToSignIn();
        }
        if (!window.ScreenshotDone() || !window.ScreenshotError().empty()) {
            std::fprintf(stderr, "fondant: screenshot not written: %s\n",
                         window.ScreenshotDone() ? window.ScreenshotError().c_str() : "the game quit first");
            return 1;
        }
        std::printf("Saved %s after %d frames.\n", args.screenshot.c_str(), frames);
        return 0;
    }
    PacedFrames frame(engine, [&window] { return window.RefreshSeconds(); });
    for (int f = 0; (args.frames < 0 || f < args.frames) && !engine.QuitRequested(); ++f)
        frame();
    // The next start opens the window as this one closes.
    if (!window.Placement().Save())
        Lumo::Log::Warning("The window's size and place could not be kept for the next start");
    return 0;
}
#endif

// One game per player's data directory: two would each write progress.json over the other's
// credits. Returns the exit status when this one must not run.
std::optional<int> LockDataDirectory(Lumo::InstanceLock& lock, bool window) {
    std::string problem;
    switch (lock.Acquire(Lumo::Paths::PersistentDataPath(), problem)) {
        case Lumo::InstanceLock::Result::Acquired:
            return std::nullopt;
        case Lumo::InstanceLock::Result::Busy:
            std::fprintf(stderr, "fondant: %s\n", _("Fondant is already running for this player."));
#ifdef FONDANT_HAVE_SDL
            if (window)
                Lumo::SdlBackend::ShowMessage("Fondant", _("Fondant is already running for this player."));
#else
            (void)window;
#endif
            return 1;
        case Lumo::InstanceLock::Result::Failed:
            break;
    }
    // An unwritable data directory shows its own problem later; it cannot be written over.
    std::fprintf(stderr, "fondant: cannot lock the player's data: %s\n", problem.c_str());
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    Args args;
    const Fondant::App::ProgramHelp& help = Fondant::App::GameHelp();
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (const auto answered = help.AnswerStandardOption(a)) {
            return *answered;
        }
        const bool takesValue = a == "--level" || a == "--seed" || a == "--frames" || a == "--data-dir" ||
                                a == "--server-dir" || a == "--player" || a == "--window" ||
                                a == "--pixel-scale" || a == "--safe-area" || a == "--screenshot" || a == "--script";
        if (takesValue && i + 1 >= argc) {
            return help.MissingValue(a);
        }
        const std::string_view value = takesValue ? argv[++i] : "";
        bool ok = true;
        if (a == "--level") {
            ok = ParseInt(value, args.launch.level) && args.launch.level >= 1;
        } else if (a == "--seed") {
            ok = ParseSeed(value, args.seed);
            args.seeded = true;
        } else if (a == "--frames") {
            ok = ParseInt(value, args.frames) && args.frames >= 0;
        } else if (a == "--data-dir") {
            args.dataDir = value;
        } else if (a == "--server-dir") {
            args.serverDir = value;
        } else if (a == "--player") {
            args.player = value;
        } else if (a == "--window") {
            ok = ParseSize(value, args.width, args.height);
            args.sized = true;
        } else if (a == "--pixel-scale") {
            int scale = 0;
            ok = ParseInt(value, scale) && scale >= 1 && scale <= 4;
            args.pixelScale = static_cast<float>(scale);
        } else if (a == "--safe-area") {
            ok = ParseInsets(value, args.safe);
        } else if (a == "--screenshot") {
            args.screenshot = value;
        } else if (a == "--script") {
            args.script = value;
            ok = !value.empty();
        } else if (a == "--headless") {
            args.headless = true;
        } else if (a == "--demo") {
            args.demo = true;
        } else if (a.size() > 1 && a.front() == '-') {
            return help.UnknownOption(a);
        } else {
            return help.UsageError("unexpected argument " + std::string(a));
        }
        if (!ok) {
            return help.BadValue(a, value);
        }
    }
    std::unique_ptr<Fondant::App::ScriptSource> script;
    if (!args.script.empty()) {
        if (args.frames >= 0 || !args.screenshot.empty() || args.demo)
            return help.UsageError(
                "--script runs until its last command; it takes no --frames, --screenshot or --demo");
        std::string error;
        script = args.script == "-" ? Fondant::App::ScriptSource::FromStandardInput()
                                    : Fondant::App::ScriptSource::FromFile(args.script, error);
        if (!script) {
            std::fprintf(stderr, "fondant: %s\n", error.c_str());
            return 2;
        }
        // A script with a line it cannot read does not start the game at all.
        if (const std::string bad = script->FirstError(); !bad.empty()) {
            std::printf("error %s\n", bad.c_str());
            return 2;
        }
    }
    if (!args.dataDir.empty())
        Lumo::Paths::SetPersistentDataPath(args.dataDir);
    // Before any thread starts and any text is made: the settings' language, else the desktop's.
    Fondant::Game::Scenes::KitSettings::ApplyLanguage();
    Lumo::InstanceLock dataLock;
    if (const std::optional<int> refused =
            LockDataDirectory(dataLock, !args.headless && args.screenshot.empty()))
        return *refused;
    // Every play is dealt from the clock, unless a seed replays one; a screenshot is the same
    // picture each time.
    if (args.seeded || !args.screenshot.empty())
        Fondant::Game::Common::PlaySeed::UseFixed(args.seeded ? args.seed : 1);
    else
        Fondant::Game::Common::PlaySeed::UseClock();

    std::unique_ptr<Lumo::Backend> backend;
#ifdef FONDANT_HAVE_SDL
    Lumo::SdlBackend* window = nullptr;
    if (!args.headless) {
        Lumo::SdlOptions options;
        // The window comes back as it was when the game last closed; --window asks for a size
        // instead, and a screenshot is the same picture every time.
        Lumo::WindowPlacement place;
        if (args.screenshot.empty() && !script)
            place = Lumo::WindowPlacement::Load(place);
        if (args.sized || !args.screenshot.empty() || script) {
            place.width = args.width;
            place.height = args.height;
            place.fullscreen = false;
        }
        options.width = place.width;
        options.height = place.height;
        options.positioned = place.positioned;
        options.x = place.x;
        options.y = place.y;
        options.display = place.display;
        options.fullscreen = place.fullscreen;
        options.pixelScale = args.pixelScale;
        options.safeLeft = args.safe[0];
        options.safeTop = args.safe[1];
        options.safeRight = args.safe[2];
        options.safeBottom = args.safe[3];
        options.audio = args.screenshot.empty();
        try {
            auto sdl = std::make_unique<Lumo::SdlBackend>(options);
            window = sdl.get();
            backend = std::move(sdl);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "fondant: %s (run with --headless to play without a window)\n", e.what());
            return 1;
        }
    }
#else
    if (!args.headless) {
        if (!args.screenshot.empty()) {
            std::fprintf(stderr, "fondant: built without the window backend; no screenshots\n");
            return 1;
        }
        std::fprintf(stderr, "fondant: built without the window backend; running headless\n");
        args.headless = true;
    }
#endif

    Lumo::Engine engine(std::move(backend));
    // The SDK's device side is the local host; a restart it asks for re-executes the game with
    // the same arguments once the frame loop has ended.
    // A script run does not restart: the host then switches accounts in the running game.
    bool restart = false;
    std::function<bool()> restartApplication = [&restart, &engine] {
        restart = true;
        engine.RequestQuit();
        return true;
    };
    if (script)
        restartApplication = nullptr;
    OstrelHost::LocalHostBridge::Register({args.serverDir, args.player, restartApplication});
    Fondant::App::DemoOptions demo;
    demo.showMessage = [](const std::string& message) { GameToast::Show(message); };
    Fondant::App::RegisterDemoScene(demo);
    Fondant::Game::Scenes::RegisterScenes(args.launch);
    const std::string first = args.demo ? "Demo" : GameServices::StartupSceneName;
    if (!Lumo::SceneManager::LoadSceneNow(first))
        return 1;
    if (!args.headless && !args.demo && engine.ObjectCount() == 0) {
        // The game's start scene has nothing to show yet: the demo beats a blank window.
        Lumo::Log::Info("Start scene \"" + first + "\" is empty; opening the demo");
        if (!Lumo::SceneManager::LoadSceneNow("Demo"))
            return 1;
    }

    int result = 0;
    if (script)
        result = RunScript(engine, *script, args.headless);
    else if (args.headless)
        result = RunHeadless(engine, args.frames < 0 ? 600 : args.frames);
#ifdef FONDANT_HAVE_SDL
    else
        result = RunWindow(engine, *window, args);
#endif
    if (restart) {
        std::fflush(nullptr);
        execv("/proc/self/exe", argv);
        std::perror("fondant: restart failed");
        return 1;
    }
    return result;
}
