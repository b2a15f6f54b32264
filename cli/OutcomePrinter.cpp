/*
 * Keeps the highest exit code seen and sends each outcome to the output, the error stream or, for
 * a port failure in JSON mode, both.
 */
#include "cli/OutcomePrinter.h"

#include <algorithm>

#include "cli/OutcomeFormat.h"

void TOutcomePrinter::Finished(std::size_t index, const TPortOutcome& outcome)
{
    exitCode_ = std::max(exitCode_, ExitCodeOf(outcome.kind));
    const bool portFailed = outcome.kind == TOutcomeKind::PortFailed;
    if (portFailed)
        errors_.WriteLine("mt307c: " + OutcomeLine(outcome));
    if (!json_) {
        if (!portFailed)
            out_ << OutcomeLine(outcome) << '\n' << std::flush;
        return;
    }
    waiting_.emplace(index, outcome);
    // With 1 and 2 waiting, the arrival of 0 prints all three.
    for (auto next = waiting_.find(nextIndex_); next != waiting_.end(); next = waiting_.find(nextIndex_)) {
        out_ << OutcomeJson(next->second) << '\n';
        waiting_.erase(next);
        ++nextIndex_;
    }
    out_ << std::flush;
}
