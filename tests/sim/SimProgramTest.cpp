/*
 * Runs the simulator as a child process and judges it from outside, by its exit status, the text
 * on its two pipes and the terminal behind its link. Reading all of a pipe blocks until the child
 * has closed its end, so the test with a long-lived child reads single lines, uses the line, and
 * then sends a signal before it waits. A child that no test has waited for is killed and reaped by
 * the destructor.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "SlaveLine.h"

// Must stay outside the unnamed namespace: inside, it would declare a different variable and not
// the C library's. Passing it gives the child this process's environment.
extern char** environ;

namespace {

using namespace std::chrono_literals;

// mt307c-sim run as a person would, its output read through pipes.
class TSimProgram {
public:
    explicit TSimProgram(const std::vector<std::string>& arguments)
    {
        int out[2];
        int err[2];
        // Close-on-exec keeps the four original descriptors out of the child. The copies made as 1
        // and 2 by the dup2 actions do not carry the flag, so they stay open across the exec.
        if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        std::vector<std::string> all{MT307C_SIM_PATH};
        all.insert(all.end(), arguments.begin(), arguments.end());
        // Holds pointers into the strings of `all`, which must not change or go away before the
        // spawn call.
        std::vector<char*> argv;
        for (auto& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const int error = posix_spawn(&pid_, MT307C_SIM_PATH, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // The parent has to drop its write ends, or its own copies would keep the pipes open and
        // ReadAll would never see the end.
        close(out[1]);
        close(err[1]);
        out_ = out[0];
        err_ = err[0];
        if (error != 0)
            throw std::runtime_error("posix_spawn " MT307C_SIM_PATH);
    }
    ~TSimProgram()
    {
        // Wait leaves -1 here, and kill(-1, ...) would signal every process this user may signal,
        // hence the test for a positive id.
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(out_);
        close(err_);
    }

    // One line of standard output, without its newline; empty at the end or time-out.
    std::string ReadLine(std::chrono::milliseconds timeout)
    {
        // One deadline covers the whole line, so output that trickles in cannot extend the wait.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        std::string line;
        for (;;) {
            // Rounded up so that a last 0.4 ms becomes a wait of 1 ms; rounded down, it would be 0
            // and end the wait early.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd fd{out_, POLLIN, 0};
            if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0)
                return line;
            char c;
            // Reading single bytes leaves whatever follows the newline in the pipe for the next
            // call. Text collected before the output ends or time runs out is returned as it is.
            if (read(out_, &c, 1) != 1 || c == '\n')
                return line;
            line += c;
        }
    }

    static std::string ReadAll(int fd)
    {
        std::string text;
        char buffer[4096];
        ssize_t n;
        while ((n = read(fd, buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<std::size_t>(n));
        return text;
    }
    std::string Output() { return ReadAll(out_); }
    std::string Errors() { return ReadAll(err_); }

    void Signal(int signal) { kill(pid_, signal); }
    // Exit status; -1 when it ended by a signal.
    int Wait()
    {
        int status = 0;
        waitpid(pid_, &status, 0);
        // The id is free for reuse once reaped, so the destructor must not signal it.
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
};

TEST(SimProgram, HelpListsEveryOption)
{
    TSimProgram program({"--help"});
    const std::string text = program.Output();
    EXPECT_EQ(program.Wait(), 0);
    for (const char* option : {"--frequency", "--channel", "--serial-rate", "--paired-rate", "--wire-time",
             "--any-speed", "--link", "--silent", "--short", "--late", "--extra", "--wrong-ack", "--wrong-rate-ack", "--garbage",
             "--hang-up-on-frame", "--help"})
        EXPECT_NE(text.find(option), std::string::npos) << option << " missing from:\n" << text;
}

TEST(SimProgram, ExitsWithStatus2OnABadCommandLine)
{
    TSimProgram program({"--channel", "82"});
    // Read to the end before waiting: a child blocked on a full pipe would never exit.
    const std::string errors = program.Errors();
    EXPECT_EQ(program.Wait(), 2);
    EXPECT_NE(errors.find("--channel"), std::string::npos) << errors;
    EXPECT_TRUE(program.Output().empty());
}

TEST(SimProgram, ServesAClientOnItsLinkAndEndsCleanlyOnSigterm)
{
    const std::string link = (std::filesystem::temp_directory_path()
        / ("mt-sim-program-" + std::to_string(getpid()))).string();
    TSimProgram program({"--link", link, "--channel", "1", "--serial-rate", "9600"});
    // The printed path tells that the link is ready; opening it earlier would race with the
    // child's start.
    ASSERT_EQ(program.ReadLine(5000ms), link);

    {
        TSlaveLine line(link, 9600);
        line.Write({0xAA, 0xFA, 0xE1});
        const auto reply = line.Read(16, 3000ms);
        ASSERT_EQ(reply.size(), 16u);
        // 0x18AD2380 is 414000000, the frequency of channel 1.
        EXPECT_EQ(std::vector<std::uint8_t>(reply.begin(), reply.begin() + 4),
            (std::vector<std::uint8_t>{0x18, 0xAD, 0x23, 0x80}));
    }
    EXPECT_EQ(program.ReadLine(3000ms), "AA FA E1  at 9600 bit/s");

    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(), 0);
    // symlink_status looks at the link itself. A plain exists() follows it and would miss a
    // leftover link whose target is gone.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link))) << "link left behind";
}

TEST(SimProgram, FailsWithStatus1WhenTheLinkPathIsTaken)
{
    const std::string path = (std::filesystem::temp_directory_path()
        / ("mt-sim-taken-" + std::to_string(getpid()))).string();
    { FILE* f = fopen(path.c_str(), "w"); fclose(f); }
    TSimProgram program({"--link", path});
    const std::string errors = program.Errors();
    EXPECT_EQ(program.Wait(), 1);
    EXPECT_NE(errors.find("not a symbolic link"), std::string::npos) << errors;
    // The refusal must leave the file in place, as a regular file and not swapped for a link.
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
    std::filesystem::remove(path);
}

}  // namespace
