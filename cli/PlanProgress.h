#pragma once

#include <cstddef>
#include <ostream>
#include <string>

// Whether a run shows its progress line: on a terminal, and never with the trace, whose lines
// would tear it. MT307C_TEST_ERRORS_ON_TERMINAL=1 stands in for the terminal in tests, where
// standard error is a pipe.
bool ShowsProgress(bool trace);

// One line on standard error telling how far a plan's run is, redrawn in place. Clear() it
// before anything else goes to standard error.
class TPlanProgress {
public:
    TPlanProgress(std::ostream& errors, bool shown) : errors_(errors), shown_(shown) {}
    ~TPlanProgress() { Clear(); }
    TPlanProgress(const TPlanProgress&) = delete;
    TPlanProgress& operator=(const TPlanProgress&) = delete;

    void Show(std::size_t done, std::size_t rows, std::size_t failed);
    void Clear();

private:
    std::ostream& errors_;
    bool shown_;
    std::size_t width_ = 0;  // of the line on the terminal now, 0 for none
};
