/*
 * Checks how tweens move objects and plain values as the host steps frames. A tween is started by
 * a static call, advances with each frame, and calls its completion callback once it has reached
 * its end. The tests also cover the ways a tween ends without that callback, and a callback that
 * starts another tween.
 */
#include <algorithm>

#include "EngineFixture.h"
#include "engine/Time.h"
#include "engine/Tween.h"

using Lumo::Object;
using Lumo::Tween;

TEST_F(EngineTest, MoveReachesItsTargetOnTheFirstFrameAtOrAfterItsEnd) {
    auto* o = Object::Create("o");
    bool done = false;
    Tween::Move(o, {4, 0, 0}, 0.1f).OnComplete([&] { done = true; });
    host->Step(2, 0.04f);
    EXPECT_FALSE(done);
    EXPECT_NEAR(o->Position().x, 3.2f, 1e-4);  // linear: 0.08 of 0.1
    // The third frame brings the time to 0.12, past the end at 0.1. The position stops at 4 rather
    // than running on to 4.8.
    host->Step(1, 0.04f);
    EXPECT_TRUE(done);
    EXPECT_FLOAT_EQ(o->Position().x, 4);
}

TEST_F(EngineTest, EaseCurvesShapeTheWay) {
    struct Case {
        Lumo::Ease ease;
        float atHalf;
    };
    // At half time InQuad gives 0.5 * 0.5 = 0.25, and OutQuad mirrors it with 1 - 0.25 = 0.75.
    for (auto c : {Case{Lumo::Ease::Linear, 0.5f}, Case{Lumo::Ease::InQuad, 0.25f}, Case{Lumo::Ease::OutQuad, 0.75f},
                   Case{Lumo::Ease::InOutQuad, 0.5f}}) {
        EXPECT_NEAR(Lumo::Evaluate(c.ease, 0.5f), c.atHalf, 1e-5) << static_cast<int>(c.ease);
        EXPECT_FLOAT_EQ(Lumo::Evaluate(c.ease, 0), 0);
        EXPECT_FLOAT_EQ(Lumo::Evaluate(c.ease, 1), 1);
    }
}

TEST_F(EngineTest, ValueTweenReportsEachFrameAndEndsAtItsTarget) {
    std::vector<float> seen;
    Tween::Value(10, 20, 0.5f, [&](float v) { seen.push_back(v); });
    host->RunFor(0.6, 0.1f);
    // An ASSERT, because back() on an empty vector below would be undefined.
    ASSERT_GE(seen.size(), 5u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_FLOAT_EQ(seen.back(), 20);
}

TEST_F(EngineTest, CancelledTweensStopWithoutTheirCallback) {
    auto* o = Object::Create("o");
    int completed = 0;
    auto one = Tween::Move(o, {1, 0, 0}, 0.2f).OnComplete([&] { ++completed; });
    Tween::Move(o, {0, 1, 0}, 0.3f).OnComplete([&] { ++completed; });
    host->Step();
    // Cancelling goes by the tween's id, so the other tween on the same object keeps running.
    Tween::Cancel(one.Id());
    EXPECT_FALSE(Tween::IsRunning(one.Id()));
    EXPECT_EQ(Tween::RunningCount(), 1u);
    Tween::CancelAll();
    // One second outlasts both tweens, so a callback that was still pending would have run by now.
    host->RunFor(1);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(Tween::RunningCount(), 0u);
}

TEST_F(EngineTest, ATweenOfADestroyedObjectIsDroppedSilently) {
    auto* o = Object::Create("o");
    bool done = false;
    Tween::Move(o, {1, 0, 0}, 0.2f).OnComplete([&] { done = true; });
    Object::Destroy(o);
    host->RunFor(0.5);
    EXPECT_FALSE(done);
    EXPECT_EQ(Tween::RunningCount(), 0u);
}

TEST_F(EngineTest, ACallbackMayStartTheNextTween) {
    auto* o = Object::Create("o");
    int legs = 0;
    Tween::Move(o, {1, 0, 0}, 0.1f).OnComplete([&] {
        // This runs while the tweens are being advanced, so adding one here must not disturb that
        // pass.
        ++legs;
        Tween::Move(o, {1, 1, 0}, 0.1f).OnComplete([&] { ++legs; });
    });
    host->RunFor(0.5);
    EXPECT_EQ(legs, 2);
    EXPECT_FLOAT_EQ(o->Position().y, 1);
}
