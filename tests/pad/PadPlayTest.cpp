// The game played with a game controller alone: SDL's virtual joystick, made a game controller
// by a mapping, drives the real window backend on the offscreen driver and the kit's scenes.
// Pictures of what the pad shows (the toast, the focus on a popup, the frame on the board) are
// left in the build tree to look at.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "BoardView.h"
#include "GreedyStrategy.h"
#include "common/GameBoard.h"
#include "common/PlaySeed.h"
#include "core/PlayerInput.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Paths.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "engine/Translation.h"
#include "engine/backends/sdl/SdlBackend.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "host/DocumentView.h"
#include "host/HostScreens.h"
#include "host/LocalHostBridge.h"
#include "popups/BuyCoinsPopup.h"
#include "popups/InGameSettingsPopup.h"
#include "popups/LevelGoalsPopup.h"
#include "popups/Popup.h"
#include "popups/SettingsPopup.h"
#include "popups/WinPopup.h"
#include "scenes/GameScene.h"
#include "scenes/KitNavigation.h"
#include "scenes/KitScenes.h"
#include "scenes/Launch.h"
#include "sdk/testing/SdkTestAccess.h"
#include "services/GameServices.h"
#include "services/GameToast.h"
#include "services/PlayerProgress.h"
#include "ui/PadGreeting.h"

using namespace Fondant::Game;

#ifndef FONDANT_PAD_SHOTS_DIR
#define FONDANT_PAD_SHOTS_DIR "."
#endif

namespace {

constexpr float Frame = 1.0f / 60.0f;
constexpr int Buttons = SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1;
constexpr int Axes = SDL_CONTROLLER_AXIS_MAX;
// Level 1 is won by the bot's greedy choice nearly every time; this deal is one of those.
constexpr uint64_t WinningSeed = 3;

// The virtual joystick's GUID, read once from a pad attached without a window.
std::string PadGuid() {
    static const std::string guid = [] {
        std::string text;
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
            return text;
        }
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, Axes, Buttons, 0);
        if (index >= 0) {
            char buffer[33] = {};
            SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), buffer, sizeof buffer);
            text = buffer;
            SDL_JoystickDetachVirtual(index);
        }
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        return text;
    }();
    return guid;
}

}  // namespace

class PadPlayTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        // The offscreen window never has the keyboard; a pad still counts for it.
        setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    }
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dataDir = std::filesystem::temp_directory_path() /
                  (std::string("fondant-pad-") + info->name() + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        std::filesystem::create_directories(FONDANT_PAD_SHOTS_DIR);
        ASSERT_FALSE(PadGuid().empty()) << SDL_GetError();
        Common::PlaySeed::UseFixed(WinningSeed);
        Open(540, 960);
    }
    // A window of that size on the home screen, with the test pad's mapping known to SDL; with
    // `host`, the game starts as a player's does, signing in on a local server of its own first.
    void Open(int width, int height, bool host = false) {
        engine.reset();
        Lumo::SdlOptions options;
        options.width = width;
        options.height = height;
        options.vsync = false;
        options.audio = false;
        auto backend = std::make_unique<Lumo::SdlBackend>(options);
        sdl = backend.get();
        engine = std::make_unique<Lumo::Engine>(std::move(backend));
        Lumo::Paths::SetPersistentDataPath(dataDir);
        Lumo::Settings::Reload();
        if (host) {
            OstrelSDK::SdkTestAccess::ResetDispatcher();
            OstrelSDK::SdkTestAccess::ResetFacade();
            PlayerProgress::Detach();
            Lumo::SceneManager::ClearRegistry();
            Scenes::RegisterScenes({});
            OstrelHost::LocalHostBridge::Register({dataDir / "server", "pad-player", nullptr});
            ASSERT_TRUE(Lumo::SceneManager::LoadSceneNow(GameServices::StartupSceneName));
        } else {
            Scenes::RegisterKitScenes(0);
            ASSERT_TRUE(Lumo::SceneManager::LoadSceneNow(Scenes::KitNavigation::HomeSceneName));
        }
        Frames(2);
        const std::string mapping = PadGuid() +
                                    ",Fondant test pad,a:b0,b:b1,x:b2,y:b3,back:b4,guide:b5,start:b6,"
                                    "leftstick:b7,rightstick:b8,leftshoulder:b9,rightshoulder:b10,"
                                    "dpup:b11,dpdown:b12,dpleft:b13,dpright:b14,leftx:a0,lefty:a1,"
                                    "rightx:a2,righty:a3,lefttrigger:a4,righttrigger:a5,";
        ASSERT_GE(SDL_GameControllerAddMapping(mapping.c_str()), 0) << SDL_GetError();
    }
    void TearDown() override {
        Unplug();
        engine.reset();
        OstrelSDK::SdkTestAccess::ResetFacade();
        OstrelSDK::SdkTestAccess::ResetDispatcher();
        PlayerProgress::Detach();
        Common::PlaySeed::LeaveToCaller();
        Lumo::Settings::Reload();
        std::filesystem::remove_all(dataDir);
    }

    void Frames(int n, float dt = Frame) {
        for (int i = 0; i < n; ++i) {
            engine->Tick(dt);
        }
    }
    bool RunUntil(const std::function<bool()>& done, double seconds, float dt = Frame) {
        for (double t = 0; t < seconds; t += dt) {
            if (done()) {
                return true;
            }
            engine->Tick(dt);
        }
        return done();
    }

    // Frames on the real clock, as the host answers from its threads.
    bool RunUntilAnswered(const std::function<bool()>& done, double seconds = 20) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            engine->Tick(Frame);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // The label of the host screen's button under the pad's focus ("" for none).
    static std::string HostFocus(const OstrelHost::HostScreens* screens) {
        const Lumo::UI::Button* button = screens->Focused();
        return button ? button->GetObject()->Name() : std::string();
    }
    // The d-pad to the right until the focus is on `label`.
    void FocusHostButton(OstrelHost::HostScreens* screens, const std::string& label) {
        for (int i = 0; i < 8 && HostFocus(screens) != label; ++i) {
            Press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
        }
        ASSERT_EQ(HostFocus(screens), label);
    }

    void Plug() {
        ASSERT_LT(pad, 0);
        pad = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, Axes, Buttons, 0);
        ASSERT_GE(pad, 0) << SDL_GetError();
        joystick = SDL_JoystickOpen(pad);
        ASSERT_NE(joystick, nullptr) << SDL_GetError();
        Frames(2);
    }
    void Unplug() {
        if (pad < 0) {
            return;
        }
        SDL_JoystickClose(joystick);
        joystick = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickIsVirtual(i)) {
                SDL_JoystickDetachVirtual(i);
            }
        }
        pad = -1;
        if (engine) {
            Frames(2);
        }
    }
    // A press and a release, a frame each, as a thumb does.
    void Press(SDL_GameControllerButton button) {
        SDL_JoystickSetVirtualButton(joystick, button, 1);
        Frames(1);
        SDL_JoystickSetVirtualButton(joystick, button, 0);
        Frames(1);
    }
    void Stick(float x, float y) {
        SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(x * 32767));
        SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, static_cast<Sint16>(-y * 32767));
    }
    void Shot(const std::string& name) {
        sdl->RequestScreenshot(std::string(FONDANT_PAD_SHOTS_DIR) + "/" + name + ".png");
        Frames(1);
        EXPECT_TRUE(sdl->ScreenshotDone() && sdl->ScreenshotError().empty()) << sdl->ScreenshotError();
    }

    static std::string Scene() { return Lumo::SceneManager::ActiveScene(); }
    static Scenes::GameScene* Game() { return Lumo::Object::FindObjectOfType<Scenes::GameScene>(); }
    template <class T>
    static T* Open() {
        for (T* popup : Lumo::Object::FindObjectsOfType<T>()) {
            if (!popup->IsClosing() && popup->GetObject()->ActiveInHierarchy()) {
                return popup;
            }
        }
        return nullptr;
    }
    static std::string Toast() {
        GameToast* toast = GameToast::Active();
        return toast ? toast->Current() : std::string();
    }

    // From the home screen to a level in play: A shows the focus on Play, A presses it, A plays
    // the map's next level, A closes the goals.
    void HomeToLevel() {
        Press(SDL_CONTROLLER_BUTTON_A);
        Press(SDL_CONTROLLER_BUTTON_A);
        ASSERT_TRUE(RunUntil([] { return Scene() == Scenes::KitNavigation::LevelMapSceneName; }, 2));
        Frames(10);
        Press(SDL_CONTROLLER_BUTTON_A);
        ASSERT_TRUE(RunUntil([] { return Open<Popups::LevelGoalsPopup>() != nullptr; }, 3));
    }
    bool Idle() const {
        Scenes::GameScene* game = Game();
        const Common::GameBoard* board = game ? game->gameBoard : nullptr;
        return board && game->gameStarted && !game->gameFinished && !game->HasOpenPopup() &&
               !board->inputLocked && !board->currentlySwapping && !board->currentlyAwarding;
    }
    // The frame to a cell by the d-pad, the candy picked with A, swapped by the way to `to`.
    void SwapByPad(Common::GameBoard* board, int from, int to) {
        const int width = board->Width();
        if (board->cursorCell < 0) {
            Press(SDL_CONTROLLER_BUTTON_DPAD_UP);  // the first press shows the frame
        }
        while (board->cursorCell % width != from % width) {
            Press(board->cursorCell % width < from % width ? SDL_CONTROLLER_BUTTON_DPAD_RIGHT
                                                          : SDL_CONTROLLER_BUTTON_DPAD_LEFT);
        }
        while (board->cursorCell / width != from / width) {
            Press(board->cursorCell / width < from / width ? SDL_CONTROLLER_BUTTON_DPAD_DOWN
                                                          : SDL_CONTROLLER_BUTTON_DPAD_UP);
        }
        Press(SDL_CONTROLLER_BUTTON_A);
        const int dx = to % width - from % width;
        const int dy = to / width - from / width;
        Press(dx > 0   ? SDL_CONTROLLER_BUTTON_DPAD_RIGHT
              : dx < 0 ? SDL_CONTROLLER_BUTTON_DPAD_LEFT
              : dy > 0 ? SDL_CONTROLLER_BUTTON_DPAD_DOWN
                       : SDL_CONTROLLER_BUTTON_DPAD_UP);
    }

    std::filesystem::path dataDir;
    std::unique_ptr<Lumo::Engine> engine;
    Lumo::SdlBackend* sdl = nullptr;
    int pad = -1;
    SDL_Joystick* joystick = nullptr;
};

TEST_F(PadPlayTest, APadAlonePlaysFromHomeThroughTheMapToAWonLevel) {
    EXPECT_EQ(Lumo::Input::PadCount(), 0);
    Plug();
    EXPECT_EQ(Lumo::Input::PadCount(), 1);
    ASSERT_TRUE(RunUntil([] { return Toast() == UI::PadGreeting::Message; }, 1));
    Shot("home-toast");

    HomeToLevel();
    // The goals say what the pad does to start.
    auto* hint = Open<Popups::LevelGoalsPopup>()->GetObject()->FindChild("Panel")->FindChild("Hint");
    auto* hintText = hint->GetComponent<Lumo::UI::Text>();
    EXPECT_EQ(hintText->text, "Press A to start");
    Shot("level-goals");
    // A key press brings the keys' words back; the pad's next press, its own.
    Lumo::Input::QueueKey(Lumo::Key::Tab);
    Frames(1);
    EXPECT_EQ(hintText->text, "Tap to start");
    Stick(0, 1);
    Frames(1);
    Stick(0, 0);
    Frames(1);
    EXPECT_EQ(hintText->text, "Press A to start");
    Press(SDL_CONTROLLER_BUTTON_A);
    Scenes::GameScene* game = Game();
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(RunUntil([&] { return Idle(); }, 5));

    Common::GameBoard* board = game->gameBoard;
    std::mt19937_64 rng(WinningSeed);
    const Fondant::Bot::GreedyStrategy greedy;
    bool shotFrame = false;
    int moves = 0;
    while (!game->gameFinished && moves < 60) {
        ASSERT_TRUE(RunUntil([&] { return Idle() || game->gameFinished; }, 30, 0.05f));
        if (game->gameFinished) {
            break;
        }
        const Fondant::Bot::BoardView view = Fondant::Bot::BoardView::Of(*board);
        if (view.moves.empty()) {
            Frames(10, 0.05f);  // the board deals again by itself
            continue;
        }
        const Fondant::Bot::BotMove move = view.moves[greedy.Choose(view, rng)];
        const int limit = board->currentLimit;
        SwapByPad(board, move.from, move.to);
        if (!shotFrame) {
            Shot("board-frame");
            shotFrame = true;
        }
        ASSERT_TRUE(board->currentlySwapping || board->currentLimit != limit) << "the pad's swap was not taken";
        ++moves;
    }
    ASSERT_TRUE(RunUntil([] { return Open<Popups::WinPopup>() != nullptr; }, 20, 0.05f));
    EXPECT_EQ(Scenes::KitNavigation::HighestUnlockedLevel(), 2) << "won in " << moves << " moves";
}

TEST_F(PadPlayTest, StartPausesBClosesPopupsAndAReplugIsNotGreetedTwice) {
    Plug();
    ASSERT_TRUE(RunUntil([] { return Toast() == UI::PadGreeting::Message; }, 1));

    // Home: the settings popup by the d-pad, its stick setting by A, closed by B.
    Press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);  // shows the focus on Play
    Press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);  // Settings, under it
    Press(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(RunUntil([] { return Open<Popups::SettingsPopup>() != nullptr; }, 2));
    auto* settings = Open<Popups::SettingsPopup>();
    while (Lumo::Object::FindObjectOfType<Popups::SettingsPopup>() &&
           settings->stickButton->GetObject()->LocalScale().x == 1) {
        Press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    }
    Shot("settings-focus");
    Press(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(Lumo::Input::GetStickSensitivity(), Lumo::StickSensitivity::High);
    Lumo::Settings::Reload();
    EXPECT_EQ(Lumo::Settings::GetString(Fondant::Core::PlayerInput::SensitivityKey), "High");
    Press(SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(Open<Popups::SettingsPopup>(), nullptr);
    EXPECT_EQ(Scene(), Scenes::KitNavigation::HomeSceneName);  // B on home closes, goes nowhere

    // Up to Play, onto the map; B there goes home; then in again.
    Press(SDL_CONTROLLER_BUTTON_DPAD_UP);
    Press(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(RunUntil([] { return Scene() == Scenes::KitNavigation::LevelMapSceneName; }, 2));
    Frames(10);
    Press(SDL_CONTROLLER_BUTTON_B);
    ASSERT_TRUE(RunUntil([] { return Scene() == Scenes::KitNavigation::HomeSceneName; }, 2));
    Frames(2);
    HomeToLevel();
    Press(SDL_CONTROLLER_BUTTON_START);  // Start closes the goals too
    ASSERT_TRUE(RunUntil([&] { return Idle(); }, 5));
    // Start pauses; the stick moves the menu's focus as the d-pad does.
    Press(SDL_CONTROLLER_BUTTON_START);
    ASSERT_TRUE(RunUntil([] { return Open<Popups::InGameSettingsPopup>() != nullptr; }, 2));
    Stick(0, -1);
    Frames(2);
    Stick(0, 0);
    Frames(20);
    Shot("pause-focus");
    Press(SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(Open<Popups::InGameSettingsPopup>(), nullptr);
    ASSERT_TRUE(RunUntil([&] { return Idle(); }, 3));

    // Unplugged mid-level, then plugged in again: it works at once and is not greeted again.
    Unplug();
    EXPECT_EQ(Lumo::Input::PadCount(), 0);
    ASSERT_TRUE(RunUntil([] { return GameToast::Active() == nullptr; }, 5, 0.1f));
    Plug();
    EXPECT_EQ(Lumo::Input::PadCount(), 1);
    Press(SDL_CONTROLLER_BUTTON_START);
    EXPECT_NE(Open<Popups::InGameSettingsPopup>(), nullptr);
    EXPECT_EQ(Toast(), "");
    EXPECT_TRUE(Lumo::Object::FindObjectOfType<UI::PadGreeting>()->Greeted());
}

// The pad's own words go through the catalogues, as every text does: the greeting, the goals'
// hint and the stick's switch read in German and Spanish.
TEST_F(PadPlayTest, ThePadsWordsReadInGermanAndSpanish) {
    struct Case {
        Lumo::Language language;
        const char* greeting;
        const char* hint;
        const char* stick;  // after one press: Normal to High, then High to Low
    };
    const Case cases[] = {
        {Lumo::Language::German, "Controller bereit: A wählt, B geht zurück, Start pausiert", "Drück A zum Starten",
         "Stick: Hoch"},
        {Lumo::Language::Spanish, "Mando listo: A elige, B vuelve, Start pausa", "Pulsa A para empezar",
         "Palanca: Baja"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Lumo::Translation::Code(c.language));
        Unplug();
        Lumo::Translation::Use(c.language);
        Open(540, 960);
        Plug();
        ASSERT_TRUE(RunUntil([&] { return Toast() == c.greeting; }, 1)) << Toast();
        Lumo::Object* popup = Scenes::KitNavigation::OpenPopup(nullptr, Lumo::Object::Find("HomeCanvas"),
                                                               Popups::SettingsPopup::Name);
        ASSERT_NE(popup, nullptr);
        Frames(2);
        Popups::SettingsPopup* settings = popup->GetComponent<Popups::SettingsPopup>();
        settings->stickButton->onClick.Invoke();
        Frames(1);
        EXPECT_EQ(settings->stickButton->GetObject()->GetComponentInChildren<Lumo::UI::Text>()->text, c.stick);
        settings->Close();
        Frames(30);
        HomeToLevel();
        auto* hint = Open<Popups::LevelGoalsPopup>()->GetObject()->FindChild("Panel")->FindChild("Hint");
        EXPECT_EQ(hint->GetComponent<Lumo::UI::Text>()->text, c.hint);
    }
    Lumo::Translation::Use(Lumo::Language::English);
}

// The greeting stands whole inside its toast, and the toast on the screen, at every shape the
// game supports.
TEST_F(PadPlayTest, TheGreetingFitsItsToastAtEveryShape) {
    struct Shape {
        const char* name;
        int width, height;
    };
    const Shape shapes[] = {{"540x960", 540, 960},   {"1080x2400", 1080, 2400}, {"1200x1600", 1200, 1600},
                            {"960x540", 960, 540},   {"1280x1024", 1280, 1024}, {"1280x800", 1280, 800}};
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        Unplug();
        Open(shape.width, shape.height);
        Plug();
        ASSERT_TRUE(RunUntil([] { return Toast() == UI::PadGreeting::Message; }, 1));
        Frames(1);
        Lumo::Object* box = Lumo::Object::Find("Game Notifications")->FindChild("Message");
        const Lumo::Rect boxRect = box->GetComponent<Lumo::UI::RectTransform>()->ScreenRect();
        auto* text = box->FindChild("Text")->GetComponent<Lumo::UI::Text>();
        const Lumo::Rect textRect = text->GetRectTransform()->ScreenRect();
        EXPECT_GE(boxRect.x, 0);
        EXPECT_GE(boxRect.y, 0);
        EXPECT_LE(boxRect.XMax(), static_cast<float>(shape.width));
        EXPECT_LE(boxRect.YMax(), static_cast<float>(shape.height));
        EXPECT_LE(text->PreferredHeight(), text->GetRectTransform()->Size().y + 1) << "the words run out of the box";
        EXPECT_GE(textRect.x, boxRect.x);
        EXPECT_LE(textRect.XMax(), boxRect.XMax());
        Shot(std::string("toast-") + shape.name);
    }
}

// The host's own screens with the pad alone, on a first start: the consent and the documents it
// asks to read, then a coin purchase's payment sheet, backed out of with B and then paid with A.
TEST_F(PadPlayTest, APadAloneAcceptsTheTermsAndPaysOnThePaymentSheet) {
    unsetenv(OstrelHost::LocalHostBridge::AcceptTermsVariable);
    unsetenv(OstrelHost::LocalHostBridge::PaymentVariable);
    Unplug();
    Open(540, 960, true);
    Plug();
    auto* screens = Lumo::Object::FindObjectOfType<OstrelHost::HostScreens>();
    ASSERT_TRUE(RunUntilAnswered([&] {
        screens = Lumo::Object::FindObjectOfType<OstrelHost::HostScreens>();
        return screens && screens->Current() == "consent";
    }));

    // The first A shows the focus, on the first button in reading order: nothing is accepted.
    Press(SDL_CONTROLLER_BUTTON_A);
    Frames(1);
    EXPECT_EQ(HostFocus(screens), "Terms of Service");
    EXPECT_EQ(screens->Current(), "consent");
    Shot("consent-focus");
    // A opens the document; the d-pad and the shoulders read on; B goes back to the choice.
    Press(SDL_CONTROLLER_BUTTON_A);
    ASSERT_NE(screens->Document(), nullptr);
    Press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(screens->Document()->FirstLine(), 1);
    Press(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    EXPECT_GT(screens->Document()->FirstLine(), 1);
    Shot("consent-document");
    Press(SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(screens->Document(), nullptr);
    // The consent itself needs an answer: B leaves it standing.
    Press(SDL_CONTROLLER_BUTTON_B);
    Frames(5);
    EXPECT_EQ(screens->Current(), "consent");
    FocusHostButton(screens, "Accept");
    Press(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(RunUntilAnswered([&] {
        return GameServices::Instance() && GameServices::Instance()->Ready() &&
               Scene() == Scenes::KitNavigation::HomeSceneName && screens->Current().empty();
    }));
    Frames(2);

    // Home: the d-pad to the coin shop, A opens it, the focus to the first pack's Buy.
    Lumo::Object* shopButton = Lumo::Object::Find("CoinShop");
    ASSERT_NE(shopButton, nullptr);
    for (int i = 0; i < 10 && shopButton->LocalScale().x == 1; ++i) {
        Press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    }
    Press(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(RunUntil([] { return Open<Popups::BuyCoinsPopup>() != nullptr; }, 2));
    Frames(10);
    const auto buyFocused = [] {
        for (auto* button : Open<Popups::BuyCoinsPopup>()->GetObject()->GetComponentsInChildren<Lumo::UI::Button>()) {
            if (button->GetObject()->Name() == "Buy" && button->GetObject()->LocalScale().x != 1) {
                return true;
            }
        }
        return false;
    };
    for (int i = 0; i < 12 && !buyFocused(); ++i) {
        Press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    }
    ASSERT_TRUE(buyFocused());
    const int coins = PlayerProgress::GetInt(PlayerProgress::CoinsKey);
    Press(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(RunUntilAnswered([&] { return screens->Current() == "payment"; }));
    Frames(2);
    Shot("payment-sheet");

    // B on the sheet cancels the purchase and leaves the shop under it open.
    Press(SDL_CONTROLLER_BUTTON_B);
    ASSERT_TRUE(RunUntilAnswered([&] {
        return screens->Current().empty() && GameServices::Instance()->CanBuy();
    }));
    EXPECT_NE(Open<Popups::BuyCoinsPopup>(), nullptr) << "B reached the shop under the sheet";
    EXPECT_EQ(PlayerProgress::GetInt(PlayerProgress::CoinsKey), coins);

    // A buys again from the shop; on the sheet the focus starts on Cancel, then Buy by the d-pad.
    Press(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(RunUntilAnswered([&] { return screens->Current() == "payment"; }));
    Frames(2);
    EXPECT_EQ(HostFocus(screens), "Cancel");
    FocusHostButton(screens, "Buy");
    Press(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(RunUntilAnswered([&] { return PlayerProgress::GetInt(PlayerProgress::CoinsKey) > coins; }));
    EXPECT_TRUE(screens->Current().empty());
    EXPECT_NE(Open<Popups::BuyCoinsPopup>(), nullptr);
}
