/*
 * Starts programs for the tests with posix_spawnp, ends them again, and runs shell commands
 * through popen. The process id stays at -1 when the spawn fails, and both waiting and ending
 * check for that first. WaitForExit polls the child and notes in reaped_ that it was collected;
 * the destructor then sends no signal, as the system may have given the number to another process.
 */
#include "ChildProcess.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <thread>

extern char** environ;

TChildProcess::TChildProcess(const std::vector<std::string>& argv,
                             const std::vector<std::string>& environment, int stdoutFd)
{
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    const auto overridden = [&environment](const char* entry) {
        for (const std::string& own : environment) {
            // The length takes in the '=', so an own "DISPLAY=:5" compares eight characters: it
            // drops an inherited "DISPLAY=:0" but keeps "DISPLAY_X=1".
            const std::size_t nameLength = own.find('=') + 1;
            if (std::strncmp(entry, own.c_str(), nameLength) == 0)
                return true;
        }
        return false;
    };
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        if (!overridden(*e))
            env.push_back(*e);
    for (const std::string& entry : environment)
        env.push_back(const_cast<char*>(entry.c_str()));
    env.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    // A group of its own, so that ending it also ends what it started (a script's program).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 makes the child's own process id the group id, which is what lets the destructor
    // signal -pid_.
    posix_spawnattr_setpgroup(&attributes, 0);
    if (posix_spawnp(&pid_, args[0], &actions, &attributes, args.data(), env.data()) != 0)
        pid_ = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
}

TChildProcess::~TChildProcess()
{
    if (!Started() || reaped_)
        return;
    kill(-pid_, SIGTERM);
    if (!WaitForExit(std::chrono::seconds(5))) {
        kill(-pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

std::optional<int> TChildProcess::WaitForExit(std::chrono::milliseconds timeout)
{
    if (!Started())
        return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            reaped_ = true;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        // The time is checked after waitpid, so a zero timeout still polls once. A negative result
        // also ends the wait, as in a second call after the child was reaped.
        if (done < 0 || std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

TCommandResult RunCommand(const std::string& commandLine)
{
    FILE* pipe = popen(commandLine.c_str(), "r");
    if (!pipe)
        return {false, {}};
    std::string output;
    char chunk[256];
    while (const std::size_t n = fread(chunk, 1, sizeof chunk, pipe))
        output.append(chunk, n);
    // The output is read to its end before pclose waits, so the command cannot stay blocked on a
    // full pipe.
    return {pclose(pipe) == 0, output};
}
