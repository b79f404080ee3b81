/*
 * Hands out script lines one by one without holding up the game. Text and files are split into
 * lines before the first Poll, while standard input is collected by a detached thread into a
 * locked queue that Poll empties. Both count lines from 1, blank ones included, so an error names
 * the line as the writer sees it.
 */
#include "ScriptSource.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "ScriptCommand.h"

namespace Fondant::App {

namespace {

class TextSource : public ScriptSource {
public:
    explicit TextSource(const std::string& text) {
        std::istringstream in(text);
        // A final newline adds no empty line: "a\nb\n" gives two lines.
        for (std::string line; std::getline(in, line);) {
            lines.push_back(std::move(line));
        }
    }
    Next Poll() override {
        if (next >= lines.size()) {
            // A default Next is in state Ended, so polling past the end keeps giving the same
            // answer.
            return {};
        }
        ++next;
        return {State::Line, lines[next - 1], static_cast<int>(next)};
    }
    std::string FirstError() const override {
        for (size_t i = 0; i < lines.size(); ++i) {
            const ParsedLine parsed = ScriptCommand::ParseLine(lines[i], static_cast<int>(i + 1));
            if (!parsed.Ok()) {
                return parsed.error;
            }
        }
        return {};
    }

private:
    std::vector<std::string> lines;
    size_t next = 0;
};

// The reader thread outlives nothing it shares: the queue is held by both sides, and the thread
// is left blocked in its read when the game ends.
struct LineQueue {
    std::mutex lock;
    std::deque<std::string> lines;
    bool ended = false;
};

class InputSource : public ScriptSource {
public:
    InputSource() : queue(std::make_shared<LineQueue>()) {
        // The thread captures its own shared_ptr, so the queue stays alive even if the source is
        // destroyed first.
        std::thread([queue = queue] {
            char* buffer = nullptr;
            size_t capacity = 0;
            while (true) {
                // Read before taking the lock: this call blocks while the writer is silent, and
                // Poll would block with it. A read error gives -1 just like the end of input.
                const ssize_t length = ::getline(&buffer, &capacity, stdin);
                const std::lock_guard guard(queue->lock);
                if (length < 0) {
                    queue->ended = true;
                    break;
                }
                std::string line(buffer, static_cast<size_t>(length));
                // The last line may come without a newline and is then kept whole.
                if (!line.empty() && line.back() == '\n') {
                    line.pop_back();
                }
                queue->lines.push_back(std::move(line));
            }
            std::free(buffer);
        }).detach();
    }
    Next Poll() override {
        const std::lock_guard guard(queue->lock);
        // Queued lines go out before `ended` is looked at, so none are lost when input closes
        // early.
        if (!queue->lines.empty()) {
            Next next{State::Line, std::move(queue->lines.front()), ++lineNumber};
            queue->lines.pop_front();
            return next;
        }
        return {queue->ended ? State::Ended : State::Waiting, {}, lineNumber};
    }

private:
    std::shared_ptr<LineQueue> queue;
    int lineNumber = 0;
};

}  // namespace

std::unique_ptr<ScriptSource> ScriptSource::FromText(std::string text) {
    return std::make_unique<TextSource>(text);
}

std::unique_ptr<ScriptSource> ScriptSource::FromFile(const std::filesystem::path& path, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    std::string text;
    // Taken right after fopen, before another call can change errno.
    int problem = file ? 0 : errno;
    if (file) {
        char chunk[4096];
        size_t got = 0;
        while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
            text.append(chunk, got);
        }
        // fread returns 0 both at the end and on an error, so ferror decides. A directory, for
        // instance, can be opened on Linux but fails here, and text read before an error is
        // discarded.
        problem = std::ferror(file) ? (errno ? errno : EIO) : 0;
        std::fclose(file);
    }
    if (problem != 0) {
        error = "cannot read the script " + path.string() + ": " + std::strerror(problem);
        return nullptr;
    }
    return FromText(std::move(text));
}

std::unique_ptr<ScriptSource> ScriptSource::FromStandardInput() {
    return std::make_unique<InputSource>();
}

}  // namespace Fondant::App
