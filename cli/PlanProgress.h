#pragma once

#include <cstddef>
#include <ostream>
#include <string>

#include "cli/Outcome.h"

// Whether a run shows its progress line: on a terminal, and never with the trace, whose lines
// would tear it. MT307C_TEST_ERRORS_ON_TERMINAL=1 stands in for the terminal in tests, where
// standard error is a pipe.
bool ShowsProgress(bool trace);

// How a plan's rows ended so far, for the progress line and the summary.
struct TRowCounts {
    std::size_t ok = 0, unchanged = 0, failed = 0, interrupted = 0;

    void Add(TOutcomeKind kind);
    std::size_t Done() const { return ok + unchanged + failed + interrupted; }
    // "apply: 3 rows: 1 ok, 1 unchanged, 1 failed, 0 interrupted"
    std::string Summary() const;
};

// One line on standard error telling how far a plan's run is, redrawn in place. Clear() it
// before anything else goes to standard error.
class TPlanProgress {
public:
    TPlanProgress(std::ostream& errors, bool shown) : errors_(errors), shown_(shown) {}
    ~TPlanProgress() { Clear(); }
    TPlanProgress(const TPlanProgress&) = delete;
    TPlanProgress& operator=(const TPlanProgress&) = delete;

    void Show(const TRowCounts& counts, std::size_t rows);
    void Clear();

private:
    std::ostream& errors_;
    bool shown_;
    std::size_t width_ = 0;  // of the line on the terminal now, 0 for none
};
