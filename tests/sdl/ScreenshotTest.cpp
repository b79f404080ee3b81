#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "DemoScene.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/SpriteRenderer.h"
#include "engine/backends/sdl/SdlBackend.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

using namespace Lumo;

namespace {

struct Rgb {
    int r, g, b;
};

class ScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        // CTest sets these too; a run by hand should not need a display either.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        dir = std::filesystem::temp_directory_path() / ("lumo-shot-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Runs `frames` frames of a scene built by `build` and returns the screenshot's path.
    template <class Build>
    std::string Shoot(Build build, int frames = 3) {
        SdlOptions options;
        options.vsync = false;
        options.audio = false;
        auto backend = std::make_unique<SdlBackend>(options);
        SdlBackend* sdl = backend.get();
        Engine engine(std::move(backend));
        build();
        const std::string path = (dir / "shot.png").string();
        for (int i = 0; i < frames; ++i) {
            if (i == frames - 1)
                sdl->RequestScreenshot(path);
            engine.Tick(1.0f / 60.0f);
        }
        EXPECT_TRUE(sdl->ScreenshotDone());
        EXPECT_EQ(sdl->ScreenshotError(), "");
        return path;
    }

    static Rgb PixelAt(SDL_Surface* s, int x, int yFromBottom) {
        const int y = s->h - 1 - yFromBottom;
        Uint32 px = 0;
        SDL_LockSurface(s);
        const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
        std::memcpy(&px, row + x * s->format->BytesPerPixel, s->format->BytesPerPixel);
        SDL_UnlockSurface(s);
        Uint8 r, g, b;
        SDL_GetRGB(px, s->format, &r, &g, &b);
        return {r, g, b};
    }

    std::filesystem::path dir;
};

// The picture goes through the durable write: a link planted under its temporary name is not
// followed, and what it points at is left alone.
TEST_F(ScreenshotTest, APlantedLinkBesideThePictureIsNotFollowed) {
    const std::filesystem::path victim = dir / "victim";
    { std::FILE* f = std::fopen(victim.c_str(), "w"); std::fputs("keep", f); std::fclose(f); }
    std::filesystem::create_symlink(victim, dir / "shot.png.tmp");
    const std::string path = Shoot([] {
        Object* cam = Object::Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->AddComponent<Camera>()->backgroundColor = Color{0, 0, 1, 1};
    });
    SDL_Surface* shot = IMG_Load(path.c_str());
    ASSERT_NE(shot, nullptr) << IMG_GetError();
    SDL_FreeSurface(shot);
    EXPECT_EQ(std::filesystem::file_size(victim), 4u);
}

TEST_F(ScreenshotTest, SpritesAndControlsLandWhereTheCameraAndLayoutPutThem) {
    const std::string path = Shoot([] {
        Object* cam = Object::Create("Main Camera");
        cam->SetTag("MainCamera");
        Camera* camera = cam->AddComponent<Camera>();
        camera->orthographicSize = 4.8f;  // 100 pixels per unit on a 960-pixel-high screen
        camera->backgroundColor = Color{0, 0, 0, 1};
        // A plain red square one unit wide at world (-1, 0), and a green one drawn over a blue one.
        Object* red = Object::Create("Red");
        red->SetLocalPosition({-1, 0, 0});
        auto* s = red->AddComponent<SpriteRenderer>();
        s->color = Color{1, 0, 0, 1};
        for (const auto& [order, color] :
             {std::pair{5, Color{0, 1, 0, 1}}, std::pair{1, Color{0, 0, 1, 1}}}) {
            Object* o = Object::Create("Square");
            o->SetLocalPosition({1, 0, 0});
            auto* r = o->AddComponent<SpriteRenderer>();
            r->color = color;
            r->sortingOrder = order;
        }
        // A white interface panel at the bottom left, above every sprite.
        UI::Canvas* canvas = UI::Controls::CreateCanvas("Canvas", 0);
        UI::Image* panel = UI::Controls::CreateImage("Panel", canvas->GetObject(), {}, Color::White());
        UI::RectTransform* rt = panel->GetRectTransform();
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->pivot = {0, 0};
        rt->sizeDelta = {100, 50};
    });
    SDL_Surface* shot = IMG_Load(path.c_str());
    ASSERT_NE(shot, nullptr) << IMG_GetError();
    EXPECT_EQ(shot->w, 540);
    EXPECT_EQ(shot->h, 960);
    const auto expect = [&](int x, int y, Rgb want) {
        const Rgb got = PixelAt(shot, x, y);
        EXPECT_NEAR(got.r, want.r, 8) << x << "," << y;
        EXPECT_NEAR(got.g, want.g, 8) << x << "," << y;
        EXPECT_NEAR(got.b, want.b, 8) << x << "," << y;
    };
    expect(170, 480, {255, 0, 0});    // red square centre: 270 - 100
    expect(370, 480, {0, 255, 0});    // higher sorting order on top
    expect(270, 480, {0, 0, 0});      // between the squares: background
    expect(50, 25, {255, 255, 255});  // the panel, bottom-left origin
    expect(50, 80, {0, 0, 0});
    SDL_FreeSurface(shot);
}

TEST_F(ScreenshotTest, DemoSceneShowsItsBoardAndHud) {
    const std::string path = Shoot([] { Fondant::App::BuildDemoScene({}); }, 5);
    SDL_Surface* shot = IMG_Load(path.c_str());
    ASSERT_NE(shot, nullptr) << IMG_GetError();
    // Not blank: many distinct colours, and the candies' colours among them.
    int saturated = 0, bright = 0;
    for (int y = 0; y < shot->h; y += 4) {
        for (int x = 0; x < shot->w; x += 4) {
            const Rgb p = PixelAt(shot, x, y);
            const int hi = std::max({p.r, p.g, p.b}), lo = std::min({p.r, p.g, p.b});
            saturated += hi - lo > 120;
            bright += hi > 230 && lo > 200;
        }
    }
    EXPECT_GT(saturated, 1000);
    EXPECT_GT(bright, 200);  // the HUD panel and the code field are light
    // The code field is a white box near the bottom.
    const Rgb field = PixelAt(shot, 100, 75);
    EXPECT_GT(field.r + field.g + field.b, 700);
    SDL_FreeSurface(shot);
}

TEST_F(ScreenshotTest, TextIsDrawnInsideItsRectangle) {
    const std::string path = Shoot([] {
        UI::Canvas* canvas = UI::Controls::CreateCanvas("Canvas", 0);
        UI::Text* text = UI::Controls::CreateText("Text", canvas->GetObject(), "HELLO WORLD", 48);
        text->color = Color::White();
        text->alignment = UI::TextAnchor::MiddleCenter;
        text->GetRectTransform()->sizeDelta = {400, 100};  // centred: x 70..470, y 430..530
    });
    SDL_Surface* shot = IMG_Load(path.c_str());
    ASSERT_NE(shot, nullptr);
    int inside = 0, outside = 0;
    for (int y = 0; y < shot->h; y += 2) {
        for (int x = 0; x < shot->w; x += 2) {
            const Rgb p = PixelAt(shot, x, y);
            if (p.r > 128 && p.g > 128 && p.b > 128) {
                (x >= 70 && x < 470 && y >= 430 && y < 530 ? inside : outside) += 1;
            }
        }
    }
    EXPECT_GT(inside, 100);
    EXPECT_EQ(outside, 0);
    SDL_FreeSurface(shot);
}

}  // namespace
