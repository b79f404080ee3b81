#include "popups/CoinSinkWiring.h"

#include <string>

#include "engine/Object.h"
#include "engine/SpriteRenderer.h"
#include "popups/Popup.h"
#include "scenes/GameScene.h"
#include "services/GameToast.h"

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
    sink.openPopup = [scene](std::string_view path, std::function<void()> onClosed) {
        Lumo::Object* opened = scene ? scene->OpenPopup(std::string(path), {}, true) : nullptr;
        if (!opened) {
            // No coin shop in this build: say why nothing happened.
            if (path == Common::CoinSinkPopup::CoinShopPath) {
                GameToast::Show("Not enough coins");
            }
            return;
        }
        if (auto* base = opened->GetComponent<Popup>(); base && onClosed) {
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
