#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "ui/ComplimentType.h"

namespace Fondant::Game::UI {

// A pooled text that praises a long cascade or a combination, then hands itself back to its
// pool. The longer the chain, the bigger and warmer it shows.
class ComplimentText : public Lumo::Component {
public:
    float lifetime = 1.2f;
    // The letters' shadow, and the widest a callout may grow on the 1080-wide canvas.
    static constexpr Lumo::Color ShadowColor{0.22f, 0.04f, 0.18f, 0.75f};
    static constexpr float MaxWidth = 940;

    void Show(ComplimentType type);
    // Any words, at `strength` 1 (a small chain) to 3 (the biggest).
    void ShowWords(const std::string& words, int strength);
    const std::string& Words() const { return words; }
    float Grown() const { return grown; }
    static std::string TextFor(ComplimentType type);
    ComplimentType Shown() const { return shown; }

protected:
    void OnEnable() override;
    void Update() override;

private:
    float age = 0;
    float grown = 1;
    std::string words;
    ComplimentType shown = ComplimentType::Good;
};

}  // namespace Fondant::Game::UI
