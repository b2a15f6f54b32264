#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "cli/JournalFile.h"
#include "cli/Outcome.h"
#include "serial/PortDescription.h"

// --journal: a record of every port or row as it ends, one JSON line each, so that a production
// line's database hears of each module even when the run is killed half-way. Each line is one
// write to an append-only file and is flushed to the device before the next port's line, so a
// line is there whole or not at all.
class TJournal {
public:
    // Writes the line end a torn last line lacks, so that the first new line stands alone.
    TJournal(std::unique_ptr<TJournalFile> file, std::string runId);

    // The outcome's line with the time, the run, the version and the adapter. EJournalFile
    // when it cannot be written.
    void Record(const TPortOutcome& outcome, const TPortDescription& adapter,
                std::chrono::system_clock::time_point when = std::chrono::system_clock::now());

private:
    std::unique_ptr<TJournalFile> file_;
    std::string runId_;
};

// The line Record writes, without its line end.
std::string JournalLine(const TPortOutcome& outcome, const TPortDescription& adapter, const std::string& runId,
                        std::chrono::system_clock::time_point when);
