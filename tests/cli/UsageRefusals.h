#pragma once

// Wrong usage as a script meets it, on either platform: exit 2, one line on standard error naming
// the argument, nothing on standard output, and no port opened.
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/cli/Mt307cProcess.h"

struct TRefusedUsage {
    std::vector<std::string> arguments;
    std::string named;  // what the message names first, after "mt307c: "
};

// Runs every case, watching `slavePath` (the pseudo-terminal behind the ports the cases name)
// for any open.
inline void ExpectRefusedOpeningNoPort(const std::string& slavePath, const std::vector<TRefusedUsage>& cases)
{
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, slavePath.c_str(), IN_OPEN), 0);
    for (const auto& [arguments, named] : cases) {
        const TMt307cRun run = RunMt307c(arguments);
        EXPECT_EQ(run.exitCode, 2) << named;
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.errors.find(named), 8u) << run.errors;  // after "mt307c: "
        EXPECT_EQ(run.errors.find('\n'), run.errors.size() - 1) << run.errors;
    }
    char events[4096];
    EXPECT_LT(::read(watch, events, sizeof events), 0) << "a port was opened";
    ::close(watch);
}
