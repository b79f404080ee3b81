#include "Resources.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <sstream>
#include <thread>

#include "Log.h"
#include "Paths.h"
#include "Time.h"

namespace Lumo {

namespace {
std::optional<std::string> ReadFile(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Keeps resource paths inside the resources folder.
bool SafeRelative(std::string_view path) {
    if (path.empty() || path.front() == '/') {
        return false;
    }
    const std::filesystem::path p{std::string(path)};
    return std::none_of(p.begin(), p.end(), [](const std::filesystem::path& part) { return part == ".."; });
}

std::optional<std::filesystem::path> ResolveResource(std::string_view path) {
    if (!SafeRelative(path)) {
        return std::nullopt;
    }
    const std::filesystem::path base = Paths::ResourcesPath() / std::string(path);
    for (const char* ext : {".json", ".txt", ""}) {
        std::filesystem::path candidate = base;
        candidate += ext;
        std::error_code ec;
        if (std::filesystem::is_regular_file(candidate, ec)) {
            return candidate;
        }
    }
    return std::nullopt;
}

std::atomic<float> gArtificialDelay{0};
}  // namespace

std::optional<std::string> Resources::LoadText(std::string_view path) {
    auto file = ResolveResource(path);
    std::optional<std::string> text = file ? ReadFile(*file) : std::nullopt;
    if (!text) {
        Log::Warning("Resource not found: " + std::string(path));
    }
    return text;
}

bool Resources::Exists(std::string_view path) { return ResolveResource(path).has_value(); }

std::vector<std::string> Resources::List(std::string_view folder) {
    std::vector<std::string> names;
    if (!folder.empty() && !SafeRelative(folder)) {
        return names;
    }
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(Paths::ResourcesPath() / std::string(folder), ec)) {
        if (entry.is_regular_file()) {
            names.push_back(entry.path().stem().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct WebRequest::State {
    mutable std::mutex mutex;
    bool finished = false;
    bool ok = false;
    std::string text;
    std::string error;
    double deadline = 0;  // engine real time
    std::thread worker;
    ~State() {
        if (worker.joinable()) {
            worker.detach();
        }
    }
};

std::shared_ptr<WebRequest> WebRequest::Get(std::string relativePath, float timeoutSeconds) {
    auto state = std::make_shared<State>();
    state->deadline = Time::RealtimeSinceStartup() + timeoutSeconds;
    if (!SafeRelative(relativePath)) {
        state->finished = true;
        state->error = "Invalid streaming asset path: " + relativePath;
        return std::make_shared<WebRequest>(state);
    }
    const std::filesystem::path file = Paths::StreamingAssetsPath() / relativePath;
    const float delay = gArtificialDelay.load();
    std::weak_ptr<State> weak = state;
    state->worker = std::thread([weak, file, delay, relativePath] {
        if (delay > 0) {
            std::this_thread::sleep_for(std::chrono::duration<float>(delay));
        }
        auto text = ReadFile(file);
        if (auto s = weak.lock()) {
            std::lock_guard lock(s->mutex);
            if (s->finished) {
                return;
            }
            s->finished = true;
            if (text) {
                s->ok = true;
                s->text = std::move(*text);
            } else {
                s->error = "Streaming asset not found: " + relativePath;
            }
        }
    });
    return std::make_shared<WebRequest>(state);
}

bool WebRequest::IsDone() const {
    std::lock_guard lock(state->mutex);
    if (!state->finished && Time::RealtimeSinceStartup() >= state->deadline) {
        state->finished = true;
        state->error = "Request timed out";
    }
    return state->finished;
}

bool WebRequest::Succeeded() const {
    IsDone();
    std::lock_guard lock(state->mutex);
    return state->ok;
}

std::string WebRequest::Text() const {
    std::lock_guard lock(state->mutex);
    return state->text;
}

std::string WebRequest::Error() const {
    std::lock_guard lock(state->mutex);
    return state->error;
}

void WebRequest::SetArtificialDelay(float seconds) { gArtificialDelay = seconds; }

}  // namespace Lumo
