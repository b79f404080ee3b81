/*
 * Stores progress documents on disk and reads text back, creating the directories they need. Write
 * turns the document into text before it touches the path, so a document that cannot be serialized
 * leaves the stored file as it was. Failures come in as errno values or FileFailure records and
 * leave as exceptions through Fail. Opening, reading, replacing and directory creation go through
 * Files(), which a caller can swap for another implementation.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "PlayerProgress.h"
#include "PlayerProgress_local.h"
#include "core/Errors.h"
#include "engine/FileIo.h"
#include "engine/FileSystemCalls.h"

namespace ProgressDetail {

using Lumo::FileSystemCalls;

namespace {
// Null selects the system's calls. The pointer is not owned, so a replacement must outlive its use
// here.
FileSystemCalls* gFiles = nullptr;

// A bare name such as "a.json" has an empty parent path; its entry stands in the current
// directory, hence ".".
std::filesystem::path ParentOf(const std::filesystem::path& path) {
    std::filesystem::path parent = path.parent_path();
    return parent.empty() ? std::filesystem::path(".") : parent;
}

[[noreturn]] void Fail(const Lumo::FileFailure& failure) {
    // Refused permission gets its own exception type, so callers can tell it from other I/O
    // failures.
    if (failure.error == EACCES || failure.error == EPERM) {
        throw Fondant::Core::AccessError(failure.Message(), failure.path, failure.error);
    }
    throw Fondant::Core::IoError(failure.Message(), failure.path, failure.error);
}

[[noreturn]] void Fail(int error, const std::string& what, const std::filesystem::path& path) {
    Fail(Lumo::FileFailure{error, what, path});
}

void SyncDirectoryOrFail(FileSystemCalls& files, const std::filesystem::path& dir) {
    if (const auto failure = Lumo::SyncDirectory(files, dir)) {
        Fail(*failure);
    }
}
}  // namespace

FileSystemCalls& Files() {
    return gFiles ? *gFiles : FileSystemCalls::System();
}

// Returns the previous override so the caller can put it back; null restores the system's calls.
FileSystemCalls* ReplaceFiles(FileSystemCalls* calls) {
    FileSystemCalls* previous = gFiles;
    gFiles = calls;
    return previous;
}

void WriteText(const std::filesystem::path& path, std::string_view text) {
    if (const auto failure = Lumo::ReplaceFile(Files(), path, text)) {
        Fail(*failure);
    }
}

bool ReadText(const std::filesystem::path& path, std::string& text) {
    FileSystemCalls& files = Files();
    const int fd = files.Open(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0) {
        // `text` is still untouched here, so a missing file leaves the caller's string as it was.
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
            // Saved first, because Close may overwrite errno.
            const int error = errno;
            files.Close(fd);
            Fail(error, "Unable to read", path);
        }
        if (n == 0) {
            break;
        }
        // A read may return less than asked, so only 0 ends the loop: 20000 bytes may arrive as
        // 16384, then 3616, then 0.
        text.append(buffer, static_cast<size_t>(n));
    }
    files.Close(fd);
    return true;
}

void EnsureDirectory(const std::filesystem::path& path) {
    FileSystemCalls& files = Files();
    if (files.MakeDirectory(path.c_str(), 0700) == 0) {
        // The new entry survives a power loss only once the parent directory is synced.
        SyncDirectoryOrFail(files, ParentOf(path));
        return;
    }
    int error = errno;
    // ENOENT means a parent is missing. With only "a" present, "a/b/c" first creates "a/b" and
    // syncs "a", then creates "c" and syncs "a/b". The root is its own parent, which ends the
    // recursion.
    if (error == ENOENT && path.has_parent_path() && path.parent_path() != path) {
        EnsureDirectory(path.parent_path());
        if (files.MakeDirectory(path.c_str(), 0700) == 0) {
            SyncDirectoryOrFail(files, ParentOf(path));
            return;
        }
        // Another process may have created it meanwhile; EEXIST then falls through to the check of
        // an existing directory.
        error = errno;
    }
    if (error != EEXIST) {
        Fail(error, "Unable to create directory", path);
    }
    // Something is there already: it must be a directory we can use, and the player's alone.
    const int fd = files.OpenDirectory(path.c_str());
    if (fd < 0) {
        Fail(errno, "Unable to open directory", path);
    }
    files.Close(fd);
    if (const auto failure = Lumo::TightenMode(path, 0700)) {
        Fail(*failure);
    }
}

}  // namespace ProgressDetail

void PlayerProgress::Write(const std::filesystem::path& path, const Document& document) {
    std::string text;
    try {
        text = ProgressDetail::Dump(document);
    } catch (const Fondant::Core::JsonError& error) {
        // Nothing was written; to the caller it is a file that could not be stored.
        throw Fondant::Core::StorageError("Unable to write " + path.string() + ": " + error.what(), path);
    }
    ProgressDetail::WriteText(path, text);
}

Lumo::FileSystemCalls* PlayerProgress::SetFileSystem(Lumo::FileSystemCalls* calls) {
    return ProgressDetail::ReplaceFiles(calls);
}
