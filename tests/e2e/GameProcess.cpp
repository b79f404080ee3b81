/*
 * Runs a program as a child process and talks to it over two pipes, one into its standard input
 * and one from its standard output. Send writes lines; ReadSome takes in what has been printed,
 * keeps it in the transcript and cuts it into lines, through which Reply moves to the next status
 * line. WaitExit and Kill each reap the child and set `reaped`; from then on its pid is neither
 * signalled nor waited for, as the system may give it to another process. RunTool uses the same
 * class to run a program to its end.
 */
#include "GameProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace E2e {

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point After(double seconds) {
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// Kept between 0 and 1000: a negative timeout would make poll wait without end, and the upper
// limit brings Reply back to its clock at least once a second. With 60 seconds left this gives
// 1000.
int MillisecondsUntil(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(std::min<long long>(left, 1000));
}

// Inherited variables that are to change are left out first and added afterwards, so each changed
// name appears once.
std::vector<std::string> Environment(const std::map<std::string, std::string>& changes) {
    std::vector<std::string> out;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (!changes.count(name)) {
            out.push_back(entry);
        }
    }
    for (const auto& [name, value] : changes) {
        out.push_back(name + "=" + value);
    }
    return out;
}

}  // namespace

GameProcess::GameProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env, const std::filesystem::path& errorLog)
    : errorLog(errorLog) {
    // The child reads from in[0] and writes to out[1]; the other two ends are the test's.
    // O_CLOEXEC keeps them out of children started later: one that held a copy of in[1] would keep
    // this child from seeing its input end when Finish closes it.
    int in[2];
    int out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    std::vector<std::string> argStrings{program.string()};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // Pointers are taken only after the strings are complete, since a growing vector would move
    // them. All of this is built before the fork, so the child has little left to do but exec.
    for (std::string& a : argStrings) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> envStrings = Environment(env);
    std::vector<char*> envp;
    for (std::string& e : envStrings) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    // Appending keeps what an earlier run wrote to the same log. If the file cannot be opened, the
    // child keeps the test's own standard error.
    const int err = ::open(errorLog.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);

    pid = ::fork();
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    // The copies made by dup2 do not carry the close-on-exec flag, so 0, 1 and 2 survive the exec.
    // If that fails, the child leaves with 127, as a shell does, through _exit, which runs none of
    // the test's exit handlers.
    if (pid == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        if (err >= 0) {
            ::dup2(err, 2);
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    if (err >= 0) {
        ::close(err);
    }
    // The child's ends are closed here by now; a copy of out[1] left open would keep ReadSome from
    // ever seeing the output end.
    input = in[1];
    output = out[0];
    // A child that dies must not take the test with it through SIGPIPE.
    ::signal(SIGPIPE, SIG_IGN);
}

GameProcess::~GameProcess() {
    if (!reaped) {
        Kill();
    }
    if (input >= 0) {
        ::close(input);
    }
    if (output >= 0) {
        ::close(output);
    }
}

void GameProcess::Send(const std::string& line) {
    if (input < 0) {
        return;
    }
    const std::string text = line + "\n";
    size_t done = 0;
    // A pipe may take only part of the text at a time.
    while (done < text.size()) {
        const ssize_t n = ::write(input, text.data() + done, text.size() - done);
        if (n <= 0) {
            return;  // it has gone; the reply says so
        }
        done += static_cast<size_t>(n);
    }
}

// False means that the output has ended; true also covers a wait in which nothing came, so callers
// need a deadline of their own.
bool GameProcess::ReadSome(int timeoutMs) {
    if (output < 0) {
        return false;
    }
    pollfd fd{output, POLLIN, 0};
    if (::poll(&fd, 1, timeoutMs) <= 0) {
        return true;  // nothing yet
    }
    char chunk[4096];
    const ssize_t n = ::read(output, chunk, sizeof chunk);
    if (n <= 0) {
        ::close(output);
        output = -1;
        return false;
    }
    pending.append(chunk, static_cast<size_t>(n));
    transcript.append(chunk, static_cast<size_t>(n));
    // An unfinished line waits in pending: "ok a\nok b" yields one line and leaves "ok b" for the
    // next read.
    for (size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
        lines.push_back(pending.substr(0, nl));
        pending.erase(0, nl + 1);
    }
    return true;
}

std::string GameProcess::Reply(double seconds) {
    const auto deadline = After(seconds);
    while (true) {
        // Lines already read come before the clock and the pipe, so a reply printed just before
        // the program ended is still found. Lines that are no status are passed over for good.
        while (nextLine < lines.size()) {
            const std::string& line = lines[nextLine++];
            if (line.rfind("ok", 0) == 0 || line.rfind("error", 0) == 0) {
                return line;
            }
        }
        if (Clock::now() >= deadline) {
            return "timeout";
        }
        if (!ReadSome(MillisecondsUntil(deadline))) {
            return "ended";
        }
    }
}

std::string GameProcess::Run(const std::string& line, double seconds) {
    Send(line);
    return Reply(seconds);
}

long long GameProcess::Print(const std::string& name) {
    const std::string reply = Run("print " + name);
    const std::string prefix = "ok " + name + " ";
    // The space after the name keeps a longer name from matching: "ok coins 500" gives 500 for
    // "coins".
    if (reply.rfind(prefix, 0) != 0) {
        return -1;
    }
    return std::atoll(reply.c_str() + prefix.size());
}

int GameProcess::WaitExit(double seconds) {
    if (reaped) {
        return status;
    }
    const auto deadline = After(seconds);
    while (true) {
        int raw = 0;
        const pid_t r = ::waitpid(pid, &raw, WNOHANG);
        if (r == pid) {
            reaped = true;
            // Death by a signal is told as a shell tells it: SIGKILL, which is 9, gives 137.
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            // What it printed before it ended.
            while (ReadSome(0)) {
                // ReadSome also answers true when nothing has come, so this poll is what ends the
                // loop if the pipe stays open in a process the child started.
                pollfd fd{output, POLLIN, 0};
                if (output < 0 || ::poll(&fd, 1, 0) <= 0) {
                    break;
                }
            }
            return status;
        }
        if (Clock::now() >= deadline) {
            return -1;
        }
        ReadSome(5);  // keeps its output pipe from filling up
    }
}

int GameProcess::Finish(double seconds) {
    if (input >= 0) {
        ::close(input);
        input = -1;
    }
    const int result = WaitExit(seconds);
    // The caller still gets -1, but a later WaitExit answers 137, the status Kill sets.
    if (result < 0) {
        Kill();
    }
    return result;
}

void GameProcess::Kill() {
    if (reaped) {
        return;
    }
    ::kill(pid, SIGKILL);
    // This wait has no deadline because SIGKILL cannot be caught or ignored and ends a stopped
    // process too.
    int raw = 0;
    ::waitpid(pid, &raw, 0);
    reaped = true;
    status = 128 + SIGKILL;
}

void GameProcess::Stop(bool stopped) {
    if (!reaped) {
        ::kill(pid, stopped ? SIGSTOP : SIGCONT);
    }
}

std::string GameProcess::Errors() const {
    std::ifstream in(errorLog);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

ToolResult RunTool(const std::filesystem::path& program, const std::vector<std::string>& args,
                   double seconds) {
    // Named by the test's process id, so test programs running side by side do not share a log.
    const std::filesystem::path log =
        std::filesystem::temp_directory_path() / ("fondant-e2e-tool-" + std::to_string(::getpid()) + ".log");
    GameProcess tool(program, args, {}, log);
    ToolResult result;
    // Finish closes the input at once, so a tool that reads it sees its end straight away.
    result.status = tool.Finish(seconds);
    // Standard error follows standard output here, and has to be read before the log is removed.
    result.output = tool.Transcript() + tool.Errors();
    std::filesystem::remove(log);
    return result;
}

}  // namespace E2e
