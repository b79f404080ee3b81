#pragma once

#include <filesystem>
#include <string>

namespace Lumo {

// One program at a time per data directory: an exclusive flock on a file inside it, held for
// the life of this object. The kernel drops the lock when the process ends however it ends
// (a crash, kill -9), so a stale lock never blocks the next start; the file itself stays.
class InstanceLock {
public:
    static constexpr const char* FileName = "fondant.lock";

    enum class Result { Acquired, Busy, Failed };

    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Creates the directory (private to the user) when missing and takes the lock without
    // waiting. Busy: another process holds it. Failed: `problem` says what went wrong.
    Result Acquire(const std::filesystem::path& directory, std::string& problem);
    bool Held() const { return fd >= 0; }

private:
    int fd = -1;
};

}  // namespace Lumo
