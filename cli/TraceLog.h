#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "cli/LineStream.h"
#include "serial/TComTransferObserver.h"

class TPortLog;

// The trace of every port of a run: whole lines, each with the milliseconds since the run
// started on the monotonic clock, so that lines of ports running at once do not mix and can be
// put side by side. With --trace they go to `out`; a port's log (--log-dir) takes its own.
class TTraceLog {
public:
    explicit TTraceLog(TLineStream& out);  // --trace
    TTraceLog();                           // the clock alone, for the port logs
    void Line(const std::string& port, const std::string& text);
    // The line Line writes, for a port's log to keep as well.
    std::string Stamped(const std::string& port, const std::string& text) const;
    void Write(const std::string& line);

private:
    TLineStream* out_ = nullptr;
    const std::chrono::steady_clock::time_point start_;
};

// One port's view of the trace: what it sends and receives, in hex, to the run's trace and to
// the port's log, where each is kept.
class TPortTrace : public TComTransferObserver {
public:
    TPortTrace(TTraceLog& log, std::string port, TPortLog* portLog = nullptr)
        : log_(log), port_(std::move(port)), portLog_(portLog)
    {
    }

    void Sent(const std::uint8_t* bytes, int count) override;
    void Received(const std::uint8_t* bytes, int count) override;
    void ReadTimedOut(int asked, int received) override;
    void LineSpeedSet(std::uint32_t bitsPerSecond) override;

private:
    void Line(const std::string& text);

    TTraceLog& log_;
    std::string port_;
    TPortLog* portLog_;
};
