#pragma once

#include <cstddef>

#include "cli/Outcome.h"

// What hears of a run's tasks, on the run's own thread: each task's start, its one outcome
// (stamped with its port and, for a plan's row, the row) and the run's end. The printed lines,
// the journal, the logs, the progress and the summary all come from what it hears.
class TRunSink {
public:
    virtual ~TRunSink() = default;
    // Task `index`'s thread is about to start. A task that Ctrl+C stops before its start is
    // finished without having started.
    virtual void Started(std::size_t index) = 0;
    // Once per task, in the order the tasks end.
    virtual void Finished(std::size_t index, const TPortOutcome& outcome) = 0;
    // After the last Finished; after Ctrl+C too, before the program ends.
    virtual void Ended() = 0;
};
