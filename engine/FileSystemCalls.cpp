/*
 * Passes each file operation straight to the matching POSIX call, adding no retry or error
 * handling, so short writes, EINTR and errno are left to callers such as ReplaceFile.
 */
#include "FileSystemCalls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace Lumo {

int FileSystemCalls::Open(const char* path, int flags, mode_t mode) {
    return ::open(path, flags, mode);
}

ssize_t FileSystemCalls::Read(int fd, void* buffer, size_t size) {
    return ::read(fd, buffer, size);
}

ssize_t FileSystemCalls::Write(int fd, const void* data, size_t size) {
    return ::write(fd, data, size);
}

int FileSystemCalls::Sync(int fd) {
    return ::fsync(fd);
}

int FileSystemCalls::Close(int fd) {
    return ::close(fd);
}

int FileSystemCalls::Rename(const char* from, const char* to) {
    return ::rename(from, to);
}

int FileSystemCalls::Unlink(const char* path) {
    return ::unlink(path);
}

int FileSystemCalls::MakeDirectory(const char* path, mode_t mode) {
    return ::mkdir(path, mode);
}

int FileSystemCalls::OpenDirectory(const char* path) {
    // O_DIRECTORY makes the open fail with ENOTDIR when the path names something else; O_CLOEXEC
    // keeps the descriptor out of programs started by exec.
    return ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

int FileSystemCalls::SyncDirectory(int fd) {
    return ::fsync(fd);
}

FileSystemCalls& FileSystemCalls::System() {
    static FileSystemCalls calls;
    return calls;
}

}  // namespace Lumo
