#pragma once

#include <functional>
#include <string>

#include "engine/Math.h"

namespace Lumo {
class Object;
namespace UI {
class Button;
class Image;
class RectTransform;
class Text;
}  // namespace UI
}  // namespace Lumo

namespace Fondant::Game::Popups {

// The look the end-of-level and shop popups share: a full-screen backdrop that swallows taps
// (the scene darkens it on request), a centred panel, titles, lines and buttons.
class PopupWidgets {
public:
    // Stretches `object` over its parent with a clear backdrop and returns the panel.
    static Lumo::Object* Frame(Lumo::Object& object, Lumo::Vec2 panelSize);
    // A centred line of text `y` units below the panel's top edge.
    static Lumo::UI::Text* Line(Lumo::Object* panel, const std::string& name, const std::string& text,
                                float y, int fontSize);
    // A popup's title `y` units below the panel's top edge: narrower than a line, so a title
    // grown by the text size keeps clear of the panel's rounded corners beside it.
    static Lumo::UI::Text* Title(Lumo::Object* panel, const std::string& text, float y, int fontSize);
    // A button centred `y` units above the panel's bottom edge (x offset from the centre).
    static Lumo::UI::Button* ActionButton(Lumo::Object* panel, const std::string& name,
                                          const std::string& label, const char* sprite, Lumo::Vec2 position,
                                          std::function<void()> onClick);
    // Keeps a popup's "Panel" (when it has one) centred in the safe area and shrunk to fit it.
    // The openers call it, so every popup fits every screen shape.
    static void KeepInSafeArea(Lumo::Object& popup);
    // Margin around a fitted panel, in canvas units.
    static constexpr float SafeMargin = 24;
    // Labels the sound and music switches with their stored state ("Sound: On").
    static void ShowSoundSwitches(Lumo::UI::Button* soundButton, Lumo::UI::Button* musicButton);
    // The label of a button built by ActionButton.
    static Lumo::UI::Text* LabelOf(const Lumo::UI::Button* button);
    // A full-width row "Goal" of `list`, `height` tall, its top `y` under the list's top.
    static Lumo::UI::RectTransform* RowFromTop(Lumo::Object* list, float height, float y);
    // Under a full-width row: its "Picture" at `pictureLeft`, `pictureSize` square and centred
    // in height, and its "Words" beside it, never under it, from `textLeft` to `textRight` short
    // of the row's end.
    static Lumo::UI::Text* PictureAndWords(Lumo::UI::RectTransform* row, const std::string& picture,
                                           const std::string& text, float pictureLeft, float pictureSize,
                                           float textLeft, float textRight, int fontSize, Lumo::Color colour);
};

}  // namespace Fondant::Game::Popups
