#pragma once

#include <cstdint>

namespace Lumo {

class Animator;

// How an animator's last trigger changes the look of its sprite right now.
struct SpriteLook {
    float scaleX = 1;
    float scaleY = 1;
    float alpha = 1;
    float offsetY = 0;  // world units, before the object's scale
};

// The short procedural animations the window shows for the named triggers: "Pressed" and
// "Unpressed" scale, "Kill" shrinks and fades, "Falling" squashes, "SuggestedMatch" pulses
// until another trigger (such as "Reset") replaces it.
SpriteLook LookOf(const Animator& animator, double now);

}  // namespace Lumo
