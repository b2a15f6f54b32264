// The read exchange of the Windows port object under Wine, against the simulator pacing each
// byte at its wire time: the 3-byte frame out and the 16-byte answer in, timed inside the
// Windows program, as a ratio to the time those 19 bytes take on the line. Runs in the Windows
// test session: tests/windows/wine-session build/default/bin/mt307c-wine-bench
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "protocol/Frames.h"
#include "tests/wine/ComOneModule.h"
#include "tests/wine/WineProbe.h"
#include "tests/support/ModuleAt.h"

namespace {

constexpr int kRuns = 21;

// Microseconds of each exchange at `rate`; empty when one failed.
std::vector<double> Exchanges(std::uint32_t rate)
{
    TSimulatedModule::Config config = ModuleAt(rate, 39);
    config.emulateWireTime = true;
    TComOneModule module(config);
    TWineProbe probe;
    probe.Ask("rate " + std::to_string(rate));
    if (probe.Ask("open") != "ok")
        return {};
    std::vector<double> times;
    for (int run = -1; run < kRuns; ++run) {  // the first one warms up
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

int main()
{
    // Where the Windows programs are when this is started by hand inside the session.
    setenv("MT_WINE_RUN", MT_SOURCE_DIR "/tests/windows/wine-run", 0);
    setenv("MT_SERIAL_PROBE", MT_SOURCE_DIR "/build/windows/bin/serial_probe.exe", 0);
    if (!TWineProbe::Available()) {
        std::fprintf(stderr, "run it in the Windows test session: tests/windows/wine-session %s\n",
                     "build/default/bin/mt307c-wine-bench");
        return 2;
    }
    std::printf("%-12s %10s %10s %10s %10s\n", "rate", "floor ms", "median ms", "ratio", "worst");
    int status = 0;
    for (const std::uint32_t rate : {1200u, 9600u}) {
        std::vector<double> times = Exchanges(rate);
        if (times.empty()) {
            status = 1;
            continue;
        }
        std::sort(times.begin(), times.end());
        const double floorUs = (kReadFrameLength + kConfigReplyLength) * 10.0 / rate * 1e6;
        const double median = times[times.size() / 2];
        std::printf("%-12s %10.1f %10.1f %10.3f %10.3f\n", (std::to_string(rate) + " bit/s").c_str(), floorUs / 1e3,
                    median / 1e3, median / floorUs, times.back() / floorUs);
    }
    return status;
}
