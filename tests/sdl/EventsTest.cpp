/*
 * Feeds hand-made SDL events to a real engine on the SDL backend and checks what a component hears
 * of them. Each test pushes events onto SDL's queue, then ticks the engine, which passes them on
 * as input state or notifications. A recorder component turns these into strings, and the test
 * compares the whole list, so order and repeats count as well as content. Nothing reaches the
 * recorder until a tick runs, so where the ticks stand decides which events share a frame.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/backends/sdl/SdlBackend.h"

using namespace Lumo;

namespace {

// Records what the engine tells components and what input looks like each frame.
class Recorder : public Component {
public:
    std::vector<std::string> log;

protected:
    // The checks run in a fixed order, so entries from one frame are logged as down, up, text,
    // backspace, whatever order the events were pushed in.
    void Update() override {
        if (Input::GetMouseButtonDown(0)) {
            const Vec2 p = Input::MousePosition();
            log.push_back("down " + std::to_string(static_cast<int>(p.x)) + "," +
                          std::to_string(static_cast<int>(p.y)));
        }
        if (Input::GetMouseButtonUp(0))
            log.push_back("up");
        if (!Input::InputString().empty())
            log.push_back("text " + Input::InputString());
        if (Input::GetKeyDown(Key::Backspace))
            log.push_back("backspace");
    }
    void OnApplicationPause(bool paused) override { log.push_back(paused ? "pause" : "resume"); }
    void OnApplicationFocus(bool focused) override { log.push_back(focused ? "focus" : "blur"); }
    void OnApplicationQuit() override { log.push_back("quit"); }
};

class SdlEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The last argument 0 keeps a value already in the environment. Both drivers must be set
        // before the backend is constructed.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        SdlOptions options;
        options.vsync = false;
        options.audio = false;
        options.safeTop = 40;
        options.safeBottom = 20;
        engine = std::make_unique<Engine>(std::make_unique<SdlBackend>(options));
        recorder = Object::Create("Recorder")->AddComponent<Recorder>();
        engine->Tick(1.0f / 60.0f);
        recorder->log.clear();  // start-up window events
    }
    // The assertion leaves only this helper when a push fails; the calling test runs on.
    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    static void PushWindow(Uint8 kind) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = kind;
        Push(e);
    }
    std::unique_ptr<Engine> engine;
    Recorder* recorder = nullptr;
};

TEST_F(SdlEventsTest, MouseAndKeyboardBecomeEngineInputWithTheOriginBottomLeft) {
    EXPECT_EQ(Screen::Width(), 540);
    EXPECT_EQ(Screen::Height(), 960);
    // 960 high less 40 at the top and 20 at the bottom leaves 900, starting at y 20.
    EXPECT_EQ(Screen::SafeArea(), (Rect{0, 20, 540, 900}));

    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 100;
    down.button.y = 160;  // SDL counts from the top
    Push(down);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    SDL_strlcpy(text.text.text, "A1", sizeof(text.text.text));
    Push(text);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_BACKSPACE;
    Push(key);
    engine->Tick(1.0f / 60.0f);
    // Copying the press keeps its button and position, so only the type has to change.
    SDL_Event up = down;
    up.type = SDL_MOUSEBUTTONUP;
    Push(up);
    engine->Tick(1.0f / 60.0f);
    // The press at 160 from the top reads as 960 - 160 = 800.
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"down 100,800", "text A1", "backspace", "up"}));
}

TEST_F(SdlEventsTest, WindowEventsBecomeFocusPauseAndQuitNotifications) {
    PushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindow(SDL_WINDOWEVENT_MINIMIZED);
    PushWindow(SDL_WINDOWEVENT_MINIMIZED);  // told once
    engine->Tick(1.0f / 60.0f);
    PushWindow(SDL_WINDOWEVENT_RESTORED);
    PushWindow(SDL_WINDOWEVENT_FOCUS_GAINED);
    engine->Tick(1.0f / 60.0f);
    EXPECT_FALSE(engine->QuitRequested());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    engine->Tick(1.0f / 60.0f);
    EXPECT_TRUE(engine->QuitRequested());
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"blur", "pause", "resume", "focus", "quit"}));
}

}  // namespace
