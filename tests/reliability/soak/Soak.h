#pragma once

#include <cstdint>
#include <memory>

#include "tests/support/SoakReport.h"

// What a soak run did and found; its outcomes' failures are EComPort messages.
struct TSoakReport : TSoakTally {
    int unexpectedFailures = 0;  // failures other than EComPort
};

// The read and write operations, run one after the other the way a technician clicks, against
// a simulated module that misbehaves at random (TFaultPlan: no port picked again here). Between operations the window's
// idle time is played: the port's hand-offs are served until the line is quiet.
class TSoak {
public:
    explicit TSoak(std::uint32_t seed);
    ~TSoak();
    TSoak(const TSoak&) = delete;
    TSoak& operator=(const TSoak&) = delete;

    void Run(int operations, TSoakReport& report);
    // The line back, no fault, the port open after a good read: where resources are counted.
    void Settle();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
