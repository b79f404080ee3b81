#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Component.h"
#include "Math.h"

namespace Lumo {

// A sprite drawn centred on its object. `size` is in world units before the object's scale;
// sprites are SVG files in assets/Sprites named by `sprite` (no extension).
class SpriteRenderer : public Component {
public:
    std::string sprite;
    Color color = Color::White();
    int sortingOrder = 0;
    Vec2 size{1, 1};

    Rect Bounds() const;  // world bounds
};

// Named triggers. Headless the engine only records them; the SDL backend animates them.
class Animator : public Component {
public:
    void SetTrigger(const std::string& trigger);
    void ResetTrigger(const std::string& trigger);
    const std::string& LastTrigger() const;  // empty when idle
    double LastTriggerTime() const { return lastTriggerTime; }
    // The most recent triggers, oldest first (bounded).
    std::vector<std::string> History() const;
    int Count(const std::string& trigger) const;
    void ClearHistory();

protected:
    void OnDisable() override;

private:
    uint16_t lastTrigger = UINT16_MAX;  // a name's number in the engine's table of trigger names
    double lastTriggerTime = 0;
    std::vector<uint16_t> history;
};

// A burst of pieces thrown out from the object's centre. `sprite` empty: soft round dots.
class ParticleSystem : public Component {
public:
    float duration = 0.6f;
    Color color = Color::White();
    std::string sprite;
    int count = 12;
    float reach = 0.9f;       // world units a piece travels
    float pieceSize = 0.22f;  // world units
    float gravity = 0;        // world units a piece drops by the end, on top of its flight
    float spin = 0;           // turns a piece makes over the burst
    void Play();
    void Stop();
    bool IsPlaying() const;
    int PlayCount() const { return playCount; }
    double StartTime() const { return startTime; }

private:
    int playCount = 0;
    double startTime = -1;
    bool stopped = true;
};

}  // namespace Lumo
