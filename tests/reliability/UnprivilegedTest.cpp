// The tool needs no root, no set-id bit and no group beyond the device's: the read and write
// operations run as nobody on a pseudo-terminal that user opened, and a device whose
// permissions forbid that user gives error 1 with EACCES. The operations run in a program of
// their own, started as uid/gid 65534 with no supplementary groups (setpriv, then exec).

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "operations/StatusTexts.h"
#include "serial/EComPort.h"
#include "tests/support/PtyPair.h"

extern char** environ;

namespace {

constexpr const char* kNobody = "65534";

struct TRun {
    int exitCode = -1;
    std::map<std::string, std::string> report;  // the helper's "key=value" lines
};

// Starts the helper as nobody with `arguments` and collects what it prints.
TRun RunAsNobody(const std::vector<std::string>& arguments)
{
    std::vector<std::string> words = {"setpriv", std::string("--reuid=") + kNobody,
                                      std::string("--regid=") + kNobody, "--clear-groups", "--",
                                      MT_UNPRIVILEGED_HELPER};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    int output[2];
    if (::pipe2(output, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    pid_t child = -1;
    const int spawned = ::posix_spawnp(&child, "setpriv", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);

    std::string text;
    char chunk[512];
    for (ssize_t n; (n = ::read(output[0], chunk, sizeof chunk)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        text.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(output[0]);

    TRun run;
    if (spawned != 0)
        return run;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const auto equals = line.find('=');
        if (equals != std::string::npos)
            run.report[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return run;
}

class UnprivilegedTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root to start a program as another user";
        // The helper's folder must be reachable for that user.
        const TRun probe = RunAsNobody({"identity"});
        if (probe.exitCode != 0)
            GTEST_SKIP() << "uid " << kNobody << " cannot run " << MT_UNPRIVILEGED_HELPER;
    }

    static void ExpectNobody(const TRun& run)
    {
        for (const char* id : {"uid", "euid", "gid", "egid"})
            EXPECT_EQ(run.report.at(id), kNobody) << id;
        EXPECT_EQ(run.report.at("groups"), "0");
    }
};

TEST_F(UnprivilegedTest, ReadAndWriteWorkOnALineTheUserOpened)
{
    const TRun run = RunAsNobody({"exchange"});

    ASSERT_EQ(run.exitCode, 0);
    ExpectNobody(run);
    EXPECT_EQ(run.report.count("failure"), 0u) << run.report.at("message");
    EXPECT_EQ(run.report.at("read"), kStatusReadOk);
    EXPECT_EQ(run.report.at("write"), kStatusWriteOk);
    EXPECT_EQ(run.report.at("written"), "yes");
}

TEST_F(UnprivilegedTest, DeviceThatForbidsTheUserGivesErrorOneWithEacces)
{
    TPtyPair line;
    ASSERT_EQ(::chown(line.SlavePath().c_str(), 0, 0), 0);
    ASSERT_EQ(::chmod(line.SlavePath().c_str(), 0600), 0);

    const TRun run = RunAsNobody({"open", line.SlavePath()});

    ASSERT_EQ(run.exitCode, 0);
    ExpectNobody(run);
    EXPECT_EQ(run.report.at("failure"), std::to_string(CE_OpenFailed));
    EXPECT_EQ(run.report.at("code"), std::to_string(EACCES));
    EXPECT_EQ(run.report.at("message"), "Unable to open com port (Error: 13)");
    EXPECT_EQ(run.report.at("status"), kStatusWait);
    EXPECT_EQ(run.report.at("connected"), "0");
}

}  // namespace
