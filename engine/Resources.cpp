#include "Resources.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <mutex>
#include <unordered_map>
#include <utility>

#include <sys/stat.h>

#include "Log.h"
#include "Paths.h"
#include "Time.h"

namespace Lumo {

namespace {
// One read into a string of the file's size.
std::optional<std::string> ReadWhole(const std::filesystem::path& file) {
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

// What a file's status says of its content: the same file, size and time of the last write.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    int64_t writtenNs = 0;
    bool operator==(const FileStamp&) const = default;
};

std::optional<FileStamp> StampOf(const std::filesystem::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    return FileStamp{status.st_dev, status.st_ino, status.st_size,
                     static_cast<int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec};
}

// Levels and the game's rules are read at every play (the bot plays a level thousands of times
// over). A file read before is served from memory while its stamp is unchanged; only files last
// written a while before they were read are kept, so a second write within the clock's tick
// (which would leave the stamp as it was) cannot hide behind the first.
constexpr int64_t SettledNs = 2'000'000'000;
std::mutex gKeptLock;
std::unordered_map<std::string, std::pair<FileStamp, std::string>> gKept;

std::optional<std::string> ReadFile(const std::filesystem::path& file) {
    const std::optional<FileStamp> stamp = StampOf(file);
    if (!stamp) {
        return std::nullopt;
    }
    {
        const std::lock_guard hold(gKeptLock);
        if (const auto it = gKept.find(file.native()); it != gKept.end() && it->second.first == *stamp) {
            return it->second.second;
        }
    }
    std::optional<std::string> text = ReadWhole(file);
    const int64_t nowNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
    if (text && StampOf(file) == stamp && nowNs - stamp->writtenNs > SettledNs) {
        const std::lock_guard hold(gKeptLock);
        gKept[file.native()] = {*stamp, *text};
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
