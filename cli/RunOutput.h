#pragma once

#include <ostream>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/PortRunner.h"
#include "cli/RunSink.h"

// What a command's run shows beyond each outcome's lines (apply: all of it).
struct TRunOutputChoice {
    bool inOrder = false;   // readable lines in the tasks' order too, not as each ends
    bool progress = false;  // the rows' progress line, where standard error shows one
    bool summary = false;   // the rows counted on standard error after the last
    std::vector<TRunSink*> alsoTold = {};  // hear the run after the output, each task once printed
};

// RunOnEveryPort with the line's output, which takes each finished task once, in this order:
// its log's outcome line (--log-dir), its journal line (--journal), then its printed lines
// (TOutcomePrinter: text as each ends, JSON in the tasks' order), the progress line cleared
// before them and redrawn after; the summary after the last, then `choice.alsoTold`. The trace
// goes to `errors` with --trace and into the logs with --log-dir. A log folder or journal that
// cannot be used is wrong usage before any port is opened. Returns the highest exit code of the
// tasks; after Ctrl+C it ends the program once every line is out.
int RunAndPrint(const std::vector<TPortTask>& tasks, const TCommandLine& line, std::ostream& out, std::ostream& errors,
                const TRunOutputChoice& choice = {});
