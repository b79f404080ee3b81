/*
 * Offers more moves or time for coins when a level runs out, and lists the goals still open. Build
 * lays out the panel, and Setup later fills it from the scene's level and the game configuration,
 * once, from Start or from an earlier BuyMore. The player then leaves through BuyMore, which can
 * resume play, or GiveUp, which opens the lose screen.
 */
#include "popups/NoMovesOrTimePopup.h"

#include <string>

#include "common/ContinuePurchase.h"
#include "common/GameBoard.h"
#include "common/GameConfiguration.h"
#include "common/Level.h"
#include "common/NumberText.h"
#include "common/PuzzleMatchManager.h"
#include "engine/Object.h"
#include "engine/Translation.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "popups/CoinSinkWiring.h"
#include "popups/PopupWidgets.h"
#include "scenes/GameScene.h"
#include "scenes/SpriteNames.h"
#include "ui/GameUi.h"

namespace Fondant::Game::Popups {

void NoMovesOrTimePopup::Build(Lumo::Object& object) {
    Lumo::Object* panel = PopupWidgets::Frame(object, {860, 960});
    auto* popup = object.AddComponent<NoMovesOrTimePopup>();
    // Stands until Setup knows whether moves or time ran out.
    PopupWidgets::Title(panel, _("Out of moves"), 60, 72);
    PopupWidgets::Line(panel, "Offer", "", 220, 44);
    // What the extra moves would be for: the goals still open and by how much.
    Lumo::UI::Text* missing = PopupWidgets::Line(panel, "Missing", "", 320, 38);
    missing->color = {0.7f, 0.12f, 0.2f, 1};
    missing->GetRectTransform()->sizeDelta = {-120, 400};
    PopupWidgets::ActionButton(panel, "Buy", _("Continue"), Scenes::SpriteNames::ButtonGreen, {190, 60},
                               [popup] { popup->BuyMore(); });
    PopupWidgets::ActionButton(panel, "Exit", _("Give up"), Scenes::SpriteNames::ButtonRed, {-190, 60},
                               [popup] { popup->GiveUp(); });
}

// BuyMore may have run Setup already; the flag keeps it from running twice.
void NoMovesOrTimePopup::Start() {
    if (!setUp) {
        Setup();
    }
}

void NoMovesOrTimePopup::Setup() {
    // Set first, so that the early return for a missing panel also counts as done. The scene has
    // to be assigned before this runs, since the limit type and the open goals are read from it
    // here only.
    setUp = true;
    if (scene && scene->level) {
        limitType = scene->level->limitType;
    }
    Common::PuzzleMatchManager* manager = Common::PuzzleMatchManager::instance;
    const Common::GameConfiguration* config = manager ? &manager->gameConfig : nullptr;
    // Without a manager, both the cost and the extra amount fall back to 0 and the texts are still
    // written.
    cost = manager ? Common::ContinuePurchase::Cost(*manager, limitType) : 0;
    const bool timed = limitType == Common::LimitType::Time;
    const int extra = config ? (timed ? config->numExtraTime : config->numExtraMoves) : 0;

    Lumo::Object* panel = GetObject()->FindChild("Panel");
    if (!panel) {
        return;
    }
    if (Lumo::Object* title = panel->FindChild("Title")) {
        title->GetComponent<Lumo::UI::Text>()->text = timed ? _("Out of time") : _("Out of moves");
    }
    if (Lumo::Object* offer = panel->FindChild("Offer")) {
        // TRANSLATORS: {0} extra seconds or moves for {1} coins.
        offer->GetComponent<Lumo::UI::Text>()->text = Lumo::Translation::Format(
            timed ? _n("+{0} seconds for {1} coin", "+{0} seconds for {1} coins", cost)
                  : _n("+{0} moves for {1} coin", "+{0} moves for {1} coins", cost),
            {std::to_string(extra), Common::NumberText::Grouped(cost)});
    }
    missingLines.clear();
    if (scene && scene->level && scene->gameBoard) {
        for (const auto& goal : scene->level->goals) {
            // An empty text marks a goal with nothing left to do, and it gets no line.
            if (std::string line = UI::GameUi::MissingText(*goal, scene->gameBoard->gameState); !line.empty()) {
                missingLines.push_back(std::move(line));
            }
        }
    }
    if (Lumo::Object* missing = panel->FindChild("Missing"); missing && !missingLines.empty()) {
        std::string shown = _("Still to do:");
        for (const std::string& line : missingLines) {
            shown += "\n" + line;
        }
        missing->GetComponent<Lumo::UI::Text>()->text = shown;
    }
}

// Skips the purchase once the popup is closing, so a second press during that time can't buy
// again.
Common::CoinSinkResult NoMovesOrTimePopup::BuyMore() {
    Common::PuzzleMatchManager* manager = Common::PuzzleMatchManager::instance;
    if (!manager || IsClosing()) {
        return Common::CoinSinkResult::Skipped;
    }
    // A press may come before Start, and the price depends on the limit type that Setup reads.
    if (!setUp) {
        Setup();
    }
    // Captured by value in the callback, which needs the scene after Close and so must not go
    // through the popup for it.
    Scenes::GameScene* owner = scene;
    return Common::ContinuePurchase::Press(*manager, limitType, CoinSinkWiring::For(*this, owner),
                                           [this, owner] {
                                               // Closed first, so that the board takes input again as play
                                               // resumes.
                                               Close();
                                               if (owner) {
                                                   owner->Continue();
                                               }
                                           });
}

void NoMovesOrTimePopup::GiveUp() {
    // Copied before Close for the same reason; the lose screen opens only after this popup has
    // been told to close.
    Scenes::GameScene* owner = scene;
    Close();
    if (owner) {
        owner->OpenLosePopup();
    }
}

}  // namespace Fondant::Game::Popups
