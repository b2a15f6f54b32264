/*
 * Runs a child process with its standard output and error on two pipes and gathers both into
 * strings. ReadLine and Finish both drive Pump, which polls the two pipes together, so a child
 * filling one cannot block while the other is being read. A descriptor of -1 means that pipe has
 * ended, and a pid of -1 that there is no child left to signal or reap.
 */
#include "tests/cli/Mt307cProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

extern char** environ;

namespace {

// Takes the descriptor by reference to set it to -1, so a second call does nothing.
void CloseIfOpen(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Moves what `fd` has now into `text`; false at its end.
bool Drain(int& fd, std::string& text)
{
    char chunk[4096];
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n > 0) {
        text.append(chunk, static_cast<std::size_t>(n));
        return true;
    }
    // An interrupted read is not the end; the pipe stays open for the next round. Other errors
    // close it as the end does.
    if (n < 0 && errno == EINTR)
        return true;
    CloseIfOpen(fd);
    return false;
}

}  // namespace

TMt307cProcess::TMt307cProcess(const std::vector<std::string>& arguments)
{
    int out[2];
    int err[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    // A constructor that throws runs no destructor, so the first pipe is closed by hand.
    if (::pipe2(err, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        throw std::runtime_error("pipe");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // O_CLOEXEC drops the child's original pipe ends at exec; the copies made by dup2 do not carry
    // the flag and stay open.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    // argv points into these strings, so `all` must stay unchanged until the spawn.
    std::vector<std::string> all = Mt307cCommand();
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& argument : all)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const int error = ::posix_spawn(&pid_, all.front().c_str(), &actions, nullptr, argv.data(), environ);
    // The parent's write ends must be closed too, or the pipes would never report their end.
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    out_ = out[0];
    err_ = err[0];
    if (error != 0) {
        pid_ = -1;
        throw std::runtime_error("posix_spawn " + all.front());
    }
}

TMt307cProcess::~TMt307cProcess()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    CloseIfOpen(out_);
    CloseIfOpen(err_);
}

bool TMt307cProcess::Pump(int timeoutMs)
{
    // poll skips a negative descriptor, so a pipe that has ended needs no special case.
    pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
    if (out_ < 0 && err_ < 0)
        return false;
    const int ready = ::poll(fds, 2, timeoutMs);
    // A time-out or an interrupted poll says nothing about the pipes; the caller checks its own
    // deadline.
    if (ready <= 0)
        return true;
    if (out_ >= 0 && fds[0].revents != 0)
        Drain(out_, output_);
    if (err_ >= 0 && fds[1].revents != 0)
        Drain(err_, errors_);
    return out_ >= 0 || err_ >= 0;
}

std::optional<std::string> TMt307cProcess::ReadLine(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const std::size_t end = output_.find('\n', lineStart_);
        if (end != std::string::npos) {
            std::string line = output_.substr(lineStart_, end - lineStart_);
            lineStart_ = end + 1;
            return line;
        }
        // Rounded up, so 0.4 ms left waits 1 ms instead of counting as expired.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Checked after the search, so a line already collected is returned even with no time
        // left.
        if (left.count() <= 0 || out_ < 0)
            return std::nullopt;
        Pump(static_cast<int>(left.count()));
    }
}

int TMt307cProcess::Finish(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return -1;
        if (!Pump(static_cast<int>(left.count())))
            break;
    }
    int status = 0;
    if (::waitpid(pid_, &status, 0) != pid_)
        return -1;
    // Once reaped, the number may be given to another process, so it must not be signalled again.
    pid_ = -1;
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void TMt307cProcess::Interrupt()
{
    if (pid_ > 0)
        ::kill(pid_, SIGINT);
}

void TMt307cProcess::Kill()
{
    if (pid_ > 0)
        ::kill(pid_, SIGKILL);
}

std::vector<std::string> TMt307cProcess::OutputLines() const
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Text after the last newline is left out: "a\nb" gives just "a".
    for (std::size_t end; (end = output_.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(output_.substr(start, end - start));
    return lines;
}

TMt307cRun RunMt307c(const std::vector<std::string>& arguments)
{
    TMt307cProcess process(arguments);
    const int code = process.Finish();
    return {code, process.Output(), process.Errors(), process.OutputLines()};
}
