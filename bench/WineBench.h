#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

// The Windows edition's figures under Wine. Each is timed inside the Windows serial probe
// (tests/wine/WineProbe.h), against simulators behind the session's COM ports pacing each
// byte at its wire time; each prints its rows and returns false when a run failed. `runs` is
// the number of samples at each rate, after one that warms up.
bool ExchangeFigure(int runs);
bool ScanFigure(int runs);
bool WriteVerifyFigure(int runs);

// The wire time of `bytes` at `rate`, in microseconds: start bit, 8 data bits, stop bit.
double WireMicroseconds(int bytes, std::uint32_t rate);

// The median and the worst of some samples.
struct TSpread {
    double median;
    double worst;
};

inline TSpread SpreadOf(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return {samples[samples.size() / 2], samples.back()};
}

// A figure's title and the columns of its rows.
void PrintRatioHeader(const char* title);
// Times against a floor, all in microseconds: the floor and the median in milliseconds, the
// median and the worst as ratios to the floor.
void PrintRatioRow(std::uint32_t rate, double floorUs, const std::vector<double>& timesUs);
