// Pad input in the engine's terms: the stick's dead zone and the repeats of a held direction at
// each sensitivity, the device a prompt should name, and nothing left held by a pad that went.
#include <gtest/gtest.h>

#include <vector>

#include "EngineFixture.h"
#include "engine/Input.h"

using Lumo::Input;
using Lumo::PadAxis;
using Lumo::PadButton;
using Lumo::StickSensitivity;

namespace {
constexpr float Frame = 1.0f / 60.0f;
}

class PadInputTest : public EngineTest {
protected:
    // Runs frames of `Frame` for `seconds` and counts the frames in which `button` went down.
    int PressesOver(double seconds, PadButton button) {
        int presses = 0;
        for (double t = 0; t < seconds - 1e-9; t += Frame) {
            host->Step(1, Frame);
            presses += Input::GetPadButtonDown(button) ? 1 : 0;
        }
        return presses;
    }
};

TEST_F(PadInputTest, TheStickPressesPastItsDeadZoneAndRepeatsAtEachSensitivity) {
    for (const StickSensitivity s : {StickSensitivity::Low, StickSensitivity::Normal, StickSensitivity::High}) {
        SCOPED_TRACE(static_cast<int>(s));
        Input::SetStickSensitivity(s);
        const float zone = Input::Feel(s).deadZone;
        Input::QueuePadAxis(PadAxis::LeftX, zone - 0.05f);
        EXPECT_EQ(PressesOver(1.0, PadButton::Right), 0) << "inside the dead zone";

        // Past it: one press, then repeats only once the delay is over, one per interval.
        Input::QueuePadAxis(PadAxis::LeftX, zone + 0.05f);
        host->Step(1, Frame);
        EXPECT_TRUE(Input::GetPadButtonDown(PadButton::Right));
        EXPECT_TRUE(Input::GetPadButton(PadButton::Right));
        const float delay = Input::Feel(s).repeatDelay;
        EXPECT_EQ(PressesOver(delay - 2 * Frame, PadButton::Right), 0);
        const float interval = Input::Feel(s).repeatInterval;
        const int repeats = PressesOver(2 * Frame + 5 * interval, PadButton::Right);
        EXPECT_GE(repeats, 5);
        EXPECT_LE(repeats, 6);

        // Back to the middle: the direction is let go and nothing repeats.
        Input::QueuePadAxis(PadAxis::LeftX, 0);
        EXPECT_EQ(PressesOver(1.0, PadButton::Right), 0);
        EXPECT_FALSE(Input::GetPadButton(PadButton::Right));
    }
}

TEST_F(PadInputTest, AStickOnTheEdgeOfItsZoneDoesNotFlickerAndTheLongerLeanWins) {
    const float zone = Input::Feel(Input::GetStickSensitivity()).deadZone;
    Input::QueuePadAxis(PadAxis::LeftY, zone + 0.02f);  // up
    host->Step(1, Frame);
    EXPECT_TRUE(Input::GetPadButtonDown(PadButton::Up));
    // Wobbling just under the zone keeps the lean: no second press.
    std::vector<float> wobble = {zone - 0.03f, zone + 0.01f, zone - 0.05f, zone + 0.02f};
    int presses = 0;
    for (const float y : wobble) {
        Input::QueuePadAxis(PadAxis::LeftY, y);
        host->Step(1, Frame);
        presses += Input::GetPadButtonDown(PadButton::Up) ? 1 : 0;
    }
    EXPECT_EQ(presses, 0);
    // Leaning further left than up turns it into Left; down is negative y.
    Input::QueuePadAxis(PadAxis::LeftX, -0.9f);
    host->Step(1, Frame);
    EXPECT_TRUE(Input::GetPadButtonDown(PadButton::Left));
    EXPECT_FALSE(Input::GetPadButton(PadButton::Up));
    Input::QueuePadAxis(PadAxis::LeftX, 0);
    Input::QueuePadAxis(PadAxis::LeftY, -0.9f);
    host->Step(1, Frame);
    EXPECT_TRUE(Input::GetPadButtonDown(PadButton::Down));
}

TEST_F(PadInputTest, AHeldDpadRepeatsAndATapWithinOneFrameCountsOnce) {
    Input::QueuePadAdded();
    Input::QueuePadButton(PadButton::Down, true);
    host->Step(1, Frame);
    EXPECT_TRUE(Input::GetPadButtonDown(PadButton::Down));
    EXPECT_GT(PressesOver(1.0, PadButton::Down), 2);
    Input::QueuePadButton(PadButton::Down, false);
    EXPECT_EQ(PressesOver(1.0, PadButton::Down), 0);

    Input::QueuePadButton(PadButton::A, true);
    Input::QueuePadButton(PadButton::A, false);
    host->Step(1, Frame);
    EXPECT_TRUE(Input::GetPadButtonDown(PadButton::A));
    EXPECT_FALSE(Input::GetPadButton(PadButton::A));
    host->Step(1, Frame);
    EXPECT_FALSE(Input::GetPadButtonDown(PadButton::A));  // buttons other than directions never repeat
}

TEST_F(PadInputTest, TheLastDeviceFollowsPressesNotAStickAtRest) {
    EXPECT_EQ(Input::LastDevice(), Lumo::InputDevice::KeyboardAndMouse);
    Input::QueuePadButton(PadButton::B, true);
    host->Step(1, Frame);
    EXPECT_EQ(Input::LastDevice(), Lumo::InputDevice::Pad);
    Input::QueueKey(Lumo::Key::Left);
    host->Step(1, Frame);
    EXPECT_EQ(Input::LastDevice(), Lumo::InputDevice::KeyboardAndMouse);
    Input::QueuePadAxis(PadAxis::LeftX, 0.1f);  // a worn stick drifting
    host->Step(1, Frame);
    EXPECT_EQ(Input::LastDevice(), Lumo::InputDevice::KeyboardAndMouse);
    Input::QueuePadButton(PadButton::A, true);
    host->Step(1, Frame);
    Input::QueuePointerDown({10, 10});
    host->Step(1, Frame);
    EXPECT_EQ(Input::LastDevice(), Lumo::InputDevice::KeyboardAndMouse);
}

TEST_F(PadInputTest, APadThatGoesLeavesNothingHeld) {
    Input::QueuePadAdded();
    Input::QueuePadButton(PadButton::Right, true);
    Input::QueuePadAxis(PadAxis::LeftY, 1);
    host->Step(1, Frame);
    EXPECT_EQ(Input::PadCount(), 1);
    Input::QueuePadRemoved();
    host->Step(1, Frame);
    EXPECT_EQ(Input::PadCount(), 0);
    EXPECT_FALSE(Input::GetPadButton(PadButton::Right));
    EXPECT_EQ(Input::GetPadAxis(PadAxis::LeftY), 0);
    EXPECT_EQ(PressesOver(1.0, PadButton::Right) + PressesOver(0.1, PadButton::Up), 0);
}
