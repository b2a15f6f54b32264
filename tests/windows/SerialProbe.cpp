// The Windows port object and the operations, driven line by line from standard input, so that
// a Linux test can run them under Wine against the simulated module behind COM1 and check each
// step between its own moves on the module's side. One command per line, one answer per line:
//
//   port NAME | rate BITS | open | close      -> ok
//   write HEX                                 -> ok COUNT
//   read COUNT                                -> ok RECEIVED HEX MILLISECONDS
//   exchange                                  -> ok RECEIVED HEX MICROSECONDS  (read frame, 16-byte answer)
//   readop RATE_INDEX                         -> ok STATUS|CHANNEL_INDEX|WRITE_ENABLED
//   writeop RATE_INDEX CHANNEL_INDEX          -> ok STATUS
//   idle MILLISECONDS                         -> ok HAND_OFFS_RUN  (the window idle in its loop)
//   state                                     -> ok CONNECTED THREAD_RUNNING
//   resources                                 -> ok HANDLES THREADS  (of this process)
//   handles                                   -> ok VALUE:TYPE:NAME...  (of this process)
//   window                                    -> ok  (a new stand-in for the window, port closed)
//   mt307c ARGUMENT...                        -> ok EXIT_CODE MICROSECONDS OUTPUT
//   quit
//
// A failure of the serial layer answers "fail NUMBER SYSTEM_CODE MESSAGE". "mt307c" runs the
// whole of mt307c.exe after its entry point in this process, timed from inside, so that a
// benchmark sees the commands' time without Wine's start-up; OUTPUT is what it printed, its
// lines (standard output, then standard error) joined on one.

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Program.h"

#include "operations/ModuleState.h"
#include "operations/ReadOperation.h"
#include "operations/WriteOperation.h"
#include "protocol/BaudRate.h"
#include "protocol/Frames.h"
#include "serial/EComPort.h"
#include "serial/TComPort.h"
#include "tests/support/ManualSyncTarget.h"
#include "tests/support/RecordingView.h"
#include "tests/windows/ProcessHandles.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string Hex(const std::uint8_t* bytes, int count)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0F];
    }
    return text.empty() ? "-" : text;
}

std::vector<std::uint8_t> Bytes(const std::string& hex)
{
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

TBaudRate BaudRateOf(unsigned long bitsPerSecond)
{
    for (int rate = br110; rate < kBaudRateCount; ++rate) {
        if (BaudRateToBitsPerSecond(static_cast<TBaudRate>(rate)) == bitsPerSecond)
            return static_cast<TBaudRate>(rate);
    }
    return brCustom;
}

class TProbe {
public:
    TProbe() { port_.SetSyncTarget(ui_.get()); }

    // The answer to one command line; empty for "quit".
    std::string Run(const std::string& line)
    {
        std::istringstream words(line);
        std::string command;
        words >> command;
        try {
            return Dispatch(command, words);
        } catch (const EComPort& failure) {
            return "fail " + std::to_string(failure.ErrorNumber()) + ' ' +
                   std::to_string(failure.SystemCode()) + ' ' + failure.what();
        }
    }

private:
    std::string Dispatch(const std::string& command, std::istringstream& words)
    {
        if (command == "port") {
            std::string name;
            words >> name;
            port_.SetPort(name);
            return "ok";
        }
        if (command == "rate") {
            unsigned long bitsPerSecond = 0;
            words >> bitsPerSecond;
            port_.SetBaudRate(BaudRateOf(bitsPerSecond));
            return "ok";
        }
        if (command == "open") {
            port_.Open();
            return "ok";
        }
        if (command == "close") {
            port_.Close();
            return "ok";
        }
        if (command == "write") {
            std::string hex;
            words >> hex;
            const std::vector<std::uint8_t> bytes = Bytes(hex);
            return "ok " + std::to_string(port_.Write(bytes.data(), static_cast<int>(bytes.size())));
        }
        if (command == "read") {
            int count = 0;
            words >> count;
            std::vector<std::uint8_t> buffer(static_cast<std::size_t>(count > 0 ? count : 0));
            const auto start = Clock::now();
            const int received = port_.Read(buffer.data(), count);
            const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
            return "ok " + std::to_string(received) + ' ' + Hex(buffer.data(), received) + ' ' +
                   std::to_string(elapsed.count());
        }
        if (command == "exchange") {
            TIOBuffer io{};
            const auto start = Clock::now();
            const TReadResult answer = ReadExchange(port_, io);
            const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
            const int received = static_cast<int>(answer.received.size());
            return "ok " + std::to_string(received) + ' ' + Hex(answer.received.data(), received) + ' ' +
                   std::to_string(elapsed.count());
        }
        if (command == "readop") {
            words >> view_.rateIndex;
            view_.calls.clear();
            ReadOperation(port_, view_, state_);
            return "ok " + view_.status + '|' + std::to_string(view_.channelIndex) + '|' +
                   (view_.writeEnabled ? "1" : "0");
        }
        if (command == "writeop") {
            words >> view_.rateIndex >> view_.channelIndex;
            view_.calls.clear();
            WriteOperation(port_, view_, state_);
            return "ok " + view_.status;
        }
        if (command == "idle") {
            int milliseconds = 0;
            words >> milliseconds;
            return "ok " + std::to_string(ui_->IdleFor(std::chrono::milliseconds(milliseconds)));
        }
        if (command == "state") {
            return std::string("ok ") + (port_.Connected() ? "1" : "0") + ' ' +
                   (port_.EventThreadRunning() ? "1" : "0");
        }
        if (command == "resources")
            return "ok " + std::to_string(OpenHandleCount()) + ' ' + std::to_string(ThreadCount());
        if (command == "handles") {
            std::string answer = "ok";
            for (const auto& handle : OpenHandleList())
                answer += ' ' + handle;
            return answer;
        }
        if (command == "window") {
            // The stand-in's mutex and condition variable get their events from the runtime at
            // first contention and keep them while they live: a count taken with a new one
            // compares what the port left behind, not when a lock was first contended.
            if (port_.Connected() || port_.EventThreadRunning() || ui_->PendingCount() != 0)
                return "fail 0 -1 the port is open, its thread runs or a hand-off is queued";
            ui_ = std::make_unique<TManualSyncTarget>();
            port_.SetSyncTarget(ui_.get());
            return "ok";
        }
        if (command == "mt307c") {
            std::vector<std::string> arguments;
            for (std::string word; words >> word;)
                arguments.push_back(word);
            std::ostringstream out;
            std::ostringstream errors;
            const auto start = Clock::now();
            const int code = RunProgram(arguments, out, errors);
            const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
            std::string printed = out.str() + errors.str();
            std::replace(printed.begin(), printed.end(), '\n', ' ');
            return "ok " + std::to_string(code) + ' ' + std::to_string(elapsed.count()) + ' ' + printed;
        }
        if (command == "quit")
            return {};
        return "fail 0 -1 unknown command: " + command;
    }

    // Declared before the port: its hand-offs run through it until the port is closed.
    std::unique_ptr<TManualSyncTarget> ui_ = std::make_unique<TManualSyncTarget>();
    TModuleState state_;
    TRecordingView view_;  // the window's controls, with the rate and channel a test picked
    TComPort port_;
};

}  // namespace

int wmain()
{
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    // Before any count, so that a soak whose warm-up did not happen to make them does not take
    // them for a leak.
    MakeTheRuntimesLastingHandles();
    TProbe probe;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::string answer = probe.Run(line);
        if (answer.empty())
            break;
        std::fputs((answer + '\n').c_str(), stdout);
        std::fflush(stdout);
    }
    return 0;
}
