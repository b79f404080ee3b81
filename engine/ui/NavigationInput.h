#pragma once

#include "engine/Object.h"

namespace Lumo::UI {

// The keyboard and the pad as a menu reads them: each answers whether the player asks for it
// this frame, from a key or from the pad alike, so every path a key reaches a pad reaches too.
// While a text field has the keyboard, its keys are its own: only the pad's buttons count.
//
// A top layer (a screen above everything else, such as the host's own) takes the keys and the
// pad while it is on show: asked for a `reader` outside it, or for none, every answer is no, so
// nothing under the layer moves while the player answers it.
class NavigationInput {
public:
    static bool Left(const Object* reader = nullptr);  // Left arrow, or the pad's d-pad or stick
    static bool Right(const Object* reader = nullptr);
    static bool Up(const Object* reader = nullptr);
    static bool Down(const Object* reader = nullptr);
    static bool Next(const Object* reader = nullptr);  // Tab: the next button
    static bool Pick(const Object* reader = nullptr);  // Space or Enter, or A
    static bool Back(const Object* reader = nullptr);  // Escape, or B
    static bool PadBack(const Object* reader = nullptr);  // B alone (a text field keeps Escape)
    static bool Typing();                               // a focused text field takes the keys

    // The layer on show above everything, or none. It counts while it is active.
    static void SetTopLayer(Object* layer);
    // Whether input reaches `reader`: no top layer shows, or the reader is inside it.
    static bool Reaches(const Object* reader);
};

}  // namespace Lumo::UI
