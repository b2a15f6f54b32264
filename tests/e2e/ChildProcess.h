#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// A program started by the test in a process group of its own; the group is ended (SIGTERM,
// then SIGKILL) and the program reaped when this goes.
class TChildProcess {
public:
    // `environment` entries ("NAME=value") replace or extend the test's own environment.
    // `stdoutFd`, when >= 0, becomes the child's standard output.
    TChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                  int stdoutFd = -1);
    ~TChildProcess();
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    // The exit code once the child has ended within `timeout`; -1 for a signal.
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout);

private:
    pid_t pid_ = -1;
    bool reaped_ = false;
};

// Runs a command line through the shell; its standard output, and whether it exited with 0.
struct TCommandResult {
    bool ok;
    std::string output;
};
TCommandResult RunCommand(const std::string& commandLine);
