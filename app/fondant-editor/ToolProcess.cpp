/*
 * Runs a child program as its own process group and hands its standard output over line by line.
 * Start forks with a pipe and keeps the read end non-blocking, Poll drains it and reaps the child
 * once the pipe closes, and Kill ends the group and resets the state. pid above zero marks a
 * running child, and fd is open for just as long.
 */
#include "ToolProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace Fondant::Editor {

bool ToolProcess::Start(const std::vector<std::string>& args) {
    Kill();
    if (args.empty()) {
        return false;
    }
    int fds[2];
    if (::pipe(fds) != 0) {
        return false;
    }
    // execv wants writable char pointers, so argv points into this copy, which must stay unchanged
    // until the fork.
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (std::string& arg : copy) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    if (child == 0) {
        ::setpgid(0, 0);
        ::dup2(fds[1], STDOUT_FILENO);
        if (const int null = ::open("/dev/null", O_WRONLY); null >= 0) {
            ::dup2(null, STDERR_FILENO);
        }
        ::close(fds[0]);
        ::close(fds[1]);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    // Both sides set the group, so a Kill right after the fork still reaches it.
    ::setpgid(child, child);
    ::close(fds[1]);
    ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    pid = child;
    fd = fds[0];
    exitStatus = -1;
    return true;
}

bool ToolProcess::Poll(std::vector<std::string>& lines) {
    if (pid <= 0) {
        return true;
    }
    char chunk[8192];
    bool ended = false;
    while (true) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0) {
            buffered.append(chunk, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        ended = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        break;
    }
    // Only text up to a newline is handed over: "ab\ncd" yields "ab" and leaves "cd" buffered for
    // a later call.
    size_t end;
    while ((end = buffered.find('\n')) != std::string::npos) {
        lines.push_back(buffered.substr(0, end));
        buffered.erase(0, end + 1);
    }
    if (!ended) {
        return false;
    }
    ::close(fd);
    fd = -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
    // A child ended by a signal has no exit code and reports -1.
    exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
}

void ToolProcess::Kill() {
    // With pid at -1 the negated value would address process 1, hence the guard.
    if (pid > 0) {
        ::kill(-pid, SIGKILL);
        int ignored = 0;
        ::waitpid(pid, &ignored, 0);
        pid = -1;
    }
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
    buffered.clear();
}

}  // namespace Fondant::Editor
