#pragma once

#include <deque>
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace Lumo::UI {
class RectTransform;
class Text;
}  // namespace Lumo::UI

// Short messages to the player, one after another in a dark box above everything on screen,
// two seconds each, placed where they cover no control when they can. The first Show builds the
// overlay; it removes itself once the queue is empty, and goes with the scene that was active
// when it was built.
class GameToast : public Lumo::Component {
public:
    static constexpr int SortingOrder = 32000;
    static constexpr float SecondsPerMessage = 2;
    static constexpr float BoxPadding = 28;  // added to the text's height

    // Main thread only.
    static void Show(const std::string& message);
    // The component of the live overlay, or none.
    static GameToast* Active();

    const std::deque<std::string>& Messages() const { return messages; }  // still waiting
    const std::string& Current() const { return current; }                // on screen now

protected:
    void Start() override;

private:
    Lumo::Routine Run();

    static Lumo::Weak<GameToast> active;
    std::deque<std::string> messages;
    std::string current;
};
