#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "cli/LineStream.h"
#include "serial/TComTransferObserver.h"

// The --trace output shared by every port of a run: whole lines, each with the milliseconds
// since the run started on the monotonic clock, so that lines of ports running at once do not
// mix and can be put side by side.
class TTraceLog {
public:
    explicit TTraceLog(TLineStream& out);
    void Line(const std::string& port, const std::string& text);

private:
    TLineStream& out_;
    const std::chrono::steady_clock::time_point start_;
};

// One port's view of the trace: what it sends and receives, in hex.
class TPortTrace : public TComTransferObserver {
public:
    TPortTrace(TTraceLog& log, std::string port) : log_(log), port_(std::move(port)) {}

    void Sent(const std::uint8_t* bytes, int count) override;
    void Received(const std::uint8_t* bytes, int count) override;
    void ReadTimedOut(int asked, int received) override;
    void LineSpeedSet(std::uint32_t bitsPerSecond) override;

private:
    TTraceLog& log_;
    std::string port_;
};
