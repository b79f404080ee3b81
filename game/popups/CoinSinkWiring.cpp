/*
 * Fills a CoinSinkPopup with three callbacks: close the popup, play its particles, and open
 * another popup by path. The first two look the popup up through a weak handle at each call and do
 * nothing once its object is gone.
 */
#include "popups/CoinSinkWiring.h"

#include <string>

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/SpriteRenderer.h"
#include "popups/Popup.h"
#include "scenes/GameScene.h"
#include "scenes/KitNavigation.h"

namespace Fondant::Game::Popups {

Common::CoinSinkPopup CoinSinkWiring::For(Popup& popup, Scenes::GameScene* scene) {
    Common::CoinSinkPopup sink;
    Lumo::Weak<Lumo::Object> self(popup.GetObject());
    sink.close = [self] {
        if (Lumo::Object* object = self.Get()) {
            if (auto* open = object->GetComponent<Popup>()) {
                open->Close();
            }
        }
    };
    sink.playParticles = [self] {
        if (Lumo::Object* object = self.Get()) {
            for (Lumo::ParticleSystem* particles :
                 object->GetComponentsInChildren<Lumo::ParticleSystem>(true)) {
                particles->Play();
            }
        }
    };
    // Outside the game scene popups open over the canvas the lending popup stands on.
    Lumo::Weak<Lumo::Object> canvas(popup.GetObject()->Parent());
    sink.openPopup = [scene, canvas](std::string_view path, std::function<void()> onClosed) {
        Lumo::Object* opened = Scenes::KitNavigation::OpenPopup(scene, canvas.Get(), std::string(path));
        // When nothing opens, onClosed is dropped without being called, so the caller's follow-up
        // does not run.
        if (!opened) {
            Lumo::Log::Warning("Popup missing: " + std::string(path));
            return;
        }
        if (auto* base = opened->GetComponent<Popup>(); base && onClosed) {
            // Chained, not overwritten: a handler the opened popup already has runs first, then
            // the caller's.
            const std::function<void()> previous = base->onClosed;
            base->onClosed = [previous, onClosed] {
                if (previous) {
                    previous();
                }
                onClosed();
            };
        }
    };
    return sink;
}

}  // namespace Fondant::Game::Popups
