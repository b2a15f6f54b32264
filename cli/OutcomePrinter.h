#pragma once

#include <cstddef>
#include <map>
#include <ostream>

#include "cli/LineStream.h"
#include "cli/PortOutcome.h"

// Prints each port's outcome as it is reported. Readable lines go out at once; JSON lines go
// out in the order the ports were given, each as soon as every port before it is done. A port
// failure is also told in plain words on `errors`, with its hint.
class TOutcomePrinter {
public:
    TOutcomePrinter(bool json, std::ostream& out, TLineStream& errors) : json_(json), out_(out), errors_(errors) {}

    void Finished(std::size_t index, const TPortOutcome& outcome);
    int ExitCode() const { return exitCode_; }  // the highest of any port so far

private:
    bool json_;
    std::ostream& out_;
    TLineStream& errors_;
    std::map<std::size_t, TPortOutcome> waiting_;  // JSON lines held for an earlier port
    std::size_t nextIndex_ = 0;
    int exitCode_ = 0;
};
