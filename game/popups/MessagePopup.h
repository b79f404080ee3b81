#pragma once

#include <string>

#include "popups/Popup.h"

namespace Lumo {
class Object;
}

namespace Fondant::Game::Popups {

// A panel with a title and a line of text that closes on a tap: the end-of-level result until
// the win and lose screens exist.
class MessagePopup : public Popup {
public:
    static constexpr const char* Name = "Popups/MessagePopup";

    void SetText(const std::string& title, const std::string& message);
    const std::string& Title() const { return title; }

    static void Build(Lumo::Object& object);

private:
    std::string title;
};

}  // namespace Fondant::Game::Popups
