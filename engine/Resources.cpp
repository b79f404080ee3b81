#include "Resources.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>

#include "Log.h"
#include "Paths.h"
#include "Time.h"

namespace Lumo {

namespace {
// One read into a string of the file's size: levels are read at every play.
std::optional<std::string> ReadFile(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) {
        return std::nullopt;
    }
    const std::streamoff size = in.tellg();
    if (size < 0) {
        return std::nullopt;
    }
    std::string text(static_cast<size_t>(size), '\0');
    in.seekg(0);
    in.read(text.data(), size);
    if (in.bad()) {
        return std::nullopt;
    }
    // A file that changed size meanwhile is read as it is now.
    text.resize(static_cast<size_t>(in.gcount()));
    if (in) {
        text.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return text;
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

bool Resources::Exists(std::string_view path) {
    return ResolveResource(path).has_value();
}

std::vector<std::string> Resources::List(std::string_view folder) {
    std::vector<std::string> names;
    if (!folder.empty() && !SafeRelative(folder)) {
        return names;
    }
    std::error_code ec;
    for (const auto& entry :
         std::filesystem::directory_iterator(Paths::ResourcesPath() / std::string(folder), ec)) {
        if (entry.is_regular_file()) {
            names.push_back(entry.path().stem().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The read itself is a local file and quick; what makes the request asynchronous is that its
// answer arrives on a later frame, and when it arrives is measured on the engine's clock, so a
// headless run on the virtual clock sees the same answer as a real one.
struct WebRequest::State {
    bool finished = false;
    bool ok = false;
    std::string text;
    std::string error;
    std::optional<std::string> result;
    std::string path;
    int64_t startFrame = 0;
    double readyAt = 0;   // engine real time
    double deadline = 0;  // engine real time
};

std::shared_ptr<WebRequest> WebRequest::Get(std::string relativePath, float timeoutSeconds) {
    auto state = std::make_shared<State>();
    const double now = Time::RealtimeSinceStartup();
    state->deadline = now + timeoutSeconds;
    state->readyAt = now + gArtificialDelay.load();
    state->startFrame = Time::FrameCount();
    state->path = relativePath;
    if (!SafeRelative(relativePath)) {
        state->finished = true;
        state->error = "Invalid streaming asset path: " + relativePath;
        return std::make_shared<WebRequest>(state);
    }
    state->result = ReadFile(Paths::StreamingAssetsPath() / relativePath);
    return std::make_shared<WebRequest>(state);
}

bool WebRequest::IsDone() const {
    if (state->finished) {
        return true;
    }
    const double now = Time::RealtimeSinceStartup();
    const bool arrived = Time::FrameCount() > state->startFrame && now >= state->readyAt;
    if (arrived && state->readyAt <= state->deadline) {
        state->finished = true;
        if (state->result) {
            state->ok = true;
            state->text = std::move(*state->result);
        } else {
            state->error = "Streaming asset not found: " + state->path;
        }
    } else if (now >= state->deadline) {
        state->finished = true;
        state->error = "Request timed out: " + state->path;
    }
    return state->finished;
}

bool WebRequest::Succeeded() const {
    return IsDone() && state->ok;
}

std::string WebRequest::Text() const {
    return state->text;
}

std::string WebRequest::Error() const {
    return state->error;
}

void WebRequest::SetArtificialDelay(float seconds) {
    gArtificialDelay = seconds;
}

}  // namespace Lumo
