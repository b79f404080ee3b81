/*
 * Checks how animator triggers shape a sprite over time, and that clips can be played and stopped
 * through the SDL backend. The look is worked out from the animator and a given time, so the first
 * test samples moments ahead without running a frame. The audio test needs real ticks on an engine
 * with the SDL backend.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/SpriteRenderer.h"
#include "engine/Testing.h"
#include "engine/Time.h"
#include "engine/backends/sdl/SdlBackend.h"
#include "engine/backends/sdl/SdlLooks.h"

using namespace Lumo;

namespace {

TEST(SpriteLookTest, TriggersAnimateAndSettle) {
    HeadlessEngine engine;
    Animator* animator = Object::Create("Tile")->AddComponent<Animator>();
    struct Case {
        const char* trigger;
        double after;
        float scale, alpha;
    };
    // One animator takes these triggers in turn, so each row starts where the last trigger left
    // it. Unpressed at 0.05 is halfway back from 1.15 to 1, hence 1.075.
    const Case cases[] = {
        {"Pressed", 0.0, 1.0f, 1},    {"Pressed", 0.5, 1.15f, 1}, {"Unpressed", 0.05, 1.075f, 1},
        {"Unpressed", 0.5, 1.0f, 1},  {"Kill", 0.125, 0.5f, 0.5f}, {"Kill", 1.0, 0.0f, 0},
        {"Falling", 1.0, 1.0f, 1},    {"Reset", 0.3, 1.0f, 1},
    };
    for (const Case& c : cases) {
        animator->SetTrigger(c.trigger);
        const SpriteLook look = LookOf(*animator, Time::Now() + c.after);
        EXPECT_NEAR(look.scaleY, c.scale, 1e-4f) << c.trigger << " after " << c.after;
        EXPECT_NEAR(look.alpha, c.alpha, 1e-4f) << c.trigger << " after " << c.after;
    }
    // Falling squashes on the way: wider and lower than it stands.
    animator->SetTrigger("Falling");
    const SpriteLook squash = LookOf(*animator, Time::Now() + 0.1);
    EXPECT_LT(squash.scaleY, 0.9f);
    EXPECT_GT(squash.scaleX, 1.05f);
    // The hint pulses until another trigger replaces it.
    animator->SetTrigger("SuggestedMatch");
    // The two samples, a quarter of a second apart, fall on opposite sides of the resting width of
    // 1.
    EXPECT_GT(LookOf(*animator, Time::Now() + 0.125).scaleX, 1.05f);
    EXPECT_LT(LookOf(*animator, Time::Now() + 0.375).scaleX, 0.95f);
    animator->SetTrigger("Reset");
    // The same offset that gave more than 1.05 under the hint now gives the resting width.
    EXPECT_FLOAT_EQ(LookOf(*animator, Time::Now() + 0.125).scaleX, 1.0f);
}

TEST(SdlAudioTest, ClipsPlayStopAndMissingOnesStaySilent) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    SdlOptions options;
    options.vsync = false;
    Engine engine(std::make_unique<SdlBackend>(options));
    // The name without a clip is registered along with the others.
    Audio::AddSounds({"CandyMatch", "Win", "NoSuchClip"});
    Audio::PlaySound("CandyMatch");
    Audio::PlaySound("Win", true);
    Audio::PlaySound("NoSuchClip");  // a warning, no sound, no crash
    for (int i = 0; i < 5; ++i) engine.Tick(1.0f / 60.0f);
    Audio::StopSound("Win");
    engine.Tick(1.0f / 60.0f);
    EXPECT_EQ(Audio::PlayCount("CandyMatch"), 1);
}

}  // namespace
