// The consent screen's documents: opened from the screen, read in a scrolling view by wheel,
// drag, keys and scroll bar, at any window shape, and left again with Back; and the keys on the
// host's screens.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Testing.h"
#include "engine/Translation.h"
#include "engine/ui/Button.h"
#include "engine/ui/ButtonFocus.h"
#include "engine/ui/FontMetrics.h"
#include "engine/ui/NavigationInput.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "host/DocumentView.h"
#include "host/HostScreens.h"

using OstrelHost::DocumentView;
using OstrelHost::HostScreens;

namespace {

std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

class DocumentViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        Lumo::Screen::SetSize(540, 960);
        screens = HostScreens::Create(std::make_shared<OstrelHost::ScreenQueue>());
        screens->Show("consent", "Terms of Service", "Please read and accept.",
                      {{"Terms of Service", {}, false, false, HostScreens::TermsDocument},
                       {"Privacy Policy", {}, false, false, HostScreens::PrivacyDocument},
                       {"Missing", {}, false, false, "Legal/NoSuchDocument"},
                       {"Accept", [this] { ++accepted; }, true}});
        engine.Step();
    }

    void Tap(Lumo::UI::RectTransform* rect) {
        const Lumo::Vec2 at = rect->ScreenRect().Center();
        engine.PointerDown(at);
        engine.Step();
        engine.PointerUp(at);
        engine.Step();
    }
    Lumo::UI::Button* ButtonNamed(const std::string& name) {
        for (Lumo::UI::Button* button : screens->Buttons()) {
            if (button->GetObject()->Name() == name) {
                return button;
            }
        }
        return nullptr;
    }
    DocumentView* Open(const std::string& label) {
        Lumo::UI::Button* button = ButtonNamed(label);
        EXPECT_NE(button, nullptr) << label;
        if (button) {
            Tap(button->GetObject()->GetComponent<Lumo::UI::RectTransform>());
        }
        return screens->Document();
    }
    void Key(Lumo::Key key) {
        Lumo::Input::QueueKey(key);
        engine.Step();
    }
    // The pointer pressed at `from`, moved by `dy` screen pixels (up is positive), let go.
    void Drag(Lumo::Vec2 from, float dy) {
        engine.PointerDown(from);
        engine.Step();
        engine.PointerMove({from.x, from.y + dy});
        engine.Step();
        engine.PointerUp({from.x, from.y + dy});
        engine.Step();
    }

    Lumo::HeadlessEngine engine;
    HostScreens* screens = nullptr;
    int accepted = 0;
};

TEST_F(DocumentViewTest, EachDocumentOpensFromTheScreenAndBackReturnsToIt) {
    for (const char* label : {"Terms of Service", "Privacy Policy"}) {
        SCOPED_TRACE(label);
        DocumentView* view = Open(label);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(screens->Current(), "consent") << "reading is part of the consent screen";
        EXPECT_GT(view->LineCount(), view->VisibleLines()) << "long enough to need the scroll bar";
        EXPECT_TRUE(view->Track()->GetObject()->ActiveInHierarchy());
        // Only Back can be reached while reading: Accept waits underneath.
        ASSERT_EQ(screens->Buttons().size(), 1u);
        EXPECT_EQ(screens->Buttons()[0]->GetObject()->Name(), HostScreens::BackLabel);
        EXPECT_EQ(ButtonNamed("Accept"), nullptr);
        Tap(ButtonNamed(HostScreens::BackLabel)->GetObject()->GetComponent<Lumo::UI::RectTransform>());
        EXPECT_EQ(screens->Document(), nullptr);
        EXPECT_NE(ButtonNamed("Accept"), nullptr);
    }
    // Escape leaves a document too, and a choice still works afterwards.
    ASSERT_NE(Open("Privacy Policy"), nullptr);
    Key(Lumo::Key::Escape);
    EXPECT_EQ(screens->Document(), nullptr);
    EXPECT_TRUE(screens->Press("Accept"));
    EXPECT_EQ(accepted, 1);
}

TEST_F(DocumentViewTest, WheelKeysDragAndTheScrollBarMoveThroughTheWholeText) {
    DocumentView* view = Open("Terms of Service");
    ASSERT_NE(view, nullptr);
    const int page = view->VisibleLines() - 1;
    const int last = view->LastFirstLine();
    ASSERT_GT(last, page + DocumentView::WheelLines);

    Lumo::Input::QueueScroll(-1);  // towards the player: further down
    engine.Step();
    EXPECT_EQ(view->FirstLine(), DocumentView::WheelLines);
    Lumo::Input::QueueScroll(1);
    engine.Step();
    EXPECT_EQ(view->FirstLine(), 0);
    Lumo::Input::QueueScroll(5);
    engine.Step();
    EXPECT_EQ(view->FirstLine(), 0) << "never before the first line";

    struct Step {
        Lumo::Key key;
        int line;
    };
    for (const Step& step : {Step{Lumo::Key::Down, 1}, Step{Lumo::Key::PageDown, 1 + page},
                             Step{Lumo::Key::Up, page}, Step{Lumo::Key::PageUp, 0},
                             Step{Lumo::Key::End, last}, Step{Lumo::Key::Down, last},
                             Step{Lumo::Key::PageDown, last}, Step{Lumo::Key::Home, 0}}) {
        Key(step.key);
        EXPECT_EQ(view->FirstLine(), step.line) << static_cast<int>(step.key);
    }

    // The text follows a drag: pushed up by two lines, two later lines come into view.
    Lumo::UI::RectTransform* area = view->TextArea()->GetRectTransform();
    const float linePixels = view->LineHeight() * area->Frame().scale.y;
    Drag(area->ScreenRect().Center(), 2 * linePixels);
    EXPECT_EQ(view->FirstLine(), 2);
    Drag(area->ScreenRect().Center(), -10 * linePixels);
    EXPECT_EQ(view->FirstLine(), 0);

    // The thumb dragged to the bottom of the bar shows the end; a press on the bar above it
    // turns a page back.
    const Lumo::Rect track = view->Track()->ScreenRect();
    Drag(view->Thumb()->ScreenRect().Center(), -track.height);
    EXPECT_EQ(view->FirstLine(), last);
    EXPECT_NEAR(view->Thumb()->ScreenRect().y, track.y, 1);
    const Lumo::Vec2 above{track.Center().x, track.YMax() - 2};
    engine.PointerDown(above);
    engine.Step();
    engine.PointerUp(above);
    engine.Step();
    EXPECT_EQ(view->FirstLine(), last - page);
}

TEST_F(DocumentViewTest, EveryWordIsShownOnceInLinesThatFitAtAnyShape) {
    DocumentView* view = Open("Privacy Policy");
    ASSERT_NE(view, nullptr);
    const std::optional<std::string> source = Lumo::Resources::LoadText(HostScreens::PrivacyDocument);
    ASSERT_TRUE(source);
    for (const auto& [width, height] : {std::pair{540, 960}, std::pair{960, 540}, std::pair{1080, 2400}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        Lumo::Screen::SetSize(width, height);
        engine.Step();
        // Page by page from the top, the pages hold the document's words in order.
        view->ScrollTo(0);
        std::string read;
        const float boxWidth = view->TextArea()->GetRectTransform()->Size().x;
        for (int first = 0; first < view->LineCount(); first += view->VisibleLines()) {
            view->ScrollTo(first);
            const int shown = view->FirstLine();
            const std::vector<std::string> lines = view->TextArea()->WrapLines(1e9f);
            for (size_t i = static_cast<size_t>(first - shown); i < lines.size(); ++i) {
                EXPECT_LE(Lumo::UI::FontMetrics::Width(lines[i], view->TextArea()->DrawnSize()),
                          boxWidth + 0.5f)
                    << lines[i];
                read += lines[i] + "\n";
            }
        }
        EXPECT_EQ(Words(read), Words(*source));
    }
}

TEST_F(DocumentViewTest, AMissingDocumentSaysSoAndBackStillWorks) {
    DocumentView* view = Open("Missing");
    ASSERT_NE(view, nullptr);
    const std::string shown = view->TextArea()->text;
    EXPECT_NE(shown.find("missing"), std::string::npos) << shown;
    EXPECT_FALSE(view->Track()->GetObject()->ActiveInHierarchy()) << "one short message needs no bar";
    EXPECT_TRUE(screens->Press(HostScreens::BackLabel));
    EXPECT_EQ(screens->Document(), nullptr);
}

}  // namespace

// The keys work the host's screens as they work the game's popups: the first press shows the
// focus on the first button in reading order, Tab and the arrows move it, Enter presses it, and
// Escape backs out only where the screen allows it. Nothing under the screen hears those keys.
TEST_F(DocumentViewTest, TheKeysWalkTheButtonsAndEscapeBacksOutOnlyWhereAllowed) {
    const auto focused = [this] {
        const Lumo::UI::Button* button = screens->Focused();
        return button ? button->GetObject()->Name() : std::string();
    };
    EXPECT_FALSE(Lumo::UI::NavigationInput::Reaches(nullptr)) << "the game hears keys under the screen";
    EXPECT_FALSE(Lumo::UI::NavigationInput::Reaches(Lumo::Object::Create("Game")));

    Key(Lumo::Key::Return);  // shows the focus, presses nothing
    engine.Step();
    EXPECT_EQ(focused(), "Terms of Service");
    EXPECT_EQ(ButtonNamed("Terms of Service")->GetObject()->LocalScale().x, Lumo::UI::ButtonFocus::FocusScale);
    Key(Lumo::Key::Escape);  // the consent needs an answer
    EXPECT_EQ(screens->Current(), "consent");
    for (const char* next : {"Privacy Policy", "Missing", "Accept", "Terms of Service"}) {
        Key(Lumo::Key::Tab);
        EXPECT_EQ(focused(), next);
    }
    Key(Lumo::Key::Left);
    EXPECT_EQ(focused(), "Accept");
    Key(Lumo::Key::Return);
    EXPECT_EQ(accepted, 1);

    // Into a document by Space, the focus on its Back; Escape closes it and the focus is back
    // where it was.
    Key(Lumo::Key::Right);
    EXPECT_EQ(focused(), "Terms of Service");
    Key(Lumo::Key::Space);
    ASSERT_NE(screens->Document(), nullptr);
    engine.Step();
    EXPECT_EQ(focused(), HostScreens::BackLabel);
    Key(Lumo::Key::Escape);
    EXPECT_EQ(screens->Document(), nullptr);
    engine.Step();
    EXPECT_EQ(focused(), "Terms of Service");

    // A sheet with a way back: Escape presses it, and once the screen is gone the game hears
    // the keys again. In a landscape window the focus walks its rows in reading order, and the
    // focused, enlarged button is the one Enter presses.
    Lumo::Screen::SetSize(1280, 800);
    int canceled = 0;
    int bought = 0;
    screens->Show("payment", "Confirm purchase", "100 coins",
                  {{"Cancel", [&] { ++canceled; }, false, false, {}, true},
                   {"Buy", [&] { ++bought; }, true},
                   {"Pending", [] {}, false, true},
                   {"Decline", [] {}, false, true}});
    engine.Step();
    EXPECT_EQ(focused(), "Cancel");
    for (const char* next : {"Buy", "Pending", "Decline", "Cancel", "Buy"}) {
        Key(Lumo::Key::Right);
        EXPECT_EQ(focused(), next);
    }
    Key(Lumo::Key::Return);
    EXPECT_EQ(bought, 1);
    EXPECT_EQ(canceled, 0);
    Key(Lumo::Key::Escape);
    EXPECT_EQ(canceled, 1);
    screens->Hide("payment");
    EXPECT_TRUE(Lumo::UI::NavigationInput::Reaches(nullptr));
}

// The documents read in the player's language: each ships in every language the game speaks.
TEST_F(DocumentViewTest, EachDocumentReadsInThePlayersLanguage) {
    const std::pair<Lumo::Language, const char*> cases[] = {{Lumo::Language::German, "Diese Bedingungen"},
                                                            {Lumo::Language::Spanish, "Estos términos"},
                                                            {Lumo::Language::English, "These terms"}};
    for (const auto& [language, opening] : cases) {
        SCOPED_TRACE(Lumo::Translation::Code(language));
        Lumo::Translation::Use(language);
        DocumentView* view = Open("Terms of Service");
        ASSERT_NE(view, nullptr);
        EXPECT_NE(view->TextArea()->text.find(opening), std::string::npos) << view->TextArea()->text;
        ASSERT_TRUE(screens->Press(HostScreens::BackLabel));
        engine.Step();
    }
    for (const char* document : {HostScreens::TermsDocument, HostScreens::PrivacyDocument}) {
        for (const char* code : {"de", "es"}) {
            EXPECT_TRUE(Lumo::Resources::Exists(std::string(document) + "." + code)) << document << " " << code;
        }
    }
}
