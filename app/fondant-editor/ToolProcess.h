#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace Fondant::Editor {

// One of the project's own tools run in the background (fondant-levels estimate or diff),
// read line by line without ever blocking the frame. It runs as a process group of its own, so
// Kill ends it with every worker it started.
class ToolProcess {
public:
    ToolProcess() = default;
    ~ToolProcess() { Kill(); }
    ToolProcess(const ToolProcess&) = delete;
    ToolProcess& operator=(const ToolProcess&) = delete;

    // args[0] is the program. False (and nothing running) when it cannot be started.
    bool Start(const std::vector<std::string>& args);
    // Appends the complete lines printed since the last call; true once the tool has ended
    // (its exit status is then in ExitStatus()).
    bool Poll(std::vector<std::string>& lines);
    void Kill();
    bool Running() const { return pid > 0; }
    int ExitStatus() const { return exitStatus; }

private:
    pid_t pid = -1;
    int fd = -1;
    std::string buffered;
    int exitStatus = -1;
};

}  // namespace Fondant::Editor
