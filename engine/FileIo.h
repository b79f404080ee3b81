#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Lumo {

class FileSystemCalls;

// Writes all of `data` to the descriptor, going on after short writes and interrupts. False on
// any other error, with errno set by the failed write.
bool WriteAll(int fd, std::string_view data);

// The step of a file operation that failed: the system's error number, what was being done
// ("Unable to write") and the file or directory it was done to.
struct FileFailure {
    int error = 0;
    std::string what;
    std::filesystem::path path;
    // The new file is already in place: only the directory sync after the rename failed.
    bool replaced = false;

    // "<what> <path>: <system message>".
    std::string Message() const;
};

// Who may read a file that ReplaceFile writes: the player's and the server's files are the owner's
// alone (0600, whatever the umask); files meant to be shared, such as level files, follow the umask.
enum class FileAccess { Private, Shared };

// Replaces `path` with `text` so that a crash at any moment leaves either the old file or the new
// one, whole: a temporary file beside it is written, synced, closed and renamed over it, and the
// directory is synced so the rename itself is on the device. Empty when all of that succeeded.
// A failure before the rename leaves the old file untouched and removes the temporary one; a
// failed directory sync comes after the rename, so the new file is in place but not known to be
// durable. The temporary file is always made anew and never through a link, so whatever was
// planted under its name cannot redirect the write. The new file's mode replaces the old one's.
std::optional<FileFailure> ReplaceFile(FileSystemCalls& files, const std::filesystem::path& path,
                                       std::string_view text, FileAccess access = FileAccess::Private);

// Makes `dir` and any missing parents with mode 0700. An existing `dir` is tightened to 0700
// when others could reach it. Empty when `dir` is a usable directory afterwards.
std::optional<FileFailure> MakePrivateDirectories(const std::filesystem::path& dir);

// Tightens an existing file or directory to `mode` when it grants more; a missing one is fine.
std::optional<FileFailure> TightenMode(const std::filesystem::path& path, unsigned mode);

// Syncs a directory's entries (a file made, renamed or removed in it) through to the device.
std::optional<FileFailure> SyncDirectory(FileSystemCalls& files, const std::filesystem::path& dir);

}  // namespace Lumo
