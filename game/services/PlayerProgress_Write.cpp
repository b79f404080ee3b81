#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "FileSystemCalls.h"
#include "PlayerProgress.h"
#include "PlayerProgress_local.h"
#include "core/Errors.h"

namespace ProgressDetail {

namespace {
FileSystemCalls* gFiles = nullptr;

[[noreturn]] void Fail(int error, const std::string& what, const std::filesystem::path& path) {
    std::string message = what + " " + path.string() + ": " + std::strerror(error);
    if (error == EACCES || error == EPERM) {
        throw Fondant::Core::AccessError(message);
    }
    throw Fondant::Core::IoError(message);
}

std::filesystem::path ParentOf(const std::filesystem::path& path) {
    std::filesystem::path parent = path.parent_path();
    return parent.empty() ? std::filesystem::path(".") : parent;
}

void WriteAll(FileSystemCalls& files, int fd, std::string_view text, const std::filesystem::path& path) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = files.Write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            Fail(n < 0 ? errno : EIO, "Unable to write", path);
        }
        done += static_cast<size_t>(n);
    }
}

void SyncDirectory(FileSystemCalls& files, const std::filesystem::path& dir) {
    const int fd = files.OpenDirectory(dir.c_str());
    if (fd < 0) {
        Fail(errno, "Unable to open directory", dir);
    }
    if (files.SyncDirectory(fd) != 0) {
        const int error = errno;
        files.Close(fd);
        Fail(error, "Unable to sync directory", dir);
    }
    files.Close(fd);
}
}  // namespace

FileSystemCalls& Files() {
    return gFiles ? *gFiles : FileSystemCalls::System();
}

FileSystemCalls* ReplaceFiles(FileSystemCalls* calls) {
    FileSystemCalls* previous = gFiles;
    gFiles = calls;
    return previous;
}

void WriteText(const std::filesystem::path& path, std::string_view text) {
    FileSystemCalls& files = Files();
    std::filesystem::path tmp = path;
    tmp += ".tmp";

    const int fd = files.Open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        Fail(errno, "Unable to create", tmp);
    }
    // Until the rename the target is untouched; a failed attempt only leaves a temporary file,
    // which we remove so it does not linger.
    try {
        WriteAll(files, fd, text, tmp);
        if (files.Sync(fd) != 0) {
            Fail(errno, "Unable to flush", tmp);
        }
    } catch (...) {
        files.Close(fd);
        files.Unlink(tmp.c_str());
        throw;
    }
    if (files.Close(fd) != 0) {
        const int error = errno;
        files.Unlink(tmp.c_str());
        Fail(error, "Unable to close", tmp);
    }
    if (files.Rename(tmp.c_str(), path.c_str()) != 0) {
        const int error = errno;
        files.Unlink(tmp.c_str());
        Fail(error, "Unable to replace", path);
    }
    // The rename lives in the directory: until that is on the device too, a power cut can bring
    // back the old file after the caller was told the new one is stored.
    SyncDirectory(files, ParentOf(path));
}

bool ReadText(const std::filesystem::path& path, std::string& text) {
    FileSystemCalls& files = Files();
    const int fd = files.Open(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0) {
        if (errno == ENOENT) {
            return false;
        }
        Fail(errno, "Unable to open", path);
    }
    text.clear();
    char buffer[16384];
    for (;;) {
        const ssize_t n = files.Read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            const int error = errno;
            files.Close(fd);
            Fail(error, "Unable to read", path);
        }
        if (n == 0) {
            break;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
    files.Close(fd);
    return true;
}

void EnsureDirectory(const std::filesystem::path& path) {
    FileSystemCalls& files = Files();
    if (files.MakeDirectory(path.c_str(), 0755) == 0) {
        SyncDirectory(files, ParentOf(path));
        return;
    }
    int error = errno;
    if (error == ENOENT && path.has_parent_path() && path.parent_path() != path) {
        EnsureDirectory(path.parent_path());
        if (files.MakeDirectory(path.c_str(), 0755) == 0) {
            SyncDirectory(files, ParentOf(path));
            return;
        }
        error = errno;
    }
    if (error != EEXIST) {
        Fail(error, "Unable to create directory", path);
    }
    // Something is there already: it must be a directory we can use.
    const int fd = files.OpenDirectory(path.c_str());
    if (fd < 0) {
        Fail(errno, "Unable to open directory", path);
    }
    files.Close(fd);
}

}  // namespace ProgressDetail

void PlayerProgress::Write(const std::filesystem::path& path, const Document& document) {
    ProgressDetail::WriteText(path, ProgressDetail::Dump(document));
}

FileSystemCalls* PlayerProgress::SetFileSystem(FileSystemCalls* calls) {
    return ProgressDetail::ReplaceFiles(calls);
}
