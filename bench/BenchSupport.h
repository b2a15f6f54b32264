#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <vector>

#include <benchmark/benchmark.h>

#include "protocol/BaudRate.h"
#include "serial/TComPort.h"
#include "sim/SimulatedModule.h"
#include "tests/support/ModuleAt.h"

// Time a byte takes on the line: start bit, 8 data bits, stop bit.
inline double WireSeconds(int bytes, std::uint32_t bitsPerSecond)
{
    return bytes * 10.0 / bitsPerSecond;
}

inline double ProcessCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

// A simulated module pacing bytes at their wire time, and a port open on it at its rate.
struct TBenchLine {
    TSimulatedModule module;
    TComPort port;

    static TSimulatedModule::Config Paced(TSimulatedModule::Config config, bool emulateWireTime)
    {
        config.emulateWireTime = emulateWireTime;
        return config;
    }

    TBenchLine(TBaudRate rate, bool emulateWireTime = true)
        : module(Paced(ModuleAt(BaudRateToBitsPerSecond(rate), 39), emulateWireTime))
    {
        module.Start();
        port.SetPort(module.DevicePath());
        port.SetBaudRate(rate);
        port.Open();
    }
};

inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Iteration times as ratios to a floor; reported as the median and the worst.
class TRatioSamples {
public:
    explicit TRatioSamples(double floorSeconds) : floor_(floorSeconds) {}

    void Add(benchmark::State& state, std::chrono::steady_clock::time_point start)
    {
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(elapsed);
        ratios_.push_back(elapsed / floor_);
    }

    void Report(benchmark::State& state)
    {
        if (ratios_.empty())
            return;
        state.counters["floor_ms"] = floor_ * 1e3;
        state.counters["ratio_median"] = Median(ratios_);
        state.counters["ratio_worst"] = *std::max_element(ratios_.begin(), ratios_.end());
    }

private:
    double floor_;
    std::vector<double> ratios_;
};

// The counters of InTurns: each of its two timings' median, named; and what a failed turn says.
struct TTurnNames {
    const char* base;     // "one_ms"
    const char* run;      // "eight_ms"
    const char* failure;  // "a write did not succeed"
};

// Each turn times `base` and then `run` (each returns its seconds and clears `ok` on a failure),
// so that a change of the machine's load falls on both alike; reported: both medians and the
// median and worst of the per-turn ratios.
template <typename Base, typename Run>
void InTurns(benchmark::State& state, const TTurnNames& names, Base base, Run run)
{
    std::vector<double> ratios, baseMs, runMs;
    for (auto _ : state) {
        bool ok = true;
        const double first = base(ok);
        const double second = run(ok);
        state.SetIterationTime(second);
        if (!ok)
            state.SkipWithError(names.failure);
        ratios.push_back(second / first);
        baseMs.push_back(first * 1e3);
        runMs.push_back(second * 1e3);
    }
    state.counters[names.base] = Median(baseMs);
    state.counters[names.run] = Median(runMs);
    state.counters["ratio_median"] = Median(ratios);
    state.counters["ratio_worst"] = *std::max_element(ratios.begin(), ratios.end());
}
