#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>

#include "cli/LineStream.h"
#include "serial/EComPort.h"

// How a command ended on one port, by the exit code it stands for.
enum class TOutcomeKind {
    Ok,            // 0
    ModuleFailed,  // 1: no answer, or a wrong one
    PortFailed,    // 3: the serial layer failed (open, transfer, speed)
    Mismatch,      // 4: a verification read back another channel
    Unchanged,     // 0: a plan's row the module already held, nothing written
    Interrupted,   // 130: Ctrl+C came before the port's command could end
};

int ExitCodeOf(TOutcomeKind kind);
const char* OutcomeName(TOutcomeKind kind);  // as in the JSON output

// A module's channel, frequency and serial rate, each unknown (empty) or known.
struct TModuleFields {
    std::optional<std::uint32_t> frequency;  // Hz
    std::optional<int> channel;              // from 1
    std::optional<std::uint32_t> rate;       // bit/s
};

// What is printed for one port. `frequency`, `channel` and `rate` are only what the module is
// known to hold: what a read it answered gave, or what a write's acknowledgements confirmed.
struct TPortOutcome {
    std::string port;    // as given
    std::string device;  // the device path it maps to
    TOutcomeKind kind = TOutcomeKind::ModuleFailed;
    std::optional<std::uint32_t> frequency;  // Hz
    std::optional<int> channel;              // from 1
    std::optional<std::uint32_t> rate;       // bit/s the module answers at afterwards
    std::optional<TModuleFields> requested;  // what a write or a plan's row asked for; none for a read or a scan
    std::string message;  // the window's status text or the serial layer's message
    std::string hint;     // for a port failure: what to do about it (may be empty)

    // A plan's row: its line in the file, the module as first read and as last known, and
    // whether write frames were sent (none when unknown: the row ended before that was known).
    std::optional<int> planLine;
    TModuleFields before, after;
    std::optional<bool> changed;
};

// A port failure as an outcome: the message and the hint as the window's error box shows them,
// on either platform.
TPortOutcome PortFailureOutcome(const EComPort& failure);

// One JSON object on one line, every field always present (null where it does not apply).
std::string OutcomeJson(const TPortOutcome& outcome);
// One readable line, without its line end.
std::string OutcomeLine(const TPortOutcome& outcome);

// Prints each port's outcome as it is reported. Readable lines go out at once (or with
// `textInOrder` as JSON lines do); JSON lines go out in the order the ports were given, each as
// soon as every port before it is done. A port failure is also told in plain words on `errors`,
// with its hint, at once.
class TOutcomePrinter {
public:
    TOutcomePrinter(bool json, std::ostream& out, TLineStream& errors, bool textInOrder = false)
        : json_(json), textInOrder_(textInOrder), out_(out), errors_(errors)
    {
    }

    void Finished(std::size_t index, const TPortOutcome& outcome);
    int ExitCode() const { return exitCode_; }  // the highest of any port so far

private:
    bool json_;
    bool textInOrder_;
    std::ostream& out_;
    TLineStream& errors_;
    std::map<std::size_t, TPortOutcome> waiting_;  // JSON lines held for an earlier port
    std::size_t nextIndex_ = 0;
    int exitCode_ = 0;
};
