#pragma once

#include <chrono>
#include <string>

// What names one run of mt307c in its port logs and its journal: when it started, in UTC, and
// which process it was.
struct TRunIdentity {
    std::chrono::system_clock::time_point started;
    unsigned long processId = 0;

    // "20261217T224512Z-4711": the port logs' names carry it, and the journal's lines as `run`.
    std::string Id() const;
};

TRunIdentity ThisRun();

// "20261217T224512Z"
std::string CompactUtcTime(std::chrono::system_clock::time_point when);
// "2026-12-17T22:45:12.345Z"
std::string IsoUtcTime(std::chrono::system_clock::time_point when);
