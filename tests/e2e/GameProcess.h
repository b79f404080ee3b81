#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace E2e {

// One real program of the project run as a child process: the game driven by a script on its
// standard input (fondant --headless --script -), or a tool. Every wait has a deadline; a child
// still running when its object goes is killed and reaped, so no test leaves a process behind.
class GameProcess {
public:
    // `program` with `args`; `env` replaces or adds variables; standard error goes to `errorLog`.
    GameProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                const std::map<std::string, std::string>& env, const std::filesystem::path& errorLog);
    ~GameProcess();
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    pid_t Pid() const { return pid; }

    // Writes one script line.
    void Send(const std::string& line);
    // The next status line ("ok ..." or "error ..."); "timeout" after `seconds`, "ended" when the
    // program closed its output first.
    std::string Reply(double seconds = 60);
    // Send, then Reply.
    std::string Run(const std::string& line, double seconds = 60);
    // The value of an "ok NAME VALUE" reply to `print NAME`, or -1.
    long long Print(const std::string& name);

    // Closes standard input (the script ends: the game quits as closing its window does) and
    // waits for the exit status; kills it and answers -1 after `seconds`.
    int Finish(double seconds = 30);
    // kill -9 now, and reap it.
    void Kill();
    // SIGSTOP and SIGCONT: a stopped game holds what it holds (its lock) and writes nothing.
    void Stop(bool stopped);
    // The exit status once it has ended by itself within `seconds`, else -1 (still running).
    int WaitExit(double seconds);

    // Everything it printed on standard output so far, and its standard error.
    const std::string& Transcript() const { return transcript; }
    std::string Errors() const;

private:
    bool ReadSome(int timeoutMs);

    pid_t pid = -1;
    int input = -1;
    int output = -1;
    int status = -1;
    bool reaped = false;
    std::filesystem::path errorLog;
    std::string pending;  // output not yet split into lines
    std::vector<std::string> lines;
    size_t nextLine = 0;
    std::string transcript;
};

// Runs a tool to its end (at most `seconds`): its exit status and standard output.
struct ToolResult {
    int status = -1;
    std::string output;
};
ToolResult RunTool(const std::filesystem::path& program, const std::vector<std::string>& args,
                   double seconds = 30);

}  // namespace E2e
