// The read exchange of the Windows port object under Wine, against the simulator pacing each
// byte at its wire time: the 3-byte frame out and the 16-byte answer in, timed inside the
// Windows program, as a ratio to the time those 19 bytes take on the line.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/WineBench.h"
#include "protocol/Frames.h"
#include "tests/wine/ComOneModule.h"
#include "tests/wine/WineProbe.h"
#include "tests/support/ModuleAt.h"

namespace {

// Microseconds of each exchange at `rate`; empty when one failed.
std::vector<double> Exchanges(std::uint32_t rate, int runs)
{
    TSimulatedModule::Config config = ModuleAt(rate, 39);
    config.emulateWireTime = true;
    TComOneModule module(config);
    TWineProbe probe;
    probe.Ask("rate " + std::to_string(rate));
    if (probe.Ask("open") != "ok")
        return {};
    std::vector<double> times;
    for (int run = -1; run < runs; ++run) {  // the first one warms up
        const std::vector<std::string> answer = Words(probe.Ask("exchange"));
        if (answer.size() != 4 || answer[0] != "ok" || answer[1] != std::to_string(kConfigReplyLength)) {
            std::fprintf(stderr, "exchange at %u bit/s failed\n", static_cast<unsigned>(rate));
            return {};
        }
        if (run >= 0)
            times.push_back(std::stod(answer[3]));
        probe.Ask("idle 20");
    }
    return times;
}

}  // namespace

bool ExchangeFigure(int runs)
{
    PrintRatioHeader("read exchange (3-byte frame out, 16-byte answer in)");
    bool ok = true;
    for (const std::uint32_t rate : {1200u, 9600u}) {
        const std::vector<double> times = Exchanges(rate, runs);
        if (times.empty())
            ok = false;
        else
            PrintRatioRow(rate, WireMicroseconds(kReadFrameLength + kConfigReplyLength, rate), times);
    }
    return ok;
}
