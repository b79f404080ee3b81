#pragma once

// A file-system seam for the stores' failing-disk and crash tests: it fails or kills the
// process at one chosen step of a write.

#include <signal.h>

#include <cerrno>

#include "engine/FileSystemCalls.h"

namespace FileFaults {

enum class Step { Open, Write, Sync, Close, Rename, DirectoryOpen, DirectorySync };

inline const char* StepName(Step step) {
    static const char* const names[] = {"open",   "write",          "sync",          "close",
                                        "rename", "directory open", "directory sync"};
    return names[static_cast<int>(step)];
}

// Watches the calls of one write. At the chosen step it either fails with `error` or, with
// `kill` set, takes the process down: before the call (`before`) or right after it succeeded. A
// failing or killing write step first writes half of what it was given.
class StepFault : public Lumo::FileSystemCalls {
public:
    Step step = Step::Open;
    int error = EIO;
    bool kill = false;
    bool before = false;
    bool armed = true;

    int Open(const char* path, int flags, mode_t mode) override {
        return Around(Step::Open, [&] { return Lumo::FileSystemCalls::Open(path, flags, mode); });
    }
    ssize_t Write(int fd, const void* data, size_t size) override {
        if (Hits(Step::Write) && size > 1) {
            const ssize_t half = Lumo::FileSystemCalls::Write(fd, data, size / 2);
            if (kill) {
                ::raise(SIGKILL);
            }
            armed = false;
            nextWriteFails = true;
            return half;
        }
        if (nextWriteFails) {
            nextWriteFails = false;
            errno = error;
            return -1;
        }
        return Lumo::FileSystemCalls::Write(fd, data, size);
    }
    int Sync(int fd) override {
        return Around(Step::Sync, [&] { return Lumo::FileSystemCalls::Sync(fd); });
    }
    int Close(int fd) override {
        return Around(Step::Close, [&] { return Lumo::FileSystemCalls::Close(fd); });
    }
    int Rename(const char* from, const char* to) override {
        return Around(Step::Rename, [&] { return Lumo::FileSystemCalls::Rename(from, to); });
    }
    int OpenDirectory(const char* path) override {
        return Around(Step::DirectoryOpen, [&] { return Lumo::FileSystemCalls::OpenDirectory(path); });
    }
    int SyncDirectory(int fd) override {
        return Around(Step::DirectorySync, [&] { return Lumo::FileSystemCalls::SyncDirectory(fd); });
    }

private:
    bool Hits(Step s) const { return armed && s == step; }

    template <typename Call>
    auto Around(Step s, Call call) -> decltype(call()) {
        if (!Hits(s)) {
            return call();
        }
        armed = false;
        if (kill) {
            if (before) {
                ::raise(SIGKILL);
            }
            const auto result = call();
            ::raise(SIGKILL);
            return result;
        }
        if (s == Step::Close) {
            call();  // the descriptor is gone either way
        }
        errno = error;
        return -1;
    }

    bool nextWriteFails = false;
};

}  // namespace FileFaults
