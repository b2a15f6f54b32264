// mt307c's scan and its verified write on eight ports at once under Wine. The commands run
// inside the Windows serial probe (the code mt307c.exe runs after its entry point) and are timed
// there, against simulators behind COM1 to COM8 pacing each byte at its wire time.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/WineBench.h"
#include "protocol/Frames.h"
#include "protocol/RateTable.h"
#include "tests/support/ModuleAt.h"
#include "tests/wine/ComOneModule.h"
#include "tests/wine/WineProbe.h"

namespace {

constexpr int kReadExchangeBytes = kReadFrameLength + kConfigReplyLength;
constexpr int kPorts = 8;

TSimulatedModule::Config PacedModule(std::uint32_t serialRate)
{
    TSimulatedModule::Config config = ModuleAt(serialRate, 39);
    config.emulateWireTime = true;
    return config;
}

// Microseconds of one mt307c command in the probe, or a negative number when it did not end
// with exit code 0 or printed no `expected`.
double TimedCommand(TWineProbe& probe, const std::string& arguments, const std::string& expected)
{
    const std::string answer = probe.Ask("mt307c " + arguments);
    if (!IsOk(answer) || OkNumber(answer, 0) != 0 || answer.find(expected) == std::string::npos) {
        std::fprintf(stderr, "mt307c %s: %s\n", arguments.c_str(), answer.c_str());
        return -1;
    }
    return static_cast<double>(OkNumber(answer, 1));
}

// The wire time of the tries a scan makes to find a module at `serialRate`: the fastest rate
// first, down to the module's.
double ScanFloorMicroseconds(std::uint32_t serialRate)
{
    double floor = 0;
    for (int index = kRateCount - 1; index >= 0 && RateTableRow(index)->serialRate >= serialRate; --index)
        floor += WireMicroseconds(kReadExchangeBytes, RateTableRow(index)->serialRate);
    return floor;
}

}  // namespace

bool ScanFigure(int runs)
{
    PrintRatioHeader("scan, to the wire time of the tries it needed");
    bool ok = true;
    for (const std::uint32_t rate : {1200u, 9600u}) {
        TComOneModule module(PacedModule(rate));
        TWineProbe probe;
        const std::string found = "\"rate\":" + std::to_string(rate);
        std::vector<double> times;
        for (int run = -1; run < runs && ok; ++run) {  // the first one warms up
            const double time = TimedCommand(probe, "scan --port COM1 --json", found);
            ok = time >= 0;
            if (run >= 0)
                times.push_back(time);
        }
        if (ok)
            PrintRatioRow(rate, ScanFloorMicroseconds(rate), times);
    }
    return ok;
}

// One port and eight taken in turns, so that a change of the machine's load falls on both
// alike; the ratio is taken turn by turn.
bool WriteVerifyFigure(int runs)
{
    std::printf("write --verify on %d ports at once against one\n%-12s %10s %10s %10s %10s\n", kPorts, "rate",
                "one ms", "eight ms", "ratio", "worst");
    bool ok = true;
    for (const int rateIndex : {0, kRateCount - 1}) {
        const std::uint32_t rate = RateTableRow(rateIndex)->serialRate;
        std::vector<std::unique_ptr<TComOneModule>> modules;
        std::string eight = "COM1";
        for (int n = 1; n <= kPorts; ++n) {
            modules.push_back(std::make_unique<TComOneModule>(PacedModule(rate), n));
            if (n > 1)
                eight += ",COM" + std::to_string(n);
        }
        TWineProbe probe;
        const std::string request = " --rate " + std::to_string(rate) + " --channel 21 --verify";
        std::vector<double> oneTimes, eightTimes, ratios;
        for (int run = -1; run < runs && ok; ++run) {  // the first turn warms up
            const double one = TimedCommand(probe, "write --port COM1" + request, "Zapis udany.");
            const double many = TimedCommand(probe, "write --port " + eight + request, "Zapis udany.");
            ok = one > 0 && many > 0;
            if (run >= 0) {
                oneTimes.push_back(one);
                eightTimes.push_back(many);
                ratios.push_back(many / one);
            }
        }
        if (!ok)
            continue;
        const TSpread ratio = SpreadOf(ratios);
        std::printf("%-12s %10.1f %10.1f %10.3f %10.3f\n", (std::to_string(rate) + " bit/s").c_str(),
                    SpreadOf(oneTimes).median / 1e3, SpreadOf(eightTimes).median / 1e3, ratio.median, ratio.worst);
    }
    return ok;
}
