#pragma once

#include <cstdint>

namespace Lumo {

// The frame clock. The engine advances it once per frame from the dt the backend (or a test)
// passes to Engine::Tick; headless it is a virtual clock.
class Time {
public:
    static float DeltaTime();          // scaled seconds of this frame
    static float UnscaledDeltaTime();  // real seconds of this frame
    static double Now();               // scaled game seconds since start
    static double RealtimeSinceStartup();
    static float TimeScale();
    static void SetTimeScale(float scale);
    static int64_t FrameCount();

    // The wall clock, in milliseconds since 1970 (UTC): what stored times and the server's
    // records are written in. Not the frame clock, and not virtual in tests.
    static int64_t UnixMilliseconds();
};

}  // namespace Lumo
