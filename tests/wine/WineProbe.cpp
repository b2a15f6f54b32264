/*
 * Starts a child program with its standard input and output on two pipes, then trades text lines
 * with it: a command goes down one pipe and the answer is cut out of what the other delivers.
 * Bytes read beyond one answer stay buffered for the next call. The process id doubles as the
 * record of whether the child still has to be reaped, so whichever of the quit, loss or
 * destruction paths collects it first spares the others. The free functions at the end take
 * answers apart.
 */
#include "tests/wine/WineProbe.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace {

const char* Setting(const char* name)
{
    // A variable set to an empty string counts as unset.
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

}  // namespace

bool TWineProbe::Available()
{
    return Setting("MT_WINE_RUN") != nullptr && Setting("MT_SERIAL_PROBE") != nullptr &&
           Setting("MT_WINE_SESSION") != nullptr;
}

TWineProbe::TWineProbe(const std::vector<std::string>& environment)
{
    if (!Available())
        throw std::runtime_error("not inside a Wine test session (MT_WINE_RUN, MT_SERIAL_PROBE)");
    int input[2];
    int output[2];
    // Close-on-exec keeps the parent's pipe ends out of the child. If the child inherited the
    // write end of its own input, closing that end here would never show it an end of file.
    if (pipe2(input, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    if (pipe2(output, O_CLOEXEC) != 0) {
        close(input[0]);
        close(input[1]);
        throw std::runtime_error("pipe failed");
    }

    // These strings own the characters that args points into, so they must outlive the spawn call.
    std::vector<std::string> argv = {Setting("MT_WINE_RUN"), Setting("MT_SERIAL_PROBE")};
    std::vector<char*> args;
    for (std::string& arg : argv)
        args.push_back(arg.data());
    args.push_back(nullptr);
    std::vector<std::string> own = environment;
    std::vector<char*> env;
    for (char** entry = environ; *entry != nullptr; ++entry)
        env.push_back(*entry);
    for (std::string& entry : own)
        env.push_back(entry.data());
    env.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicates at 0 and 1 do not inherit close-on-exec, so they survive into the new
    // program.
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    // A group of its own, so that ending it ends Wine's processes with it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    const int spawned = posix_spawn(&pid_, args[0], &actions, &attributes, args.data(), env.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // The child's ends must be closed here too: while this process held the output's write end,
    // reading could never report end of file.
    close(input[0]);
    close(output[1]);
    toProbe_ = input[1];
    fromProbe_ = output[0];
    // The destructor does not run when a constructor throws, so the remaining ends are closed by
    // hand.
    if (spawned != 0) {
        pid_ = -1;
        close(toProbe_);
        close(fromProbe_);
        throw std::runtime_error("cannot start the probe");
    }
}

TWineProbe::~TWineProbe()
{
    if (toProbe_ >= 0)
        close(toProbe_);
    if (fromProbe_ >= 0)
        close(fromProbe_);
    if (pid_ <= 0)
        return;
    // Closing its input ends the probe; a probe stuck in a call is ended with its group.
    for (int waited = 0; waited < 100; ++waited) {
        // Polls for about 5 seconds, 100 times 50 ms, before resorting to force.
        if (waitpid(pid_, nullptr, WNOHANG) == pid_)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The negative id addresses the whole group, whose id equals the child's because the spawn
    // asked for group 0.
    kill(-pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
}

std::string TWineProbe::Ask(const std::string& command, std::chrono::milliseconds timeout)
{
    const std::string line = command + '\n';
    if (write(toProbe_, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        return Ended();
    // One deadline covers the whole answer, however many pieces it arrives in.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // The buffer is searched before polling, so a line already received is returned at once.
        // With "ok 3\r\nok" buffered, the answer is "ok 3" and "ok" stays.
        const std::size_t end = pending_.find('\n');
        if (end != std::string::npos) {
            std::string answer = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            if (!answer.empty() && answer.back() == '\r')
                answer.pop_back();
            return answer;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return "timeout";
        pollfd readable{fromProbe_, POLLIN, 0};
        const int ready = poll(&readable, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        // Zero means the poll ran out of time; the deadline check at the top of the loop then
        // decides.
        if (ready <= 0)
            continue;
        char chunk[512];
        const ssize_t got = read(fromProbe_, chunk, sizeof chunk);
        if (got <= 0)
            return Ended();
        pending_.append(chunk, static_cast<std::size_t>(got));
    }
}

std::string TWineProbe::Ended()
{
    for (int waited = 0; pid_ > 0 && waited < 40; ++waited) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            // Marks the child as reaped, so the destructor and Quit do not wait for it again.
            pid_ = -1;
            if (WIFEXITED(status))
                std::fprintf(stderr, "wine probe ended with exit code %d\n", WEXITSTATUS(status));
            else if (WIFSIGNALED(status))
                std::fprintf(stderr, "wine probe ended by signal %d\n", WTERMSIG(status));
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "ended";
}

int TWineProbe::Quit()
{
    if (pid_ <= 0)
        return -1;
    const std::string line = "quit\n";
    if (write(toProbe_, line.data(), line.size()) < 0)
        return -1;
    // Waits about 10 seconds. On running out, pid_ is kept, leaving the destructor to end the
    // child.
    for (int waited = 0; waited < 200; ++waited) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
}

std::vector<std::string> Words(const std::string& answer)
{
    std::istringstream stream(answer);
    std::vector<std::string> words;
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

bool IsOk(const std::string& answer)
{
    const std::vector<std::string> words = Words(answer);
    return !words.empty() && words[0] == "ok";
}

std::vector<std::string> OkWords(const std::string& answer)
{
    std::vector<std::string> words = Words(answer);
    if (words.empty() || words[0] != "ok")
        throw std::runtime_error("the probe answered \"" + answer + "\", not a success");
    // Positions count from after "ok": in "ok 5 1200", position 1 is 1200.
    words.erase(words.begin());
    return words;
}

long OkNumber(const std::string& answer, std::size_t position)
{
    const std::vector<std::string> words = OkWords(answer);
    if (position >= words.size())
        throw std::runtime_error("no value " + std::to_string(position) + " in \"" + answer + "\"");
    const std::string& word = words[position];
    std::size_t parsed = 0;
    long value = 0;
    try {
        value = std::stol(word, &parsed);
    } catch (const std::exception&) {
        parsed = 0;
    }
    // The whole word must be consumed: "12ab" parses 2 of 4 characters and is refused, as is a
    // number too large for long.
    if (parsed == 0 || parsed != word.size())
        throw std::runtime_error("value " + std::to_string(position) + " of \"" + answer + "\" is not a number");
    return value;
}
