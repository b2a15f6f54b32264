// The line itself: one read exchange against wire time, a silent read, an idle open port.
#include <benchmark/benchmark.h>

#include <thread>

#include "bench/BenchSupport.h"
#include "protocol/Frames.h"

namespace {

// Measures the serial line directly on the port of a TBenchLine, with times set by hand. The
// exchange and the silent read pass their elapsed times to TRatioSamples, which divides them by a
// floor: the wire time of request and reply, or the read time-out. The idle benchmark reports
// processor time instead of a ratio.
void BM_ReadExchange(benchmark::State& state)
{
    const auto rate = static_cast<TBaudRate>(state.range(0));
    TBenchLine line(rate);
    TIOBuffer buffer{};
    TRatioSamples samples(WireSeconds(kReadFrameLength + kConfigReplyLength, BaudRateToBitsPerSecond(rate)));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // The reply is read into this same buffer, so the request has to be built anew each round.
        BuildReadFrame(buffer);
        line.port.Write(buffer.data(), kReadFrameLength);
        const int got = line.port.Read(buffer.data(), kConfigReplyLength);
        samples.Add(state, start);
        if (got != kConfigReplyLength)
            state.SkipWithError("short reply");
    }
    samples.Report(state);
}
BENCHMARK(BM_ReadExchange)->Arg(br1200)->Arg(br9600)->Iterations(21)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SilentRead(benchmark::State& state)
{
    TBenchLine line(br1200);
    line.module.SetFault(TSimulatedModule::Fault::Silent);
    TIOBuffer buffer{};
    // With a floor of one second the ratio equals the elapsed seconds: 1.02 s counts as 1.02.
    TRatioSamples samples(1.0);  // the read time-out
    for (auto _ : state) {
        BuildReadFrame(buffer);
        line.port.Write(buffer.data(), kReadFrameLength);
        // Started after the write, so that only the wait inside Read is timed.
        const auto start = std::chrono::steady_clock::now();
        const int got = line.port.Read(buffer.data(), kConfigReplyLength);
        samples.Add(state, start);
        if (got != 0)
            state.SkipWithError("silent module answered");
    }
    samples.Report(state);
}
BENCHMARK(BM_SilentRead)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_IdleOpenPortCpu(benchmark::State& state)
{
    TBenchLine line(br1200, false);
    for (auto _ : state) {
        const double before = ProcessCpuSeconds();
        std::this_thread::sleep_for(std::chrono::seconds(10));
        const double used = ProcessCpuSeconds() - before;
        // The nominal sleep, not a measurement; the result is the counter below, where 0.004 s of
        // processor time reads as 4.
        state.SetIterationTime(10.0);
        // Counts the idle simulator's thread too: an upper bound for the port.
        state.counters["cpu_ms_per_10s"] = used * 1e3;
    }
}
BENCHMARK(BM_IdleOpenPortCpu)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
