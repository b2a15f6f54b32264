/*
 * Turns the transfer events of a port into text lines stamped with the time since the trace began.
 * TPortTrace words each event and has TTraceLog stamp it; the finished line then goes to the run's
 * stream and to the port's log, where each exists. The start time is fixed at construction, so one
 * TTraceLog shared by several ports gives them one time scale.
 */
#include "cli/TraceLog.h"

#include <cstdio>

#include "cli/PortLog.h"
#include "cli/TerminalText.h"

namespace {

// Two digits a byte with single spaces between: 0x0A and 0xFF give "0A FF", and a count of zero
// gives an empty string.
std::string Hex(const std::uint8_t* bytes, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        char pair[4];
        std::snprintf(pair, sizeof pair, "%02X", bytes[i]);
        if (i > 0)
            text += ' ';
        text += pair;
    }
    return text;
}

}  // namespace

TTraceLog::TTraceLog(TLineStream& out) : out_(&out), start_(std::chrono::steady_clock::now()) {}

TTraceLog::TTraceLog() : start_(std::chrono::steady_clock::now()) {}

std::string TTraceLog::Stamped(const std::string& port, const std::string& text) const
{
    // The steady clock does not jump when the system time is set, so later stamps are never
    // smaller than earlier ones.
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
    char stamp[32];
    // Padded to ten characters so that the columns line up: 12.5 ms is printed as "12.500" after
    // four spaces.
    std::snprintf(stamp, sizeof stamp, "%10.3f ms ", ms);
    return std::string(stamp) + TerminalText(port) + ' ' + text;
}

void TTraceLog::Write(const std::string& line)
{
    if (out_ != nullptr)
        out_->WriteLine(line);
}

void TTraceLog::Line(const std::string& port, const std::string& text)
{
    Write(Stamped(port, text));
}

void TPortTrace::Line(const std::string& text)
{
    // Stamped once for both destinations, so that the same event carries the same time in each.
    const std::string line = log_.Stamped(port_, text);
    log_.Write(line);
    if (portLog_ != nullptr)
        portLog_->Line(line);
}

void TPortTrace::Sent(const std::uint8_t* bytes, int count)
{
    Line("> " + Hex(bytes, count));
}

void TPortTrace::Received(const std::uint8_t* bytes, int count)
{
    Line("< " + Hex(bytes, count));
}

void TPortTrace::ReadTimedOut(int asked, int received)
{
    Line("time-out: " + std::to_string(received) + " of " + std::to_string(asked) + " bytes");
}

void TPortTrace::LineSpeedSet(std::uint32_t bitsPerSecond)
{
    Line("speed " + std::to_string(bitsPerSecond) + " bit/s");
}
