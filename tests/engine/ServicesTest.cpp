/*
 * Checks the engine's services as a game component would use them, with a host that steps frames
 * and feeds pointer events by hand. Time, input, random numbers and audio are reached through
 * static calls, so a test sets up the state it reads and compares clocks by difference. Input is
 * sampled by a probe component inside its Update, because press and release edges exist there for
 * one frame. The camera, collider and sprite tests build their objects directly and query them
 * without stepping.
 */
#include <set>

#include "EngineFixture.h"
#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Physics2D.h"
#include "engine/Random.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"

using Lumo::Object;
using Lumo::Vec2;
using Lumo::Vec3;

namespace {

// Samples the pointer from inside Update: seen gets an entry on an edge, while frames gets one
// entry per frame, so its length also shows how many frames ran.
struct PointerProbe : Lumo::Component {
    std::vector<std::string> seen;
    void Update() override {
        if (Lumo::Input::GetMouseButtonDown(0))
            seen.push_back("down");
        if (Lumo::Input::GetMouseButtonUp(0))
            seen.push_back("up");
        const Lumo::Vec2 at = Lumo::Input::MousePosition();
        // The x is cut to a whole number so that a frame reads as plain text, such as "held at
        // 10".
        frames.push_back(std::string(Lumo::Input::GetMouseButton(0) ? "held" : "free") + " at " +
                         std::to_string(static_cast<int>(at.x)));
    }
    std::vector<std::string> frames;
};

// An orthographicSize of 5 is half the visible height, so the view spans ten world units from
// bottom to top.
Lumo::Camera* MakeCamera() {
    auto* o = Object::Create("camera");
    o->SetTag("MainCamera");
    o->SetPosition({0, 0, -10});
    auto* camera = o->AddComponent<Lumo::Camera>();
    camera->orthographicSize = 5;
    return camera;
}

}  // namespace

TEST_F(EngineTest, TimeAdvancesScaledAndUnscaled) {
    Lumo::Time::SetTimeScale(2);
    const double game = Lumo::Time::Now();
    const double real = Lumo::Time::RealtimeSinceStartup();
    // One frame of 0.25 s at scale 2 moves game time by 0.5 s and real time by 0.25 s.
    host->Step(1, 0.25f);
    EXPECT_FLOAT_EQ(Lumo::Time::DeltaTime(), 0.5f);
    EXPECT_FLOAT_EQ(Lumo::Time::UnscaledDeltaTime(), 0.25f);
    EXPECT_NEAR(Lumo::Time::Now() - game, 0.5, 1e-9);
    EXPECT_NEAR(Lumo::Time::RealtimeSinceStartup() - real, 0.25, 1e-9);
    // The scale is static state. The checks above are EXPECTs, so this line runs even when one of
    // them fails.
    Lumo::Time::SetTimeScale(1);
}

TEST_F(EngineTest, RandomIsReproducibleFromItsSeed) {
    auto draw = [] {
        std::vector<int> v;
        for (int i = 0; i < 50; ++i)
            v.push_back(Lumo::Random::Range(0, 6));
        return v;
    };
    Lumo::Random::Seed(42);
    const auto first = draw();
    // The same seed again restarts the sequence, so the next 50 draws must repeat the first 50.
    Lumo::Random::Seed(42);
    EXPECT_EQ(draw(), first);
    // The upper bound is left out: Range(0, 6) gives 0 to 5, and 50 draws from this seed hit all
    // six values.
    EXPECT_EQ(std::set<int>(first.begin(), first.end()).size(), 6u);
    EXPECT_EQ(Lumo::Random::Range(3, 3), 3);  // an empty range gives its minimum
}

TEST_F(EngineTest, PointerEdgesLastOneFrame) {
    auto* probe = Object::Create("probe")->AddComponent<PointerProbe>();
    host->PointerDown({10, 20});
    host->Step();
    EXPECT_EQ(Lumo::Input::MousePosition().y, 20);
    // The button is still held in this second frame; an edge that lasted longer would add another
    // "down" to seen.
    host->Step();
    host->PointerUp({12, 20});
    host->Step();
    host->Step();
    EXPECT_EQ(probe->seen, (std::vector<std::string>{"down", "up"}));
}

// A quick flick puts press, move and release into one frame's events; each frame still shows
// one edge, and the move is seen with the button held.
TEST_F(EngineTest, PressMoveAndReleaseInOneFrameAreSeenInTurn) {
    auto* probe = Object::Create("probe")->AddComponent<PointerProbe>();
    host->PointerMove({5, 20});
    host->PointerDown({10, 20});
    host->PointerMove({30, 20});
    host->PointerUp({30, 20});
    host->PointerDown({50, 20});
    host->PointerUp({50, 20});
    // The six events spread over five frames. The move to 5 is merged into the press at 10, the
    // move to 30 gets a frame with the button held, and each later edge has its own frame.
    host->Step(5);
    EXPECT_EQ(probe->seen, (std::vector<std::string>{"down", "up", "down", "up"}));
    EXPECT_EQ(probe->frames, (std::vector<std::string>{"held at 10", "held at 30", "free at 30", "held at 50",
                                                       "free at 50"}));
}

TEST_F(EngineTest, CameraConvertsBetweenScreenPixelsAndWorld) {
    Lumo::Screen::SetSize(540, 960);
    auto* camera = MakeCamera();
    // Centre of the screen is the camera's position; the top edge is orthographicSize up.
    const Vec3 centre = camera->ScreenToWorldPoint({270, 480, 0});
    EXPECT_NEAR(centre.x, 0, 1e-4);
    EXPECT_NEAR(centre.y, 0, 1e-4);
    const Vec3 top = camera->ScreenToWorldPoint({270, 960, 0});
    EXPECT_NEAR(top.y, 5, 1e-4);
    // With 960 pixels for ten units, one unit is 96 pixels, so this point lies at about (414, 288)
    // on the screen.
    const Vec3 back = camera->WorldToScreenPoint({1.5f, -2, 0});
    const Vec3 again = camera->ScreenToWorldPoint(back);
    EXPECT_NEAR(again.x, 1.5f, 1e-4);
    EXPECT_NEAR(again.y, -2, 1e-4);
    EXPECT_EQ(Lumo::Camera::Main(), camera);
}

TEST_F(EngineTest, OverlapPointFindsTheNewestColliderUnderAPoint) {
    auto* a = Object::Create("a");
    a->AddComponent<Lumo::BoxCollider2D>();
    auto* b = Object::Create("b");
    b->SetPosition({0.5f, 0, 0});
    auto* bc = b->AddComponent<Lumo::BoxCollider2D>();
    // Both boxes cover x 0.2 and the later one wins; at -0.4 only the box of a is hit.
    EXPECT_EQ(Lumo::Physics2D::OverlapPoint({0.2f, 0}), bc);
    EXPECT_EQ(Lumo::Physics2D::OverlapPoint({-0.4f, 0})->GetObject(), a);
    EXPECT_EQ(Lumo::Physics2D::OverlapPoint({3, 3}), nullptr);
    // A collider on an inactive object drops out of the query, so the older one beneath it
    // answers.
    b->SetActive(false);
    EXPECT_EQ(Lumo::Physics2D::OverlapPoint({0.2f, 0})->GetObject(), a);
}

TEST_F(EngineTest, LooksAndSoundsAreRecordedHeadless) {
    auto* o = Object::Create("candy");
    o->SetLocalScale({2, 2, 1});
    auto* sprite = o->AddComponent<Lumo::SpriteRenderer>();
    sprite->sprite = "candy_red";
    const auto bounds = sprite->Bounds();
    EXPECT_FLOAT_EQ(bounds.width, 2);
    auto* animator = o->AddComponent<Lumo::Animator>();
    animator->SetTrigger("Kill");
    // Each call counts, even for the same trigger twice in a row.
    animator->SetTrigger("Kill");
    EXPECT_EQ(animator->Count("Kill"), 2);
    EXPECT_EQ(animator->LastTrigger(), "Kill");
    auto* particles = o->AddComponent<Lumo::ParticleSystem>();
    particles->Play();
    EXPECT_TRUE(particles->IsPlaying());
    EXPECT_EQ(particles->PlayCount(), 1);

    Lumo::Audio::AddSounds({"CandyMatch"});
    Lumo::Audio::PlaySound("CandyMatch");
    EXPECT_EQ(Lumo::Audio::PlayCount("CandyMatch"), 1);
    // Removing a sound keeps its play count, so the 1 checked below is still from the first play.
    Lumo::Audio::RemoveSounds({"CandyMatch"});
    Lumo::LogCapture log;
    Lumo::Audio::PlaySound("CandyMatch");  // unregistered: not played, and said so
    EXPECT_EQ(Lumo::Audio::PlayCount("CandyMatch"), 1);
    EXPECT_TRUE(log.Contains("CandyMatch"));
}
