/*
 * Announces coins that have reached the player. Celebrate shows a toast and plays a sound, then,
 * unless motion is reduced, looks for a visible coins counter and sends a staggered group of coin
 * images to it. The coins are children of the counter's root canvas and are destroyed as they
 * land. Nothing here changes the player's balance or the counter's text.
 */
#include "ui/CoinsArrival.h"

#include <algorithm>
#include <vector>

#include "common/NumberText.h"
#include "core/Motion.h"
#include "engine/Audio.h"
#include "engine/Object.h"
#include "engine/Translation.h"
#include "engine/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "scenes/KitCounters.h"
#include "scenes/SpriteNames.h"
#include "services/GameToast.h"

namespace Fondant::Game::UI {

namespace {

constexpr const char* FlyingCoinName = "FlyingCoin";

// The coins counter the player can see now, or none.
Lumo::UI::Text* VisibleCoinsCounter() {
    for (const Scenes::KitCounters* counters : Lumo::Object::FindObjectsOfType<Scenes::KitCounters>()) {
        // A scene may hold counters that are switched off; the first one active in the hierarchy
        // is taken.
        if (counters->coinsText != nullptr && counters->coinsText->GetObject()->ActiveInHierarchy()) {
            return counters->coinsText;
        }
    }
    return nullptr;
}

void Fly(Lumo::UI::Text* counter) {
    Lumo::UI::RectTransform* counterRect = counter->GetRectTransform();
    Lumo::UI::Canvas* canvas = counterRect->RootCanvas();
    auto* root = canvas ? canvas->GetObject()->GetComponent<Lumo::UI::RectTransform>() : nullptr;
    if (root == nullptr) {
        return;
    }
    const Lumo::Rect area = root->GetRect();
    const Lumo::Rect screen = root->ScreenRect();
    // From where the toasts stand to the counter, in the canvas's own units from its corner.
    const auto corner = [&](Lumo::Vec2 point) {
        const Lumo::Vec2 local = root->ScreenToLocal(point);
        // Coins are anchored at the canvas's lower left corner, so the rectangle's own origin is
        // taken off. If area.x is -540, a local x of 0 becomes 540.
        return Lumo::Vec2{local.x - area.x, local.y - area.y};
    };
    const Lumo::Vec2 from = corner({screen.x + screen.width * 0.5f, screen.y + screen.height * 0.5f});
    const Lumo::Vec2 to = corner(counterRect->ScreenRect().Center());
    Lumo::Object* counterObject = counter->GetObject();
    for (int i = 0; i < CoinsArrival::FlyingCoins; ++i) {
        Lumo::UI::Image* coin =
            Lumo::UI::Controls::CreateImage(FlyingCoinName, canvas->GetObject(), Scenes::SpriteNames::Coin);
        coin->raycastTarget = false;
        Lumo::UI::RectTransform* rect = coin->GetRectTransform();
        rect->anchorMin = {0, 0};
        rect->anchorMax = {0, 0};
        rect->sizeDelta = {72, 72};
        // A small fan around the start, so the coins leave as a handful, not a line.
        const float spread = static_cast<float>(i - CoinsArrival::FlyingCoins / 2) * 26.0f;
        // With eight coins the spread runs from -104 to 78. The height varies by a fixed pattern
        // rather than at random: coins 0, 1, 2 and 3 start at -30, 7, -16 and 21.
        const Lumo::Vec2 start{from.x + spread, from.y + static_cast<float>((i * 37) % 60) - 30};
        rect->anchoredPosition = start;
        // Hidden while waiting for its delay; the tween's first step makes it visible.
        coin->color.a = 0;
        Lumo::Object* coinObject = coin->GetObject();
        Lumo::Tween::Value(
            0, 1, CoinsArrival::FlySeconds,
            [rect, coin, start, to](float k) {
                // Zero at both ends and 120 at k = 0.5, so the path still starts and finishes
                // exactly on its two points.
                const float arc = 4 * k * (1 - k) * 120.0f;  // up and over into the counter
                rect->anchoredPosition = start + (to - start) * k + Lumo::Vec2{0, arc};
                coin->color.a = 1;
            },
            Lumo::Ease::InQuad, coinObject)
            .SetDelay(CoinsArrival::Stagger * static_cast<float>(i))
            .OnComplete([coinObject, counterObject, last = i == CoinsArrival::FlyingCoins - 1] {
                Lumo::Object::Destroy(coinObject);
                // Flights last equally long and delays grow with the index, so the last coin lands
                // last, at 7 * 0.06 + 0.7 = 1.12 seconds, and the counter pulses once instead of
                // eight times.
                if (last) {
                    counterObject->SetLocalScale({1.3f, 1.3f, 1});
                    Lumo::Tween::Scale(counterObject, Lumo::Vec3::One(), 0.25f, Lumo::Ease::OutBack);
                }
            });
    }
}

}  // namespace

std::string CoinsArrival::AmountText(std::int64_t amount) {
    return Lumo::Translation::Format(_("coin +{0}"), {Common::NumberText::Grouped(amount)});
}

void CoinsArrival::Celebrate(std::int64_t amount, const std::string& message) {
    // Zero or negative amounts get no toast, sound or coins.
    if (amount <= 0) {
        return;
    }
    GameToast::Show(message.empty() ? AmountText(amount) : message);
    // Registers the sound on first use, so callers need not load it beforehand.
    if (!Lumo::Audio::IsRegistered(Sound)) {
        Lumo::Audio::AddSounds({Sound});
    }
    Lumo::Audio::PlaySound(Sound);
    if (Core::Motion::Reduced()) {
        return;
    }
    // With no counter on screen the coins have no target, and the toast and sound stand alone.
    if (Lumo::UI::Text* counter = VisibleCoinsCounter()) {
        Fly(counter);
    }
}

int CoinsArrival::InFlight() {
    int count = 0;
    for (const Lumo::UI::Image* image : Lumo::Object::FindObjectsOfType<Lumo::UI::Image>()) {
        // A landed coin can still be found after Destroy, so those marked destroyed are left out.
        count += image->GetObject()->Name() == FlyingCoinName && !image->GetObject()->IsDestroyed() ? 1 : 0;
    }
    return count;
}

}  // namespace Fondant::Game::UI
