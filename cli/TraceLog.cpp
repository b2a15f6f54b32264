#include "cli/TraceLog.h"

#include <cstdio>

#include "cli/TerminalText.h"

namespace {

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

TTraceLog::TTraceLog(TLineStream& out) : out_(out), start_(std::chrono::steady_clock::now()) {}

void TTraceLog::Line(const std::string& port, const std::string& text)
{
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%10.3f ms ", ms);
    out_.WriteLine(std::string(stamp) + TerminalText(port) + ' ' + text);
}

void TPortTrace::Sent(const std::uint8_t* bytes, int count)
{
    log_.Line(port_, "> " + Hex(bytes, count));
}

void TPortTrace::Received(const std::uint8_t* bytes, int count)
{
    log_.Line(port_, "< " + Hex(bytes, count));
}

void TPortTrace::ReadTimedOut(int asked, int received)
{
    log_.Line(port_, "time-out: " + std::to_string(received) + " of " + std::to_string(asked) + " bytes");
}

void TPortTrace::LineSpeedSet(std::uint32_t bitsPerSecond)
{
    log_.Line(port_, "speed " + std::to_string(bitsPerSecond) + " bit/s");
}
