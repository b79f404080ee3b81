/*
 * Turns the time since an animator's last trigger into a scale, alpha and offset for its sprite.
 * Nothing is kept between calls, so `now` must come from the clock that stamped the trigger. A
 * trigger without a branch gives the plain look.
 */
#include "SdlLooks.h"

#include <algorithm>
#include <cmath>

#include "engine/SpriteRenderer.h"

namespace Lumo {

namespace {
constexpr float Pi = 3.14159265f;
constexpr float PressedScale = 1.15f;
constexpr float PressSeconds = 0.1f;
constexpr float KillSeconds = 0.25f;
constexpr float FallSeconds = 0.2f;
constexpr float PulsePerSecond = 2.0f;

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
}  // namespace

SpriteLook LookOf(const Animator& animator, double now) {
    SpriteLook look;
    const std::string& trigger = animator.LastTrigger();
    if (trigger.empty()) {
        return look;
    }
    const float t = static_cast<float>(std::max(0.0, now - animator.LastTriggerTime()));
    if (trigger == "Pressed") {
        const float s = 1 + (PressedScale - 1) * Clamp01(t / PressSeconds);
        look.scaleX = look.scaleY = s;
    } else if (trigger == "Unpressed") {
        // Starts at the full 1.15 however short the press was; after 0.05 s it is 1.15 - 0.15 *
        // 0.5 = 1.075.
        const float s = PressedScale - (PressedScale - 1) * Clamp01(t / PressSeconds);
        look.scaleX = look.scaleY = s;
    } else if (trigger == "Kill") {
        const float k = 1 - Clamp01(t / KillSeconds);
        look.scaleX = look.scaleY = k;
        look.alpha = k;
    } else if (trigger == "Falling") {
        if (t < FallSeconds) {
            // Half a sine wave, 0 at both ends; at 0.1 s the sprite is 0.82 high and 1.12 wide.
            const float bump = std::sin(Pi * t / FallSeconds);
            look.scaleY = 1 - 0.18f * bump;
            look.scaleX = 1 + 0.12f * bump;
            look.offsetY = -0.09f * bump;  // keeps the bottom edge on the cell
        }
    } else if (trigger == "SuggestedMatch") {
        const float s = 1 + 0.08f * std::sin(2 * Pi * PulsePerSecond * t);
        look.scaleX = look.scaleY = s;
    }
    return look;
}

}  // namespace Lumo
