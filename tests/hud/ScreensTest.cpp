// Every kit screen, rendered by the real window backend on SDL's offscreen driver at each
// screen shape the game supports: every control inside the safe area, no two controls of the
// top layer overlapping. The pictures are saved in the build tree for a person to look at.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "board/BoardFixture.h"
#include "common/GameBoard.h"
#include "common/LivesSystem.h"
#include "common/PuzzleMatchManager.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Paths.h"
#include "engine/Prefab.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "engine/Translation.h"
#include "engine/backends/sdl/SdlBackend.h"
#include "host/DocumentView.h"
#include "host/HostScreens.h"
#include "host/LocalHostBridge.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasWalk.h"
#include "engine/ui/FontMetrics.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "popups/BuyBoostersPopup.h"
#include "popups/BuyCoinsPopup.h"
#include "popups/BuyLivesPopup.h"
#include "popups/ExitLevelPopup.h"
#include "popups/GiftCodePopup.h"
#include "popups/LosePopup.h"
#include "popups/NoMovesOrTimePopup.h"
#include "popups/Popup.h"
#include "popups/SettingsPopup.h"
#include "popups/WinPopup.h"
#include "scenes/GameScene.h"
#include "scenes/KitNavigation.h"
#include "scenes/KitScenes.h"
#include "scenes/KitSettings.h"
#include "scenes/SpriteNames.h"
#include "services/GameToast.h"
#include "services/PlayerProgress.h"
#include "ui/GameHudLayout.h"
#include "ui/GameUi.h"

using namespace Fondant::Game;
using Lumo::Rect;

#ifndef FONDANT_SHOTS_DIR
#define FONDANT_SHOTS_DIR "."
#endif

namespace {

struct Shape {
    const char* name;
    int width, height;  // points
    float left = 0, top = 0, right = 0, bottom = 0;
    float pixelScale = 0;  // pixels per point where the offscreen driver has none
};

const Shape Shapes[] = {
    {"portrait-540x960", 540, 960},      {"phone-1080x2400-notch", 1080, 2400, 0, 96, 0, 64},
    {"tablet-1200x1600", 1200, 1600},    {"landscape-960x540", 960, 540},
    {"landscape-1280x1024", 1280, 1024}, {"laptop-1280x800", 1280, 800},
};

// The main colour of each button face, as tools/make_sprites.py paints it (the gradient's
// lower end, where most of the face is).
const std::map<std::string, Lumo::Color>& ButtonFaces() {
    static const std::map<std::string, Lumo::Color> faces = {
        {"ButtonGreen", {0x3e / 255.0f, 0xa5 / 255.0f, 0x2a / 255.0f, 1}},
        {"ButtonBlue", {0x2f / 255.0f, 0x7f / 255.0f, 0xe0 / 255.0f, 1}},
        {"ButtonRed", {0xe0 / 255.0f, 0x33 / 255.0f, 0x40 / 255.0f, 1}},
        {"ButtonYellow", {0xf2 / 255.0f, 0xb8 / 255.0f, 0x1c / 255.0f, 1}}};
    return faces;
}

// The contrast ratio of two colours by their relative luminance (1 to 21).
float Contrast(Lumo::Color a, Lumo::Color b) {
    const auto luminance = [](Lumo::Color c) {
        const auto linear = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
        return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
    };
    const float la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

bool Overlap(const Rect& a, const Rect& b) {
    const float w = std::min(a.XMax(), b.XMax()) - std::max(a.x, b.x);
    const float h = std::min(a.YMax(), b.YMax()) - std::max(a.y, b.y);
    return w > 0.5f && h > 0.5f;
}

bool Covers(const Rect& a, const Rect& b) {
    return a.x <= b.x + 1 && a.y <= b.y + 1 && a.XMax() >= b.XMax() - 1 && a.YMax() >= b.YMax() - 1;
}

// The controls a player can reach: on the topmost open popup when there is one, else on the
// screen itself.
std::vector<Lumo::UI::Selectable*> Reachable() {
    Lumo::Object* top = nullptr;
    for (auto* popup : Lumo::Object::FindObjectsOfType<Popups::Popup>()) {
        if (!popup->IsClosing() && popup->GetObject()->ActiveInHierarchy()) {
            top = popup->GetObject();  // creation order: the last is on top
        }
    }
    std::vector<Lumo::UI::Selectable*> controls;
    const auto all = top ? top->GetComponentsInChildren<Lumo::UI::Selectable>()
                         : Lumo::Object::FindObjectsOfType<Lumo::UI::Selectable>();
    const Rect screen{0, 0, static_cast<float>(Lumo::Screen::Width()),
                      static_cast<float>(Lumo::Screen::Height())};
    for (auto* control : all) {
        auto* rect = control->GetComponent<Lumo::UI::RectTransform>();
        // A popup that closes on a tap anywhere covers the whole screen on purpose.
        // A switched-off control takes no press (a map node half out of view).
        if (control->GetObject()->ActiveInHierarchy() && control->Enabled() && rect &&
            !Covers(rect->ScreenRect(), screen)) {
            controls.push_back(control);
        }
    }
    return controls;
}

Lumo::Object* TopPopup() {
    Lumo::Object* top = nullptr;
    for (auto* popup : Lumo::Object::FindObjectsOfType<Popups::Popup>()) {
        if (!popup->IsClosing() && popup->GetObject()->ActiveInHierarchy()) {
            top = popup->GetObject();
        }
    }
    return top;
}

// The panel a popup's controls stand on: its "Panel", or the gift popup's "bg".
Lumo::Object* PanelOf(Lumo::Object* popup) {
    std::vector<Lumo::Object*> level{popup};
    while (!level.empty()) {
        std::vector<Lumo::Object*> next;
        for (Lumo::Object* object : level) {
            for (Lumo::Object* child : object->Children()) {
                if (child->Name() == "Panel" || child->Name() == "bg") {
                    return child;
                }
                next.push_back(child);
            }
        }
        level = std::move(next);
    }
    return nullptr;
}

Rect ScreenRectOf(const Lumo::Object* object) {
    return object->GetComponent<Lumo::UI::RectTransform>()->ScreenRect();
}

// The colour of a picture's top right pixel; -1s when the file cannot be read.
std::array<int, 3> FarCorner(const std::string& file) {
    std::array<int, 3> rgb{-1, -1, -1};
    SDL_Surface* shot = IMG_Load(file.c_str());
    SDL_Surface* rgba = shot ? SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    if (rgba) {
        const auto* pixel = static_cast<const uint8_t*>(rgba->pixels) + (rgba->w - 1) * 4;
        rgb = {pixel[0], pixel[1], pixel[2]};
    }
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(shot);
    return rgb;
}

class ScreensTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
    void SetUp() override {
        dataDir = std::filesystem::temp_directory_path() / ("fondant-screens-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        std::filesystem::create_directories(FONDANT_SHOTS_DIR);
    }
    void TearDown() override { std::filesystem::remove_all(dataDir); }

    // Opens the game at one shape and runs `visit` on it.
    void AtShape(const Shape& shape, const std::function<void()>& visit) {
        Lumo::SdlOptions options;
        options.width = shape.width;
        options.height = shape.height;
        options.safeLeft = shape.left;
        options.safeTop = shape.top;
        options.safeRight = shape.right;
        options.safeBottom = shape.bottom;
        options.vsync = false;
        options.audio = false;
        options.pixelScale = shape.pixelScale;
        options.recordTextDraws = true;
        auto backend = std::make_unique<Lumo::SdlBackend>(options);
        sdl = backend.get();
        engine = std::make_unique<Lumo::Engine>(std::move(backend));
        Lumo::Paths::SetPersistentDataPath(dataDir);
        Lumo::Settings::SetInt(Scenes::KitSettings::TextSizeKey, textSize);
        Scenes::RegisterKitScenes(0);
        this->shape = &shape;
        Lumo::Translation::Use(language);
        visit();
        Lumo::Translation::Use(Lumo::Language::English);
        engine.reset();
        sdl = nullptr;
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine->Tick(1.0f / 60.0f);
        }
    }
    // Game time in a few long frames: drawing each one is what costs.
    void Advance(float seconds) {
        for (float t = 0; t < seconds; t += 0.1f) {
            engine->Tick(0.1f);
        }
    }

    // Draws the screen, saves it, and checks what the player can reach on it.
    void Check(const std::string& screen, bool hasControls = true, bool save = true) {
        SCOPED_TRACE(std::string(shape->name) + " / " + screen);
        const std::string lang =
            language == Lumo::Language::English ? "" : std::string(Lumo::Translation::Code(language)) + "-";
        const std::string file =
            std::string(FONDANT_SHOTS_DIR) + "/" + lang + shape->name + "-" + screen + ".png";
        Frames(1);
        if (save) {
            sdl->RequestScreenshot(file);
            Frames(1);
            EXPECT_TRUE(sdl->ScreenshotDone() && sdl->ScreenshotError().empty()) << sdl->ScreenshotError();
        }
        const Rect safe = Lumo::Screen::SafeArea();
        const std::vector<Lumo::UI::Selectable*> controls = Reachable();
        EXPECT_EQ(!controls.empty(), hasControls);
        std::vector<Rect> rects;
        for (auto* control : controls) {
            const Rect r = control->GetComponent<Lumo::UI::RectTransform>()->ScreenRect();
            const std::string name = control->GetObject()->Name();
            EXPECT_GE(r.x, safe.x - 1) << name;
            EXPECT_GE(r.y, safe.y - 1) << name;
            EXPECT_LE(r.XMax(), safe.XMax() + 1) << name;
            EXPECT_LE(r.YMax(), safe.YMax() + 1) << name;
            EXPECT_GT(r.width, 8) << name << " is too small to hit";
            if (Lumo::Object* popup = TopPopup()) {
                if (Lumo::Object* panel = PanelOf(popup)) {
                    EXPECT_TRUE(Covers(ScreenRectOf(panel), r)) << name << " stands outside its panel";
                }
            }
            for (size_t k = 0; k < rects.size(); ++k) {
                EXPECT_FALSE(Overlap(r, rects[k]))
                    << name << " overlaps " << controls[k]->GetObject()->Name();
            }
            rects.push_back(r);
        }
        CheckTexts();
    }

    // Every text on screen: drawn at 14 points at least, every line of it shown, no word
    // broken and no line running out of its box.
    void CheckTexts() {
        std::vector<Lumo::UI::GraphicEntry> graphics;
        Lumo::UI::CollectGraphics(graphics);
        const Rect screen{0, 0, static_cast<float>(Lumo::Screen::Width()),
                          static_cast<float>(Lumo::Screen::Height())};
        const float smallest = Scenes::KitSettings::SmallestTextPoints * Lumo::Screen::PixelDensity();
        for (size_t index = 0; index < graphics.size(); ++index) {
            const Lumo::UI::GraphicEntry& e = graphics[index];
            const auto* text = dynamic_cast<const Lumo::UI::Text*>(e.graphic);
            if (!text || text->text.empty() || e.alpha * text->color.a <= 0.004f || !Overlap(e.screenRect, screen)) {
                continue;
            }
            const std::string what = text->GetObject()->Name() + " \"" + text->text + "\"";
            const float size = text->DrawnSize();
            EXPECT_GE(size * std::abs(e.frame.scale.y), smallest - 0.51f) << what << " is too small to read";
            const Rect& box = e.frame.rect;
            const auto shown = text->Layout();
            EXPECT_EQ(shown.size(), text->WrapLines(box.width).size()) << what << " loses lines";
            for (const auto& line : shown) {
                EXPECT_LE(line.width, box.width + 1) << what << " runs out of its box";
            }
            // A button's label stands out from its face: white vanished on the light yellow.
            if (const Lumo::Object* owner = text->GetObject()->Parent()) {
                if (const auto* face = owner->GetComponent<Lumo::UI::Image>(); face && ButtonFaces().count(face->sprite)) {
                    EXPECT_GE(Contrast(text->color, ButtonFaces().at(face->sprite)), 3.0f)
                        << what << " hardly reads on " << face->sprite;
                }
            }
            // A button's label reads as one line: "Next / level" over two reads as two words.
            if (const Lumo::Object* owner = text->GetObject()->Parent();
                owner && owner->GetComponent<Lumo::UI::Button>() && text->text.find('\n') == std::string::npos) {
                EXPECT_LE(shown.size(), 1u) << what << " breaks onto two lines on its button";
            }
            // The lines stand on what is behind them: the nearest picture among the text's parents.
            const Lumo::UI::Image* ground = nullptr;
            for (const Lumo::Object* o = text->GetObject()->Parent(); o && !ground; o = o->Parent()) {
                ground = o->GetComponent<Lumo::UI::Image>();
                if (ground && Covers(ground->GetRectTransform()->ScreenRect(), screen)) {
                    ground = nullptr;  // a backdrop over the whole screen holds anything
                }
            }
            if (ground) {
                const Rect under = ground->GetRectTransform()->ScreenRect();
                const float lineHeight = Lumo::UI::FontMetrics::LineHeight(size) * text->lineSpacing;
                for (const auto& line : shown) {
                    const Lumo::Vec2 a = e.frame.ToScreen({box.x + line.x, box.y + line.y});
                    const Lumo::Vec2 b = e.frame.ToScreen({box.x + line.x + line.width, box.y + line.y + lineHeight});
                    EXPECT_TRUE(Covers(under, Rect{a.x, a.y, b.x - a.x, b.y - a.y}))
                        << what << " stands out of " << ground->GetObject()->Name();
                }
            }
            CheckInsidePanel(graphics, index, shown, size);
            if (text->horizontalOverflow == Lumo::UI::HorizontalWrapMode::Wrap) {
                for (size_t start = 0; start < text->text.size();) {
                    const size_t end = std::min(text->text.find_first_of(" \n", start), text->text.size());
                    const std::string word = text->text.substr(start, end - start);
                    EXPECT_LE(Lumo::UI::FontMetrics::Width(word, size), box.width + 1)
                        << what << " breaks \"" << word << "\"";
                    start = end + 1;
                }
            }
        }
    }

    // A text drawn on a panel keeps off its border: the glyphs of every line stand inside the
    // panel's inner, rounded face, not on the dark rim or its rounded corners. The panel is the
    // picture drawn last under the line's middle, when that picture is the panel sprite.
    void CheckInsidePanel(const std::vector<Lumo::UI::GraphicEntry>& graphics, size_t index,
                          const std::vector<Lumo::UI::Text::Line>& shown, float size) {
        const Lumo::UI::GraphicEntry& e = graphics[index];
        const auto* text = static_cast<const Lumo::UI::Text*>(e.graphic);
        const Rect& box = e.frame.rect;
        const float ascent = Lumo::UI::FontMetrics::Ascent(size);
        const float descent = Lumo::UI::FontMetrics::Descent(size);
        const float gap = Lumo::UI::FontMetrics::LineHeight(size) * text->lineSpacing - ascent - descent;
        for (const auto& line : shown) {
            if (line.width <= 0) {
                continue;
            }
            // The glyphs' box: the line without the gap above and below it.
            const Lumo::Vec2 a = e.frame.ToScreen({box.x + line.x, box.y + line.y + gap / 2});
            const Lumo::Vec2 b = e.frame.ToScreen({box.x + line.x + line.width, box.y + line.y + gap / 2 + ascent + descent});
            const Rect ink{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
            const Lumo::Vec2 middle = ink.Center();
            const Lumo::UI::Image* under = nullptr;
            for (size_t k = index; k-- > 0;) {
                const auto* image = dynamic_cast<const Lumo::UI::Image*>(graphics[k].graphic);
                const Rect& r = graphics[k].screenRect;
                if (image && graphics[k].alpha * image->color.a > 0.5f && middle.x >= r.x && middle.x <= r.XMax() &&
                    middle.y >= r.y && middle.y <= r.YMax()) {
                    under = image;
                    break;
                }
            }
            if (!under || under->sprite != Scenes::SpriteNames::Panel) {
                continue;
            }
            // The panel sprite's face, as drawn in it: inset by its rim (12 of 400 x 300) with
            // corners of radius 30, stretched with the picture.
            const Rect panel = under->GetRectTransform()->ScreenRect();
            const float rimX = panel.width * 12 / 400, rimY = panel.height * 12 / 300;
            const float rx = panel.width * 30 / 400, ry = panel.height * 30 / 300;
            const Rect face{panel.x + rimX, panel.y + rimY, panel.width - 2 * rimX, panel.height - 2 * rimY};
            const auto onFace = [&](float x, float y) {
                if (x < face.x || x > face.XMax() || y < face.y || y > face.YMax()) {
                    return false;
                }
                // In a corner the face is a quarter ellipse.
                const float cx = std::clamp(x, face.x + rx, face.XMax() - rx);
                const float cy = std::clamp(y, face.y + ry, face.YMax() - ry);
                const float dx = (x - cx) / rx, dy = (y - cy) / ry;
                return dx * dx + dy * dy <= 1;
            };
            const bool inside = onFace(ink.x, ink.y) && onFace(ink.XMax(), ink.y) && onFace(ink.x, ink.YMax()) &&
                                onFace(ink.XMax(), ink.YMax());
            EXPECT_TRUE(inside) << text->GetObject()->Name() << " \"" << line.text
                                << "\" touches the border of " << under->GetObject()->Name();
        }
    }

    // Walks the keyboard focus over every button of the topmost popup: the focused one, drawn
    // larger, stays on its panel too.
    void CheckFocusWalk(const std::string& screen) {
        Lumo::Object* popup = TopPopup();
        ASSERT_NE(popup, nullptr) << screen;
        const size_t buttons = popup->GetComponentsInChildren<Lumo::UI::Button>().size();
        for (size_t i = 0; i < buttons; ++i) {
            Lumo::Input::QueueKey(Lumo::Key::Tab);
            Frames(1);
            Check(screen + "-focus" + std::to_string(i + 1), true, i == 0);
        }
    }

    // Every popup dims the screen behind it.
    void CheckDims(const std::string& screen) {
        SCOPED_TRACE(std::string(shape->name) + " / " + screen);
        Lumo::Object* popup = TopPopup();
        ASSERT_NE(popup, nullptr);
        bool dimmed = false;
        const Rect whole{0, 0, static_cast<float>(Lumo::Screen::Width()), static_cast<float>(Lumo::Screen::Height())};
        const auto dims = [&](const Lumo::Object* o) {
            const auto* image = o ? o->GetComponent<Lumo::UI::Image>() : nullptr;
            const auto* rect = o ? o->GetComponent<Lumo::UI::RectTransform>() : nullptr;
            return image && rect && image->color.a >= 0.3f && Covers(rect->ScreenRect(), whole);
        };
        // The popup's own backdrop, or one its layout put beside it (the pause menu's).
        for (Lumo::Object* o = popup; o && !o->GetComponent<Lumo::UI::Canvas>(); o = o->Parent()) {
            dimmed = dimmed || dims(o) || dims(o->FindChild("Backdrop"));
        }
        EXPECT_TRUE(dimmed) << screen << " does not dim what is behind it";
    }

    // Header text a player can read: 14 pixels at least, no goal's count running past its box
    // into the tick beside it, and no star of the score bar on a goal's picture.
    void CheckHeaderText() {
        SCOPED_TRACE(std::string(shape->name) + " / header");
        auto* hud = Lumo::Object::FindObjectOfType<UI::GameUi>();
        ASSERT_NE(hud, nullptr);
        for (auto* text : hud->GetObject()->GetComponentsInChildren<Lumo::UI::Text>()) {
            if (text->text.empty()) {
                continue;
            }
            const auto* rect = text->GetRectTransform();
            const float pixels = static_cast<float>(text->fontSize) * rect->Frame().scale.y;
            EXPECT_GE(pixels, 14) << text->GetObject()->Name() << " \"" << text->text << "\"";
        }
        for (const auto& entry : hud->goalEntries) {
            EXPECT_LE(entry.label->PreferredWidth(), entry.label->GetRectTransform()->Size().x + 1)
                << entry.label->text << " runs under the tick";
            // The score bar's stars end short of the goals' pictures.
            for (const auto* star : hud->starImages) {
                EXPECT_FALSE(Overlap(ScreenRectOf(star->GetObject()), ScreenRectOf(entry.picture->GetObject())))
                    << star->GetObject()->Name() << " stands on the picture of " << entry.label->text;
            }
        }
    }

    // A toast over a screen full of controls covers none of them.
    void CheckToast(const std::string& screen) {
        GameToast::Show("Payment canceled");
        Frames(2);
        Check(screen);
        Lumo::Object* root = Lumo::Object::Find("Game Notifications");
        ASSERT_NE(root, nullptr);
        const Rect box = ScreenRectOf(root->FindChild("Message"));
        for (auto* control : Reachable()) {
            EXPECT_FALSE(Overlap(box, ScreenRectOf(control->GetObject())))
                << "the toast covers " << control->GetObject()->Name();
        }
        Lumo::Object::Destroy(root);
        Frames(1);
    }

    Lumo::Object* Canvas(const char* name) { return Lumo::Object::Find(name); }
    void Popup(const char* canvas, const std::string& name, const std::string& screen) {
        Lumo::Object* popup = Scenes::KitNavigation::OpenPopup(nullptr, Canvas(canvas), name);
        ASSERT_NE(popup, nullptr) << name;
        Check(screen);
        CheckDims(screen);
        if (name == Popups::BuyCoinsPopup::Name) {
            CheckToast(screen + "-toast");
        }
        popup->GetComponent<Popups::Popup>()->Close();
        Frames(1);
    }

    // Every screen and popup of the kit, each checked; the map's unlock strip too, on request.
    void VisitEveryScreen(bool withUnlock = true) {
        ASSERT_TRUE(Lumo::SceneManager::LoadSceneNow(Scenes::KitNavigation::HomeSceneName));
        Frames(2);
        // A life short, so the counters show the countdown to the next one ("Next life 19:59").
        Common::PuzzleMatchManager::instance->livesSystem->RefillLives();
        Common::PuzzleMatchManager::instance->livesSystem->RemoveLife();
        Frames(2);
        Check("home");
        Popup("HomeCanvas", Popups::SettingsPopup::Name, "settings");
        Popup("HomeCanvas", Popups::BuyLivesPopup::Name, "lives");
        Popup("HomeCanvas", Popups::BuyCoinsPopup::Name, "shop");
        Lumo::Object* gift =
            Lumo::Prefabs::Instantiate(Popups::GiftCodePopup::Name, Canvas("HomeCanvas"));
        Check("gift-code");
        CheckDims("gift-code");
        gift->GetComponent<Popups::Popup>()->Close();

        ASSERT_TRUE(Lumo::SceneManager::LoadSceneNow(Scenes::KitNavigation::LevelMapSceneName));
        Frames(2);
        Check("level-map");

        // The unlock after a win, as a strip of frames: on the level won, on the way, opened.
        if (withUnlock) {
            PlayerProgress::SetInt("next_level", 2);
            Common::PuzzleMatchManager::instance->lastSelectedLevel = 1;
            Common::PuzzleMatchManager::instance->unlockedNextLevel = true;
            ASSERT_TRUE(Lumo::SceneManager::LoadSceneNow(Scenes::KitNavigation::LevelMapSceneName));
            for (const int step : {1, 2, 3, 4}) {
                Advance(step == 1 ? 0.1f : 0.4f);
                Check("map-unlock-" + std::to_string(step), true, true);
            }
            Advance(1);
            Check("map-unlocked");
            PlayerProgress::SetInt("next_level", 1);
        }

        // Level 11 brings chocolate: its start popup has a row of news under the goal, and its
        // header counts moves (level 26's below counts time).
        Common::PuzzleMatchManager::instance->lastSelectedLevel = 11;
        ASSERT_TRUE(Lumo::SceneManager::LoadSceneNow(Scenes::KitNavigation::GameSceneName));
        Frames(2);
        Check("level-goals-new", false);

        // Level 26 has four goals and a clock.
        Common::PuzzleMatchManager::instance->lastSelectedLevel = 26;
        ASSERT_TRUE(Lumo::SceneManager::LoadSceneNow(Scenes::KitNavigation::GameSceneName));
        Frames(2);
        auto* scene = Lumo::Object::FindObjectOfType<Scenes::GameScene>();
        ASSERT_NE(scene, nullptr);
        Check("level-goals", false);  // a tap anywhere starts
        scene->TopmostPopup()->Close();
        Frames(2);
        Check("level-hud");
        CheckHeaderText();
        scene->OnPauseButton();
        Frames(1);
        Check("pause-menu");
        CheckDims("pause-menu");
        CheckFocusWalk("pause-menu");
        scene->OnPauseButton();
        for (const char* name : {Popups::ExitLevelPopup::Name, Popups::BuyBoostersPopup::Name}) {
            scene->OpenPopup(name, {}, true);
            Check(std::string(name).substr(7));
            CheckDims(std::string(name).substr(7));
            CheckFocusWalk(std::string(name).substr(7));
            scene->TopmostPopup()->Close();
            Frames(1);
        }
        scene->EndGame();
        for (const char* name :
             {Popups::WinPopup::Name, Popups::LosePopup::Name, Popups::NoMovesOrTimePopup::Name}) {
            scene->OpenPopup(name, {}, true);
            Check(std::string(name).substr(7));
            CheckDims(std::string(name).substr(7));
            scene->TopmostPopup()->Close();
            Frames(1);
        }
    }

    // The consent screen after a Decline and both its documents, in the current language.
    void VisitConsent() {
        using OstrelHost::HostScreens;
        HostScreens* screens = HostScreens::Create(std::make_shared<OstrelHost::ScreenQueue>());
        screens->Show("consent", _("Terms of Service"), OstrelHost::LocalHostBridge::ConsentBody("2026-01", true),
                      {{_("Terms of Service"), {}, false, false, HostScreens::TermsDocument},
                       {_("Privacy Policy"), {}, false, false, HostScreens::PrivacyDocument},
                       {_("Decline"), [] {}},
                       {_("Accept"), [] {}, true}});
        Frames(1);
        Check("consent");
        for (const auto& [label, name] :
             {std::pair{_("Terms of Service"), "terms"}, std::pair{_("Privacy Policy"), "privacy"}}) {
            ASSERT_TRUE(screens->Press(label));
            OstrelHost::DocumentView* view = screens->Document();
            ASSERT_NE(view, nullptr);
            Frames(1);
            Check(std::string("consent-") + name);
            EXPECT_GE(view->VisibleLines(), 5) << name;
            view->ScrollTo(view->LastFirstLine());
            Check(std::string("consent-") + name + "-end");
            ASSERT_TRUE(screens->Press(HostScreens::BackLabel));  // its object keeps the English name
            Frames(1);
        }
        Lumo::Object::Destroy(screens->GetObject());
        Frames(1);
    }

    std::filesystem::path dataDir;
    int textSize = 100;
    std::unique_ptr<Lumo::Engine> engine;
    Lumo::SdlBackend* sdl = nullptr;
    const Shape* shape = nullptr;
    // The language of the texts; each shape's pictures are named after it when not English.
    Lumo::Language language = Lumo::Language::English;
};

TEST_F(ScreensTest, EveryKitScreenFitsEveryShape) {
    for (const Shape& s : Shapes) {
        AtShape(s, [&] { VisitEveryScreen(); });
    }
}

// The largest text size where text has the least room: the smallest screen, the lowest one
// and the handheld's; the host's consent screen too.
TEST_F(ScreensTest, EveryKitScreenFitsTextAt150Percent) {
    textSize = 150;
    for (const Shape& s : {Shape{"text150-portrait-540x960", 540, 960}, Shape{"text150-landscape-960x540", 960, 540},
                           Shape{"text150-laptop-1280x800", 1280, 800}}) {
        AtShape(s, [&] {
            VisitEveryScreen();
            VisitConsent();
        });
    }
}

// A window with two pixels per point, as a high-DPI display has: every screen keeps its rules
// at twice the pixels, and each line of text is rasterised at its doubled size, not stretched.
TEST_F(ScreensTest, AHighDpiWindowDrawsAtItsFullPixelSize) {
    std::array<int, 3> corner{};
    const auto homeTexts = [&](const Shape& s) {
        std::map<std::string, float> tallest;
        AtShape(s, [&] {
            ASSERT_TRUE(Lumo::SceneManager::LoadSceneNow(Scenes::KitNavigation::HomeSceneName));
            Frames(2);
            Check("home");
            EXPECT_EQ(Lumo::Screen::Width(), static_cast<int>(s.width * std::max(1.0f, s.pixelScale)));
            corner = FarCorner(std::string(FONDANT_SHOTS_DIR) + "/" + s.name + "-home.png");
            for (const auto& line : sdl->TextDraws()) {
                EXPECT_EQ(line.drawnHeight, static_cast<float>(line.rasterHeight)) << line.text << " is stretched";
                tallest[line.text] = std::max(tallest[line.text], line.drawnHeight);
            }
            if (s.pixelScale > 1) {
                VisitEveryScreen();
            }
        });
        return tallest;
    };
    const auto plain = homeTexts({"hidpi-1x-540x960", 540, 960});
    const std::array<int, 3> plainCorner = corner;
    const auto dense = homeTexts({"hidpi-2x-540x960", 540, 960, 0, 0, 0, 0, 2});
    // The whole picture is drawn, to its far corner, not only the part a window of its size in
    // points would have: the top right shows the same background in both.
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(corner[c], plainCorner[c], 24) << "the far corner is not drawn";
    }
    // A ticking countdown reads differently in the two windows; every other text is in both.
    size_t compared = 0;
    for (const auto& [text, height] : plain) {
        if (dense.count(text)) {
            EXPECT_NEAR(dense.at(text) / height, 2.0f, 0.15f) << text;
            ++compared;
        }
    }
    EXPECT_GE(compared, 6u);
}

// The host's consent screen, after a Decline (its longest text), and each document it asks the
// player to accept, at the top and at the end: the text fits its box, every control is inside.
TEST_F(ScreensTest, TheConsentScreenAndItsDocumentsFitEveryShape) {
    for (const Shape& s : Shapes) {
        AtShape(s, [&] { VisitConsent(); });
    }
}

// German is the longest of the languages shipped: its texts measure 22 % wider than the English
// ones in the built-in font, Spanish's 15 %. Every screen in German at every shape, and in
// Spanish, whose longest texts are others, at the narrowest portrait and landscape shapes.
TEST_F(ScreensTest, EveryKitScreenFitsEveryShapeInGermanAndSpanish) {
    for (const Shape& s : Shapes) {
        language = Lumo::Language::German;
        AtShape(s, [&] {
            VisitEveryScreen(false);
            VisitConsent();
        });
    }
    for (const Shape* s : {&Shapes[0], &Shapes[3]}) {
        language = Lumo::Language::Spanish;
        AtShape(*s, [&] {
            VisitEveryScreen(false);
            VisitConsent();
        });
    }
}

TEST_F(ScreensTest, FullScreenAndBackKeepsTheHomeScreenInside) {
    AtShape(Shapes[0], [&] {
        ASSERT_TRUE(Lumo::SceneManager::LoadSceneNow(Scenes::KitNavigation::HomeSceneName));
        Frames(2);
        sdl->ToggleFullscreen();
        Frames(2);
        Check("home-fullscreen");
        sdl->ToggleFullscreen();
        Frames(2);
        EXPECT_EQ(Lumo::Screen::Width(), Shapes[0].width);
        EXPECT_EQ(Lumo::Screen::Height(), Shapes[0].height);
        Check("home-windowed-again");
    });
}

}  // namespace

// The board in the middle of its biggest combination (a colour bomb with a striped candy: rays,
// callout, shake, then every new striped candy's sweep), the win's sequence as a strip of
// frames, and the loss screen with what was missing, at every shape.
TEST_F(ScreensTest, TheBoardMidCombinationTheWinAndTheLossAtEveryShape) {
    const std::vector<std::string> rows = {"G B G O Y B G O Y", "Y O B Y G O B Y G",  "B G Y B O G Y B O",
                                           "O Y G O B Y G O B", "G B O G @ G- O G Y", "Y O B Y G O B Y G",
                                           "B G Y B O G Y B O", "O Y G O B Y G O B",  "G B O G Y B O G Y"};
    for (const Shape& s : Shapes) {
        AtShape(s, [&] {
            ASSERT_TRUE(Lumo::SceneManager::LoadSceneNow(Scenes::KitNavigation::HomeSceneName));
            Frames(2);
            Common::PuzzleMatchManager::instance->lastSelectedLevel = 1;
            ASSERT_TRUE(Lumo::SceneManager::LoadSceneNow(Scenes::KitNavigation::GameSceneName));
            Frames(2);
            auto* scene = Lumo::Object::FindObjectOfType<Scenes::GameScene>();
            ASSERT_NE(scene, nullptr);
            scene->TopmostPopup()->Close();
            Frames(2);
            Common::GameBoard* board = scene->gameBoard;
            // The level's own goals stay, so the header keeps showing them.
            Common::Level level = BoardTesting::LevelFromRows(rows, "BGOY");
            level.id = board->level.id;
            level.goals = std::move(board->level.goals);
            board->ResetLevelData(std::move(level));
            Frames(2);
            ASSERT_TRUE(board->TrySwap(board->GetTile(5, 4), board->GetTile(4, 4)));
            Advance(0.4f);  // the swap, then the bomb's rays
            Check("combo-rays");
            Advance(1.45f);  // the new striped candies go off
            Check("combo-sweeps");
            while (board->inputLocked || board->currentlySwapping) {
                Advance(0.5f);
            }

            scene->EndGame();
            board->gameState.score = board->level.score3 + 120;
            scene->OpenWinPopup();
            auto* win = Lumo::Object::FindObjectOfType<Popups::WinPopup>();
            ASSERT_NE(win, nullptr);
            const float strip[5] = {0.1f, 0.4f, 0.4f, 0.4f, 0.7f};  // seconds to each frame
            for (int frame = 1; frame <= 5; ++frame) {
                Advance(strip[frame - 1]);
                Check("win-" + std::to_string(frame));
            }
            Advance(1);
            EXPECT_TRUE(win->Celebrated());
            EXPECT_EQ(win->StarsShown(), 3);
            win->Close();
            Frames(2);

            board->gameState.score = 100;
            scene->OpenLosePopup();
            Check("loss");
            auto* lose = Lumo::Object::FindObjectOfType<Popups::LosePopup>();
            ASSERT_NE(lose, nullptr);
            EXPECT_FALSE(lose->MissingLines().empty());
        });
    }
}
