#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Translation.h"
#include "engine/ui/ButtonFocus.h"

namespace Lumo::UI {
class Button;
}

namespace OstrelHost {

class DocumentView;

// Work for the main thread, handed over by the host's threads and run by HostScreens each frame.
class ScreenQueue {
public:
    void Post(std::function<void()> work);
    std::vector<std::function<void()>> Take();
    // Once closed, posts are dropped (the host is gone).
    void Close();

private:
    std::mutex lock;
    std::vector<std::function<void()>> work;
    bool closed = false;
};

// The host's own screens (legal consent, payment sheet, account chooser), drawn with the
// engine's interface controls on a canvas above the game. Lives on a persistent object; the host
// drives it through its ScreenQueue. The keys and the pad work them as the game's popups: the
// first press shows the focus, the arrows, the d-pad, the stick or Tab move it, Space, Enter or A
// presses, and Escape or B backs out where the screen allows it. While one shows, the game under
// it hears none of those.
class HostScreens : public Lumo::Component {
public:
    static constexpr int SortingOrder = 32500;  // above the game's popups and toasts

    struct Choice {
        std::string label;
        std::function<void()> action;
        bool primary = false;
        bool test = false;  // drawn in the marked test row
        // A document to read (a text resource, "Legal/TermsOfService"): the choice opens it in a
        // scrolling view over the screen, whose Back returns here. Drawn in a row of its own.
        std::string document = {};
        bool back = false;  // what Escape or B presses (none: the screen needs an answer)
    };
    static constexpr const char* BackLabel = N_("Back");
    // The legal documents the consent screen asks the player to accept, as text resources.
    static constexpr const char* TermsDocument = "Legal/TermsOfService";
    static constexpr const char* PrivacyDocument = "Legal/PrivacyPolicy";

    // Creates the object and component; call on the main thread with an engine running.
    static HostScreens* Create(std::shared_ptr<ScreenQueue> queue);

    // Replaces whatever screen is shown. Main thread.
    void Show(const std::string& name, const std::string& title, const std::string& body,
              std::vector<Choice> choices);
    void Hide(const std::string& name);
    // The screen on show ("" for none), and its choices (tests press them).
    const std::string& Current() const { return current; }
    const std::string& CurrentBody() const { return currentBody; }
    // The buttons a player can press now: the document's while one is open.
    std::vector<Lumo::UI::Button*> Buttons() const;
    // Presses the choice with that label (Back while a document is open); false when there is none.
    bool Press(const std::string& label);

    // Opens a document of the screen on show to read; Back (or Escape) closes it again.
    void OpenDocument(const std::string& title, const std::string& resource);
    void CloseDocument();
    // The open document's view, or none.
    DocumentView* Document() const { return document; }
    // The button the keys' or the pad's focus is on, or none while it is not showing.
    Lumo::UI::Button* Focused() const { return focused; }

protected:
    void Update() override;

private:
    void Clear();
    void HandleKeys();
    void PlaceRow(const std::vector<size_t>& row, Lumo::Object* parent, Lumo::Vec2 from, Lumo::Vec2 to,
                  int fontSize);

    std::shared_ptr<ScreenQueue> queue;
    std::string current;
    std::string currentBody;
    Lumo::Object* panel = nullptr;
    Lumo::Object* documentPanel = nullptr;
    DocumentView* document = nullptr;
    std::vector<Choice> choices;
    Lumo::UI::ButtonFocus screenFocus;
    Lumo::UI::ButtonFocus documentFocus;
    Lumo::UI::Button* focused = nullptr;
    bool engaged = false;  // a key or the pad was used since the last press of the mouse
};

}  // namespace OstrelHost
