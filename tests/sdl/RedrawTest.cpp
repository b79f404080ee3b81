// A still picture is not drawn again; anything that moves is, and a picture redrawn only where
// it changed is the picture drawn whole.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/SpriteRenderer.h"
#include "engine/Tween.h"
#include "engine/backends/sdl/SdlBackend.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

using namespace Lumo;

namespace {

class RedrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        dir = std::filesystem::temp_directory_path() / ("lumo-redraw-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        SdlOptions options;
        options.vsync = false;
        options.audio = false;
        options.pictureInTexture = pictureInTexture;
        auto backend = std::make_unique<SdlBackend>(options);
        sdl = backend.get();
        engine = std::make_unique<Engine>(std::move(backend));
    }
    void TearDown() override {
        engine.reset();
        std::filesystem::remove_all(dir);
    }

    // A board of sprites, one of them turned, under a canvas with a panel and a text.
    struct Scene {
        Object* mover = nullptr;
        Object* popper = nullptr;  // comes and goes between the cells and the candies
        Object* turned = nullptr;
        Object* beam = nullptr;    // far taller than the board's clip, as a striped candy's sweep
        Object* corner = nullptr;  // far from the rest, in a corner of the window
        UI::Text* label = nullptr;
    };
    static Scene Build() {
        Scene scene;
        Object* cam = Object::Create("Main Camera");
        cam->SetTag("MainCamera");
        auto* camera = cam->AddComponent<Camera>();
        camera->orthographicSize = 4.8f;
        camera->clipRect = Rect{20, 230, 500, 500};  // the board's cells, as the HUD clips it
        for (int x = -2; x <= 2; ++x) {
            for (int y = -2; y <= 2; ++y) {
                Object* cell = Object::Create("Cell");
                // Half a pixel off the grid: edges through pixels' centres, where drawing into a
                // texture and into the window decide the tie differently.
                cell->SetLocalPosition({static_cast<float>(x) + 0.005f, static_cast<float>(y) + 0.005f, 0});
                auto* s = cell->AddComponent<SpriteRenderer>();
                s->color = Color{0.2f + 0.1f * static_cast<float>(x + 2), 0.5f, 0.3f, 0.8f};
            }
        }
        scene.mover = Object::Create("Mover");
        auto* s = scene.mover->AddComponent<SpriteRenderer>();
        s->sprite = "BlueCandy";
        s->sortingOrder = 2;
        scene.popper = Object::Create("Popper");
        auto* p = scene.popper->AddComponent<SpriteRenderer>();
        p->sprite = "GreenCandy";
        p->sortingOrder = 1;
        scene.popper->SetActive(false);
        scene.turned = Object::Create("Turned");
        scene.turned->SetLocalPosition({1, 1, 0});
        auto* t = scene.turned->AddComponent<SpriteRenderer>();
        t->sprite = "RedCandy";
        t->sortingOrder = 3;
        scene.beam = Object::Create("Beam");
        auto* b = scene.beam->AddComponent<SpriteRenderer>();
        b->color = Color{1, 0.9f, 0.5f, 0.7f};
        b->size = {0.3f, 12};
        b->sortingOrder = 4;
        scene.corner = Object::Create("Corner");
        auto* c = scene.corner->AddComponent<SpriteRenderer>();
        c->sprite = "YellowCandy";
        c->size = {0.6f, 0.6f};
        c->sortingOrder = 5;
        UI::Canvas* canvas = UI::Controls::CreateCanvas("Canvas", 0);
        UI::Image* panel = UI::Controls::CreateImage("Panel", canvas->GetObject(), {}, Color{1, 1, 1, 0.5f});
        panel->GetRectTransform()->sizeDelta = {300, 120};
        scene.label = UI::Controls::CreateText("Label", canvas->GetObject(), "Moves 20", 40);
        scene.label->GetRectTransform()->sizeDelta = {400, 80};
        return scene;
    }

    // Step `i` of a run that moves, turns and relabels, and shows the popper on every third step.
    // Everything the picture holds follows from `i` alone, so a new window is posed the same without
    // reading anything of the old one, whose objects are gone with it.
    static void Pose(Scene& scene, int i) {
        scene.mover->SetLocalPosition({-2.0f + 0.37f * static_cast<float>(i), 0.2f * static_cast<float>(i % 3), 0});
        scene.turned->SetLocalRotation(13.0f * static_cast<float>(i));
        scene.label->text = "Moves " + std::to_string(20 - i);
        // A sprite more or less changes the length of the frame's list of commands.
        scene.popper->SetActive(i % 3 == 1);
        scene.popper->SetLocalPosition({1.5f - 0.5f * static_cast<float>(i % 4), -1, 0});
        scene.beam->SetLocalPosition({-1.8f + 0.23f * static_cast<float>(i), 0, 0});
        scene.corner->SetLocalPosition({-2.3f + 0.05f * static_cast<float>(i), -4.3f, 0});
    }

    bool DrawsNext() {
        engine->Tick(1.0f / 60.0f);
        return sdl->DrewLastFrame();
    }

    std::string Shot(const std::string& name) {
        const std::string path = (dir / name).string();
        sdl->RequestScreenshot(path);
        engine->Tick(1.0f / 60.0f);
        EXPECT_EQ(sdl->ScreenshotError(), "");
        return path;
    }

    std::filesystem::path dir;
    bool pictureInTexture = false;  // as a real display's window, which keeps no pixels
    SdlBackend* sdl = nullptr;
    std::unique_ptr<Engine> engine;
};

TEST_F(RedrawTest, AStillPictureRestsAndWhateverMovesWakesIt) {
    Scene scene = Build();
    DrawsNext();
    DrawsNext();
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(DrawsNext()) << "nothing moved, frame " << i;
    }
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"a moved sprite",
         [&] {
             scene.mover->SetLocalPosition({0.5f, 0, 0});
         }},
        {"a new text", [&] { scene.label->text = "Moves 19"; }},
        {"an animator trigger", [&] { scene.mover->AddComponent<Animator>()->SetTrigger("Pressed"); }},
        {"a turned sprite", [&] { scene.turned->SetLocalRotation(30); }},
    };
    for (const auto& c : changes) {
        c.change();
        EXPECT_TRUE(DrawsNext()) << c.what;
    }
    // A tween draws every frame while it runs, and the picture rests once it is over.
    Tween::Move(scene.mover, {2, 0, 0}, 0.25f);
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(DrawsNext()) << "tween frame " << i;
    }
    for (int i = 0; i < 20; ++i) {
        DrawsNext();
    }
    EXPECT_FALSE(DrawsNext());
    // A screenshot always draws.
    const int64_t before = sdl->FramesDrawn();
    Shot("still.png");
    EXPECT_EQ(sdl->FramesDrawn(), before + 1);
}

int RowsThatDiffer(const SDL_Surface* a, const SDL_Surface* b) {
    if (a->h != b->h || a->pitch != b->pitch) {
        return a->h;
    }
    int differing = 0;
    for (int y = 0; y < a->h; ++y) {
        const auto* ra = static_cast<const Uint8*>(a->pixels) + y * a->pitch;
        const auto* rb = static_cast<const Uint8*>(b->pixels) + y * b->pitch;
        differing += std::memcmp(ra, rb, static_cast<size_t>(a->pitch)) != 0 ? 1 : 0;
    }
    return differing;
}

TEST_F(RedrawTest, APictureRedrawnWhereItChangedIsThePictureDrawnWhole) {
    // Taken as the popper comes (10), goes (11) and has been gone a while (15), after enough
    // still frames under the board for its steady layer to be kept.
    const int steps[] = {10, 11, 15};
    std::vector<SDL_Surface*> partly;
    Scene scene = Build();
    for (int i = 0; i <= steps[std::size(steps) - 1]; ++i) {
        Pose(scene, i);
        engine->Tick(1.0f / 60.0f);
        if (i > 1) {
            // Only where the moved sprites, the popper and the label stand, the beam only
            // within the board's clip, and the corner apart from the rest: under half of the
            // window (one area around all of them, the beam's full height, is 3/4 and more).
            EXPECT_LT(sdl->RedrawnShare(), 0.5) << "step " << i;
        }
        if (std::find(std::begin(steps), std::end(steps), i) != std::end(steps)) {
            partly.push_back(IMG_Load(Shot("partly-" + std::to_string(i) + ".png").c_str()));
            ASSERT_NE(partly.back(), nullptr);
        }
    }
    // The same pictures, each in a new window drawn in one go.
    for (size_t k = 0; k < partly.size(); ++k) {
        TearDown();
        SetUp();
        Scene fresh = Build();
        Pose(fresh, steps[k]);
        SDL_Surface* whole = IMG_Load(Shot("whole.png").c_str());
        ASSERT_NE(whole, nullptr);
        EXPECT_EQ(RowsThatDiffer(partly[k], whole), 0) << "rows that differ at step " << steps[k];
        SDL_FreeSurface(whole);
    }
    for (SDL_Surface* s : partly) {
        SDL_FreeSurface(s);
    }
}

TEST_F(RedrawTest, ASteadyLayerReadAgainWhereItChangedStaysThePictureDrawnWhole) {
    // Each pose rests while the beam sweeps on over the board: the steady layer takes in the
    // cells and the candies under the beam, and at the next pose it is drawn and read again
    // only where those moved. The beam's path is then drawn over copies of the layer, the part
    // read again and the part kept alike.
    Scene scene = Build();
    const auto beamAt = [](int frame) { return Vec3{-2.4f + 0.11f * static_cast<float>(frame), 0, 0}; };
    int frame = 0;
    for (int pose = 0; pose < 3; ++pose) {
        Pose(scene, pose);
        for (int f = 0; f < 10; ++f, ++frame) {
            scene.beam->SetLocalPosition(beamAt(frame));
            engine->Tick(1.0f / 60.0f);
        }
    }
    SDL_Surface* partly = IMG_Load(Shot("partly.png").c_str());
    ASSERT_NE(partly, nullptr);
    TearDown();
    SetUp();
    Scene fresh = Build();
    Pose(fresh, 2);
    fresh.beam->SetLocalPosition(beamAt(frame - 1));
    SDL_Surface* whole = IMG_Load(Shot("whole.png").c_str());
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(RowsThatDiffer(partly, whole), 0);
    SDL_FreeSurface(whole);
    SDL_FreeSurface(partly);
}

// A pop-up over a picture that has come to rest: its shade reaches far past the window on every
// side (a backdrop that covers any window's shape) and its panel grows in on the shade, so the
// frames after the shade redraw only parts of the window over a kept steady layer.
TEST_F(RedrawTest, AShadeOverAStillPictureIsThePictureDrawnWhole) {
    const auto popUp = [] {
        UI::Canvas* canvas = UI::Controls::CreateCanvas("Popup", 10);
        UI::Image* shade = UI::Controls::CreateImage("Shade", canvas->GetObject(), {}, Color{0, 0, 0, 0.55f});
        shade->GetRectTransform()->sizeDelta = {8000, 8000};
        UI::Image* panel = UI::Controls::CreateImage("Panel", canvas->GetObject(), {}, Color{0.9f, 0.6f, 0.7f, 1});
        return panel->GetRectTransform();
    };
    const auto panelAt = [](int frame) {
        return Vec2{200 + 32.0f * static_cast<float>(frame), 120 + 24.0f * static_cast<float>(frame)};
    };
    constexpr int growFrames = 6;
    for (const bool inTexture : {true, false}) {
        SCOPED_TRACE(inTexture ? "picture kept in a texture" : "window drawn straight");
        TearDown();
        pictureInTexture = inTexture;
        SetUp();
        Scene scene = Build();
        // The label ticks while the board rests, so its steady layer is kept; then nothing moves.
        Pose(scene, 6);
        for (int i = 0; i < 12; ++i) {
            scene.label->text = "Moves " + std::to_string(i);
            engine->Tick(1.0f / 60.0f);
        }
        for (int i = 0; i < 5; ++i) {
            EXPECT_FALSE(DrawsNext()) << "still frame " << i;
        }
        UI::RectTransform* panel = popUp();
        for (int f = 0; f <= growFrames; ++f) {
            panel->sizeDelta = panelAt(f);
            engine->Tick(1.0f / 60.0f);
            if (f > 0) {
                EXPECT_LT(sdl->RedrawnShare(), 0.5) << "grow frame " << f;
            }
        }
        SDL_Surface* partly = IMG_Load(Shot("partly.png").c_str());
        ASSERT_NE(partly, nullptr);
        TearDown();
        SetUp();
        Scene fresh = Build();
        Pose(fresh, 6);
        fresh.label->text = "Moves 11";
        popUp()->sizeDelta = panelAt(growFrames);
        SDL_Surface* whole = IMG_Load(Shot("whole.png").c_str());
        ASSERT_NE(whole, nullptr);
        EXPECT_EQ(RowsThatDiffer(partly, whole), 0);
        SDL_FreeSurface(whole);
        SDL_FreeSurface(partly);
    }
}

}  // namespace
