#pragma once

#include <string>

#include "engine/Component.h"
#include "ui/ComplimentType.h"

namespace Fondant::Game::UI {

// A pooled text that praises a long cascade, then hands itself back to its pool.
class ComplimentText : public Lumo::Component {
public:
    float lifetime = 1.2f;

    void Show(ComplimentType type);
    static std::string TextFor(ComplimentType type);
    ComplimentType Shown() const { return shown; }

protected:
    void OnEnable() override;
    void Update() override;

private:
    float age = 0;
    ComplimentType shown = ComplimentType::Good;
};

}  // namespace Fondant::Game::UI
