#pragma once

namespace Fondant::Core {

// The player's reduced-motion switch: no shake and nothing flying across the screen, shorter
// bursts. Every piece of information stays; only the movement goes.
class Motion {
public:
    static constexpr const char* ReducedMotionKey = "reduced_motion";

    // The stored switch; until the player sets one, the desktop's preference where the
    // window system tells it (SystemPrefersReduced).
    static bool Reduced();
    static void SetReduced(bool reduced);
    // What the desktop asks for, as told by the backend at start; false when it does not say.
    static void SetSystemPrefersReduced(bool reduced);
    static bool SystemPrefersReduced();
    // Seconds an effect of `seconds` lasts under the switch.
    static float Scaled(float seconds) { return Reduced() ? seconds * ShortenedShare : seconds; }
    static constexpr float ShortenedShare = 0.5f;
};

}  // namespace Fondant::Core
