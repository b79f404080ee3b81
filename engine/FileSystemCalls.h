#pragma once

#include <sys/types.h>

#include <cstddef>

namespace Lumo {

// The handful of system calls the stores on disk (settings, player progress) make on files and
// directories. The default forwards to the operating system; tests derive from it to fail or stop
// a single step. Each call reports like the system call it wraps: -1 (and errno) on failure.
class FileSystemCalls {
public:
    virtual ~FileSystemCalls() = default;

    virtual int Open(const char* path, int flags, mode_t mode);
    virtual ssize_t Read(int fd, void* buffer, size_t size);
    virtual ssize_t Write(int fd, const void* data, size_t size);
    // Flushes a file's data and metadata through to the storage device.
    virtual int Sync(int fd);
    virtual int Close(int fd);
    // Atomically replaces `to` with `from` (or moves it there when `to` is missing).
    virtual int Rename(const char* from, const char* to);
    virtual int Unlink(const char* path);
    virtual int MakeDirectory(const char* path, mode_t mode);
    // Opens a directory only to sync its entries.
    virtual int OpenDirectory(const char* path);
    virtual int SyncDirectory(int fd);

    // The shared instance that talks to the operating system.
    static FileSystemCalls& System();
};

}  // namespace Lumo
