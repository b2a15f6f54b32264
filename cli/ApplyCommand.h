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
    std::string port;    // a listed name, or the plan's own for a `port` column
    std::string device;
    bool listed = true;  // false: no listed port matched within --wait-port (port is the identity)
};

// Each row's adapter, in the plan's order: a `port` as --port names one, a `serial` or
// `location` among the listed ports (read again with --wait-port until each matches or the time
// is up). An identity that matches several listed ports, or none without --wait-port, an
// adapter named twice, or the program's own terminal throws TCommandLineError naming the plan's
// file and line and the column. Opens nothing.
std::vector<TPlanTarget> ResolvePlan(const TPlan& plan, const TCommandLine& line);
