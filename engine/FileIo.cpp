#include "FileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "FileSystemCalls.h"

namespace Lumo {

namespace {

std::filesystem::path ParentOf(const std::filesystem::path& path) {
    std::filesystem::path parent = path.parent_path();
    return parent.empty() ? std::filesystem::path(".") : parent;
}

// Like WriteAll, through the seam; a write that makes no progress counts as an I/O error.
bool WriteAllThrough(FileSystemCalls& files, int fd, std::string_view data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = files.Write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                errno = EIO;
            }
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool WriteAll(int fd, std::string_view data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string FileFailure::Message() const {
    return what + " " + path.string() + ": " + std::strerror(error);
}

std::optional<FileFailure> SyncDirectory(FileSystemCalls& files, const std::filesystem::path& dir) {
    const int fd = files.OpenDirectory(dir.c_str());
    if (fd < 0) {
        return FileFailure{errno, "Unable to open directory", dir};
    }
    if (files.SyncDirectory(fd) != 0) {
        const int error = errno;
        files.Close(fd);
        return FileFailure{error, "Unable to sync directory", dir};
    }
    files.Close(fd);
    return std::nullopt;
}

std::optional<FileFailure> TightenMode(const std::filesystem::path& path, unsigned mode) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return errno == ENOENT ? std::nullopt : std::optional(FileFailure{errno, "Unable to inspect", path});
    }
    if (S_ISLNK(info.st_mode) || (info.st_mode & 07777 & ~mode) == 0) {
        return std::nullopt;
    }
    if (::chmod(path.c_str(), info.st_mode & 07777 & mode) != 0) {
        return FileFailure{errno, "Unable to restrict access to", path};
    }
    return std::nullopt;
}

std::optional<FileFailure> MakePrivateDirectories(const std::filesystem::path& dir) {
    if (dir.empty()) {
        return std::nullopt;
    }
    std::error_code ec;
    if (std::filesystem::is_directory(dir, ec)) {
        return TightenMode(dir, 0700);
    }
    const std::filesystem::path parent = dir.parent_path();
    if (!parent.empty() && parent != dir) {
        if (auto failure = MakePrivateDirectories(parent)) {
            return failure;
        }
    }
    // mkdir honours the umask, which can only take bits away from 0700.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        return FileFailure{errno, "Unable to create directory", dir};
    }
    if (!std::filesystem::is_directory(dir, ec)) {
        return FileFailure{ENOTDIR, "Unable to create directory", dir};
    }
    return std::nullopt;
}

std::optional<FileFailure> ReplaceFile(FileSystemCalls& files, const std::filesystem::path& path,
                                       std::string_view text, FileAccess access) {
    std::filesystem::path tmp = path;
    tmp += ".tmp";
    // The exclusive open refuses anything already under the name instead of writing through it.
    // A temporary file left by a crash, or a link planted in its place, is then removed (unlink
    // removes a link itself, never its target) and the open tried once more; the name is
    // nearly always free, so the common case pays for no removal.
    const mode_t mode = access == FileAccess::Private ? 0600 : 0644;
    constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = files.Open(tmp.c_str(), flags, mode);
    if (fd < 0 && errno == EEXIST) {
        files.Unlink(tmp.c_str());
        fd = files.Open(tmp.c_str(), flags, mode);
    }
    if (fd < 0) {
        return FileFailure{errno, "Unable to create", tmp};
    }
    // A umask can only take bits away from 0600; this gives the owner read and write back.
    if (access == FileAccess::Private && ::fchmod(fd, 0600) != 0) {
        const int error = errno;
        files.Close(fd);
        files.Unlink(tmp.c_str());
        return FileFailure{error, "Unable to restrict access to", tmp};
    }
    // Until the rename the target is untouched; a failed attempt only leaves a temporary file,
    // which we remove so it does not linger.
    std::optional<FileFailure> failure;
    if (!WriteAllThrough(files, fd, text)) {
        failure = FileFailure{errno, "Unable to write", tmp};
    } else if (files.Sync(fd) != 0) {
        failure = FileFailure{errno, "Unable to flush", tmp};
    }
    if (failure) {
        files.Close(fd);
        files.Unlink(tmp.c_str());
        return failure;
    }
    if (files.Close(fd) != 0) {
        const int error = errno;
        files.Unlink(tmp.c_str());
        return FileFailure{error, "Unable to close", tmp};
    }
    if (files.Rename(tmp.c_str(), path.c_str()) != 0) {
        const int error = errno;
        files.Unlink(tmp.c_str());
        return FileFailure{error, "Unable to replace", path};
    }
    // The rename lives in the directory: until that is on the device too, a power cut can bring
    // back the old file after the caller was told the new one is stored.
    failure = SyncDirectory(files, ParentOf(path));
    if (failure) {
        failure->replaced = true;
    }
    return failure;
}

}  // namespace Lumo
