// The Windows figures under Wine, run in the Windows test session:
//
//   tests/windows/wine-session build/default/bin/mt307c-wine-bench [FIGURE...] [--runs N]
//
// FIGURE is exchange, scan or write-verify (default: all three); --runs sets the samples at
// each rate (default: 21, 21 and 11).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "bench/WineBench.h"
#include "tests/wine/WineProbe.h"

// Ten bit times for each byte, so 19 bytes at 9600 bit/s are 190 / 9600 s, about 19792
// microseconds. The 10.0 keeps the division in floating point. A rate of 0 must not come in, as it
// is the divisor.
double WireMicroseconds(int bytes, std::uint32_t rate)
{
    return bytes * 10.0 / rate * 1e6;
}

void PrintRatioHeader(const char* title)
{
    std::printf("%s\n%-12s %10s %10s %10s %10s\n", title, "rate", "floor ms", "median ms", "ratio", "worst");
}

// Needs at least one sample, because SpreadOf indexes into the sorted times. A floor of 20000 with
// a median of 25000 prints as 20.0 ms, 25.0 ms and a ratio of 1.250.
void PrintRatioRow(std::uint32_t rate, double floorUs, const std::vector<double>& timesUs)
{
    const TSpread spread = SpreadOf(timesUs);
    std::printf("%-12s %10.1f %10.1f %10.3f %10.3f\n", (std::to_string(rate) + " bit/s").c_str(), floorUs / 1e3,
                spread.median / 1e3, spread.median / floorUs, spread.worst / floorUs);
}

namespace {

struct TFigure {
    const char* name;
    bool (*run)(int runs);
    int runs;
};

// Figures run in the order of this table, whatever their order on the command line.
const TFigure kFigures[] = {
    {"exchange", ExchangeFigure, 21},
    {"scan", ScanFigure, 21},
    {"write-verify", WriteVerifyFigure, 11},
};

int Usage()
{
    std::fprintf(stderr, "usage: mt307c-wine-bench [exchange|scan|write-verify]... [--runs N]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> chosen;
    // 0 stands for "not given" and leaves each figure its own count from the table.
    int runs = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--runs" && i + 1 < argc) {
            runs = std::atoi(argv[++i]);
            // atoi gives 0 for text that is no number, so this also refuses "--runs abc". A --runs
            // with nothing after it ends in the last branch instead.
            if (runs < 1)
                return Usage();
        } else if (std::any_of(std::begin(kFigures), std::end(kFigures),
                               [&](const TFigure& figure) { return argument == figure.name; })) {
            chosen.push_back(argument);
        } else {
            return Usage();
        }
    }
    // Where the Windows programs are when this is started by hand inside the session.
    setenv("MT_WINE_RUN", MT_SOURCE_DIR "/tests/windows/wine-run", 0);
    // The final 0 keeps a value that is already in the environment.
    setenv("MT_SERIAL_PROBE", MT_SOURCE_DIR "/build/windows/bin/serial_probe.exe", 0);
    if (!TWineProbe::Available()) {
        std::fprintf(stderr, "run it in the Windows test session: tests/windows/wine-session %s\n",
                     "build/default/bin/mt307c-wine-bench");
        return 2;
    }
    bool ok = true;
    try {
        for (const TFigure& figure : kFigures) {
            if (chosen.empty() || std::find(chosen.begin(), chosen.end(), figure.name) != chosen.end()) {
                // The call stands left of && so that a figure still runs after an earlier one has
                // failed.
                ok = figure.run(runs > 0 ? runs : figure.runs) && ok;
                std::fflush(stdout);
            }
        }
    } catch (const std::exception& failure) {
        // An exception also ends the figures that had yet to run; those already finished have been
        // flushed.
        std::fprintf(stderr, "mt307c-wine-bench: %s\n", failure.what());
        return 1;
    }
    return ok ? 0 : 1;
}
