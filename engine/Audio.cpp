/*
 * Keeps one process-wide sound state that the static methods share. An effect must be registered
 * before it plays; it then enters the history and goes to the output callback if one is set and
 * effects are not muted. Music takes a separate path: it needs no registration, leaves no history,
 * and its chosen name outlives muting.
 */
#include "Audio.h"

#include <algorithm>
#include <set>

#include "Log.h"

namespace Lumo {

namespace {
constexpr size_t MaxHistory = 256;
struct AudioState {
    // The transparent comparator lets a string_view be looked up without building a string.
    std::multiset<std::string, std::less<>> clips;  // registered by several owners at once
    std::vector<Audio::Played> history;
    Audio::Output output;
    bool muted = false;
    std::string music;
    bool musicMuted = false;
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
            // Erasing by iterator drops one registration; erasing by name would drop those of the
            // other owners too.
            State().clips.erase(it);
        }
    }
}

bool Audio::IsRegistered(std::string_view name) {
    return State().clips.find(name) != State().clips.end();
}

void Audio::PlaySound(std::string_view name, bool loop) {
    if (!IsRegistered(name)) {
        Log::Warning("Sound not registered: " + std::string(name));
        return;
    }
    AudioState& s = State();
    s.history.push_back({std::string(name), loop});
    // Trim in halves so a long session costs amortised constant time per sound.
    if (s.history.size() >= 2 * MaxHistory) {
        // At 512 entries the oldest 256 go, so counts from PlayCount can fall during a long
        // session.
        s.history.erase(s.history.begin(), s.history.begin() + MaxHistory);
    }
    // Recorded above first, so muted or headless plays still count.
    if (s.output && !s.muted) {
        s.output(std::string(name), loop, false, Channel::Effects);
    }
}

void Audio::StopSound(std::string_view name) {
    // Not gated by the mute switch, so a loop started before muting can still be stopped.
    if (State().output) {
        State().output(std::string(name), false, true, Channel::Effects);
    }
}

void Audio::SetMuted(bool muted) {
    State().muted = muted;
}
bool Audio::Muted() {
    return State().muted;
}

const std::vector<Audio::Played>& Audio::History() {
    return State().history;
}

int Audio::PlayCount(std::string_view name) {
    const auto& h = State().history;
    return static_cast<int>(
        std::count_if(h.begin(), h.end(), [&](const Played& p) { return p.name == name; }));
}

void Audio::ClearHistory() {
    State().history.clear();
}

void Audio::SetOutput(Output output) {
    AudioState& s = State();
    s.output = std::move(output);
    // Music chosen before an output existed starts here.
    if (s.output && MusicPlaying()) {
        s.output(s.music, true, false, Channel::Music);
    }
}

void Audio::PlayMusic(std::string_view name) {
    AudioState& s = State();
    if (s.music == name) {
        return;  // already on: the track goes on without a restart
    }
    // Must run before the new name is stored, because the stop request carries the old one.
    StopMusic();
    s.music = std::string(name);
    if (s.output && !s.musicMuted && !s.music.empty()) {
        s.output(s.music, true, false, Channel::Music);
    }
}

void Audio::StopMusic() {
    AudioState& s = State();
    if (s.output && !s.music.empty()) {
        s.output(s.music, false, true, Channel::Music);
    }
    s.music.clear();
}

void Audio::SetMusicMuted(bool muted) {
    AudioState& s = State();
    if (s.musicMuted == muted) {
        return;
    }
    s.musicMuted = muted;
    if (s.output && !s.music.empty()) {
        // Muting sends loop false, stop true; unmuting sends the reverse, which starts the kept
        // track again.
        s.output(s.music, !muted, muted, Channel::Music);
    }
}

bool Audio::MusicMuted() {
    return State().musicMuted;
}
const std::string& Audio::CurrentMusic() {
    return State().music;
}
bool Audio::MusicPlaying() {
    return !State().music.empty() && !State().musicMuted;
}

// The output and both mute switches survive, and no stop request is sent.
void Audio::Reset() {
    State().clips.clear();
    State().history.clear();
    State().music.clear();
}

}  // namespace Lumo
