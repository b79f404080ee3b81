/*
 * Tests coroutine routines against the engine's frame loop: when they start, which frame resumes
 * them, where in that frame they run and what ends them. Runner supplies small routines that leave
 * their traces in a shared event list, a step counter or a resume time. The tests start them,
 * advance host by chosen frames or seconds and compare the traces.
 */
#include <algorithm>

#include "EngineFixture.h"
#include "engine/Time.h"
#include "engine/Tween.h"

using Lumo::Object;
using Lumo::Routine;

namespace {

struct Runner : Lumo::Component {
    // While this is null the frame hooks stay silent, but Countdown, WaitFlag, Inner, Outer and
    // FrameMarker write without a check, so a test sets it before starting one of those.
    std::vector<std::string>* out = nullptr;
    int steps = 0;
    // Negative means not resumed yet; the waits overwrite it with the clock they are measured on.
    double resumedAt = -1;
    bool flag = false;

    Routine Countdown() {
        for (int i = 3; i > 0; --i) {
            out->push_back("tick " + std::to_string(i));
            co_await Lumo::WaitForSeconds(1);
        }
        out->push_back("done");
    }
    Routine WaitOnce(float seconds) {
        co_await Lumo::WaitForSeconds(seconds);
        resumedAt = Lumo::Time::Now();
    }
    Routine WaitReal(float seconds) {
        co_await Lumo::WaitForSecondsRealtime(seconds);
        resumedAt = Lumo::Time::RealtimeSinceStartup();
    }
    Routine WaitFlag() {
        co_await Lumo::WaitUntil([this] { return flag; });
        out->push_back("flag seen");
    }
    Routine Inner() {
        out->push_back("inner start");
        co_await Lumo::NextFrame{};
        out->push_back("inner end");
    }
    Routine Outer() {
        out->push_back("outer start");
        co_await Inner();
        out->push_back("outer end");
    }
    Routine Forever() {
        for (;;) {
            ++steps;
            co_await Lumo::NextFrame{};
        }
    }
    Routine FrameMarker() {
        for (;;) {
            out->push_back("routine");
            co_await Lumo::NextFrame{};
        }
    }
    void Update() override {
        if (out) out->push_back("update");
    }
    void LateUpdate() override {
        if (out) out->push_back("late");
    }
};

}  // namespace

class RoutineTest : public EngineTest {
protected:
    Runner* runner = nullptr;
    void SetUp() override {
        EngineTest::SetUp();
        runner = Object::Create("runner")->AddComponent<Runner>();
        // Gets the component's first frame over while out is still null, so no startup events
        // reach the list.
        host->Step();  // started
    }
};

TEST_F(RoutineTest, StartRunsSynchronouslyToTheFirstWait) {
    runner->out = &events;
    runner->StartRoutine(runner->Countdown());
    EXPECT_EQ(events, (std::vector<std::string>{"tick 3"}));
    host->RunFor(1);
    EXPECT_NE(std::find(events.begin(), events.end(), "tick 2"), events.end());
}

TEST_F(RoutineTest, WaitResumesOnTheFirstFrameAtOrPastItsDeadline) {
    runner->StartRoutine(runner->WaitOnce(0.05f));
    const double start = Lumo::Time::Now();
    // Two frames make 0.04 seconds, still short of 0.05.
    host->Step(2, 0.02f);
    EXPECT_LT(runner->resumedAt, 0);
    host->Step(1, 0.02f);  // 0.06 >= 0.05
    EXPECT_NEAR(runner->resumedAt - start, 0.06, 1e-4);
}

TEST_F(RoutineTest, ScaledWaitsFollowTimeScaleRealtimeWaitsDoNot) {
    Lumo::Time::SetTimeScale(0.5f);
    runner->StartRoutine(runner->WaitOnce(1));
    // At half speed 1.5 real seconds are 0.75 scaled ones, too few for a wait of 1; the further
    // 0.6 brings the total to 1.05.
    host->RunFor(1.5);
    EXPECT_LT(runner->resumedAt, 0);
    host->RunFor(0.6);
    EXPECT_GT(runner->resumedAt, 0);

    runner->resumedAt = -1;
    const double start = Lumo::Time::RealtimeSinceStartup();
    // The scale is still 0.5 here, so resuming after about 1.0 real second shows that this wait
    // ignores it.
    runner->StartRoutine(runner->WaitReal(1));
    host->RunFor(1.05);
    EXPECT_NEAR(runner->resumedAt - start, 1.0, 0.02);
    Lumo::Time::SetTimeScale(1);
}

TEST_F(RoutineTest, WaitUntilPollsEachLaterFrame) {
    runner->out = &events;
    runner->StartRoutine(runner->WaitFlag());
    host->Step(3);
    runner->flag = true;
    // Drops the update and late entries of the three waiting frames, leaving exactly one frame to
    // compare.
    events.clear();
    host->Step();
    EXPECT_EQ(events, (std::vector<std::string>{"update", "flag seen", "late"}));
}

TEST_F(RoutineTest, NestedRoutineRunsInsideItsCaller) {
    runner->out = &events;
    runner->StartRoutine(runner->Outer());
    host->Step();
    // Both start entries precede "update" because they run inside StartRoutine. The inner end and
    // the outer end then fall in the same frame, so returning to the caller costs no extra frame.
    EXPECT_EQ(events, (std::vector<std::string>{"outer start", "inner start", "update", "inner end", "outer end", "late"}));
}

TEST_F(RoutineTest, RoutinesResumeBetweenUpdateAndTweensThenLateUpdate) {
    runner->out = &events;
    runner->StartRoutine(runner->FrameMarker());
    Lumo::Tween::Value(0, 1, 10, [this](float) { events.push_back("tween"); });
    // FrameMarker already wrote "routine" once when it was started; that entry is not part of the
    // frame under test.
    events.clear();
    host->Step();
    EXPECT_EQ(events, (std::vector<std::string>{"update", "routine", "tween", "late"}));
}

TEST_F(RoutineTest, StopDeactivationAndDestructionEndRoutines) {
    runner->out = &events;
    auto handle = runner->StartRoutine(runner->Forever());
    host->Step(2);
    runner->StopRoutine(handle);
    int steps = runner->steps;
    host->Step(2);
    EXPECT_EQ(runner->steps, steps);

    runner->StartRoutine(runner->Forever());
    runner->GetObject()->SetActive(false);
    // Read after the deactivation, so an unchanged count also shows that activating the object
    // again does not revive the routine.
    steps = runner->steps;
    runner->GetObject()->SetActive(true);
    host->Step(2);
    EXPECT_EQ(runner->steps, steps);

    runner->StartRoutine(runner->Countdown());  // would write through `out` if it lived on
    Object::Destroy(runner->GetObject());
    // The routine would wait a full second, so a count of zero after one frame comes from the
    // destruction, not from its finishing.
    host->Step();
    EXPECT_EQ(host->GetEngine().RoutineCount(), 0u);
}

TEST_F(RoutineTest, FastForwardJumpsToTheNextDeadline) {
    runner->StartRoutine(runner->WaitOnce(30));
    const double start = Lumo::Time::Now();
    EXPECT_TRUE(host->FastForwardUntil([this] { return runner->resumedAt > 0; }, 60));
    EXPECT_NEAR(runner->resumedAt - start, 30, 1e-3);
    EXPECT_LT(Lumo::Time::FrameCount(), 40);  // not 1800 frames of 1/60 s
}
