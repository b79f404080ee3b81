#pragma once

#include "engine/Translation.h"
#include "popups/Popup.h"

namespace Lumo {
class Object;
namespace UI {
class Button;
class InputField;
class RectTransform;
}  // namespace UI
}  // namespace Lumo

namespace Fondant::Game::Popups {

// The player types a gift code and claims it. The panel spans three quarters of the safe
// area's width (less where the safe area is too low for that). While a redemption waits
// within its deadline the code cannot be edited and the popup cannot be closed; while any
// redemption is outstanding no second code can be sent.
class GiftCodePopup : public Popup {
public:
    static constexpr const char* Name = "Popups/OstrelSdkGiftCode";
    static constexpr int CodeLimit = 128;
    static constexpr float WidthShare = 0.75f;
    static constexpr float MaxHeightShare = 0.9f;
    static constexpr const char* EnterCodeFirst = N_("Enter a gift code first");
    static constexpr const char* RedeemFailed = "Redeem failed. Please try again later";
    static constexpr const char* CodeCut = "A gift code has at most 128 characters; the rest was left out";

    Lumo::UI::InputField* input = nullptr;
    Lumo::UI::Button* claim = nullptr;
    Lumo::UI::Button* close = nullptr;
    Lumo::UI::RectTransform* scaleRoot = nullptr;
    Lumo::UI::RectTransform* safeArea = nullptr;
    float panelWidth = 0;
    float panelHeight = 0;

    // The popup's art: "OpenAnim" with "bg", "RedeemCodePanel" ("GiftCodeText", "Bg"),
    // "ClaimBtn" and "CloseBtn".
    static void Build(Lumo::Object& object);

    void Claim();
    void Close() override;
    void OnResult(bool success);

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Refresh();
    int giftListener = 0;
    const void* subscribedTo = nullptr;
};

}  // namespace Fondant::Game::Popups
