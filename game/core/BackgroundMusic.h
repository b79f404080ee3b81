#pragma once

#include "engine/Component.h"

namespace Fondant::Core {

// The kit's music: one looping track on its own switch, kept across scene loads. The track
// starts with the first screen and goes on through every later one.
class BackgroundMusic : public Lumo::Component {
public:
    static constexpr const char* ObjectName = "BackgroundMusic";
    static constexpr const char* Track = "Music";

    // The live component, made on a persistent object when there is none.
    static BackgroundMusic* EnsureExists();
    // Follows the music switch: on plays the track, off silences it.
    static void SetEnabled(bool enabled);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    // The live one, so that each screen's check costs nothing instead of a walk of every object.
    static inline BackgroundMusic* live = nullptr;
};

}  // namespace Fondant::Core
