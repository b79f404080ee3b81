/*
 * Takes an exclusive flock on a file in the data directory and keeps its descriptor open for as
 * long as the lock is wanted. Acquire creates the directory, opens the file and locks it, storing
 * the descriptor only once all three have worked. The destructor closes that descriptor, which
 * lets the lock go.
 */
#include "engine/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "engine/FileIo.h"

namespace Lumo {

InstanceLock::~InstanceLock() {
    if (fd >= 0) {
        ::close(fd);
    }
}

InstanceLock::Result InstanceLock::Acquire(const std::filesystem::path& directory, std::string& problem) {
    if (fd >= 0) {
        return Result::Acquired;
    }
    if (const auto failure = MakePrivateDirectories(directory)) {
        problem = failure->Message();
        return Result::Failed;
    }
    const std::filesystem::path file = directory / FileName;
    // Close-on-exec: a restart re-executes the program, which takes the lock afresh.
    const int opened = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (opened < 0) {
        problem = file.string() + ": " + std::strerror(errno);
        return Result::Failed;
    }
    int locked = 0;
    // A signal can interrupt the call, so EINTR alone is tried again; a lock held elsewhere fails
    // at once.
    do {
        locked = ::flock(opened, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        // Saved first, because close may overwrite errno.
        const int reason = errno;
        ::close(opened);
        if (reason == EWOULDBLOCK) {
            return Result::Busy;
        }
        problem = file.string() + ": " + std::strerror(reason);
        return Result::Failed;
    }
    fd = opened;
    return Result::Acquired;
}

}  // namespace Lumo
