#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// What a soak run did and found.
struct TSoakReport {
    int operations = 0;
    std::map<std::string, int> outcomes;  // status text, or the EComPort message
    std::map<std::string, int> faults;    // faults injected, reopens of the line included
    int wrongOutcomes = 0;                // outcomes that contradict what the module did
    std::vector<std::string> wrongExamples;
    int unexpectedFailures = 0;  // failures other than EComPort
};

// The read and write operations, run one after the other the way a technician clicks, against
// a simulated module that misbehaves at random (TFaultPlan). Between operations the window's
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
