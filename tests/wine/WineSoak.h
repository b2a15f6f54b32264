#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/SoakReport.h"

// What a soak run under Wine did and found.
struct TWineSoakReport : TSoakTally {
    // Failures of a hand-off while the window is idle and the line has just been lost: allowed
    // (the window would show them in its error box), counted.
    int idleFailuresOnALostLine = 0;
    std::string probeLost;  // the answer that ended the run ("ended" for a crash), if one did
    // Where the probe's handle count with the port closed (after a lost line let go of) moved,
    // to find the operation that leaked: the first few moves.
    std::vector<std::string> closedHandleMoves;
};

// What the Windows process holds, from the probe's own count: with the port closed, where the
// port object holds nothing, and while it is open after a good read. The open counts move by a
// few from one opening to the next: Wine's own wait for port events holds handles of its own.
struct TProbeResources {
    long handles = -1;
    long threads = -1;
    long openHandles = -1;
    long openThreads = -1;
    std::string handleList;  // the probe's "handles" answer with the port closed
};

// The handles in `after` and not in `before` (the probe's "handles" answers), as " (new: ...)";
// empty when none came.
std::string HandlesChanged(const std::string& before, const std::string& after);

// The read and write operations of the Windows port object, run under Wine in the serial probe
// one after the other the way a technician clicks, against a simulated module behind COM1 that
// misbehaves at random: silence, short, late and wrong answers, extra bytes, babble while idle,
// hang-ups during an operation and while idle, the line coming back, and the port reopened by a
// pick. Between operations the window's idle time is played until the line is quiet. Runs only
// inside the Windows test session.
class TWineSoak {
public:
    explicit TWineSoak(std::uint32_t seed);
    ~TWineSoak();
    TWineSoak(const TWineSoak&) = delete;
    TWineSoak& operator=(const TWineSoak&) = delete;

    // Stops early when the probe stops answering.
    void Run(int operations, TWineSoakReport& report);
    // The line back, no fault, a good read; then the port closed: where resources are counted.
    TProbeResources Settle();
    // Ends the probe; its exit code, -1 when it did not end by itself.
    int Quit();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
