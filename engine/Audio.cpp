#include "Audio.h"

#include <algorithm>
#include <set>

#include "Log.h"

namespace Lumo {

namespace {
constexpr size_t MaxHistory = 256;
struct AudioState {
    std::multiset<std::string, std::less<>> clips;  // registered by several owners at once
    std::vector<Audio::Played> history;
    Audio::Output output;
    bool muted = false;
};
AudioState& State() {
    static AudioState state;
    return state;
}
}  // namespace

void Audio::AddSounds(const std::vector<std::string>& names) {
    for (const auto& name : names) {
        State().clips.insert(name);
    }
}

void Audio::RemoveSounds(const std::vector<std::string>& names) {
    for (const auto& name : names) {
        auto it = State().clips.find(name);
        if (it != State().clips.end()) {
            State().clips.erase(it);
        }
    }
}

bool Audio::IsRegistered(std::string_view name) { return State().clips.find(name) != State().clips.end(); }

void Audio::PlaySound(std::string_view name, bool loop) {
    if (!IsRegistered(name)) {
        Log::Warning("Sound not registered: " + std::string(name));
        return;
    }
    AudioState& s = State();
    s.history.push_back({std::string(name), loop});
    // Trim in halves so a long session costs amortised constant time per sound.
    if (s.history.size() >= 2 * MaxHistory) {
        s.history.erase(s.history.begin(), s.history.begin() + MaxHistory);
    }
    if (s.output && !s.muted) {
        s.output(std::string(name), loop, false);
    }
}

void Audio::StopSound(std::string_view name) {
    if (State().output) {
        State().output(std::string(name), false, true);
    }
}

void Audio::SetMuted(bool muted) { State().muted = muted; }
bool Audio::Muted() { return State().muted; }

const std::vector<Audio::Played>& Audio::History() { return State().history; }

int Audio::PlayCount(std::string_view name) {
    const auto& h = State().history;
    return static_cast<int>(std::count_if(h.begin(), h.end(), [&](const Played& p) { return p.name == name; }));
}

void Audio::ClearHistory() { State().history.clear(); }

void Audio::SetOutput(Output output) { State().output = std::move(output); }

void Audio::Reset() {
    State().clips.clear();
    State().history.clear();
}

}  // namespace Lumo
