#pragma once

#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/Plan.h"

// `apply`: a plan's rows, each on its port at once, each module left at its row's channel and
// rate. The row of the command table.
TCommandRow ApplyCommandRow();

// Where a plan's row runs: the port as the runner names it, and its device.
struct TPlanTarget {
    std::string port;
    std::string device;
};

// Each row's adapter among the machine's ports, in the plan's order. An identity that matches
// no listed port or several, or an adapter named twice, throws TCommandLineError naming the
// plan's file and line and the column. Opens nothing.
std::vector<TPlanTarget> ResolvePlan(const TPlan& plan, const TCommandLine& line);
