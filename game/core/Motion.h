#pragma once

namespace Fondant::Core {

// The player's reduced-motion switch: no shake and nothing flying across the screen, shorter
// bursts. Every piece of information stays; only the movement goes.
class Motion {
public:
    static constexpr const char* ReducedMotionKey = "reduced_motion";

    // The stored switch, off until the player sets it. (SDL 2 tells nothing of the desktop's
    // own animation setting, so there is none to start from.)
    static bool Reduced();
    static void SetReduced(bool reduced);
    // Seconds an effect of `seconds` lasts under the switch.
    static float Scaled(float seconds) { return Reduced() ? seconds * ShortenedShare : seconds; }
    static constexpr float ShortenedShare = 0.5f;
};

}  // namespace Fondant::Core
