// mt307c's own figures: how long the simulator takes beyond the wire time (the margin of the
// scan's tries rests on it), the scan as a ratio to the wire time of the tries it needed, and
// a verified write on eight modules at once against the same on one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "cli/Commands.h"
#include "protocol/Frames.h"
#include "protocol/RateTable.h"
#include "tests/support/ModuleAt.h"

namespace {

constexpr int kReadExchangeBytes = kReadFrameLength + kConfigReplyLength;

std::unique_ptr<TSimulatedModule> PacedModule(std::uint32_t serialRate)
{
    TSimulatedModule::Config config = ModuleAt(serialRate, 39);
    config.emulateWireTime = true;
    auto module = std::make_unique<TSimulatedModule>(config);
    module->Start();
    return module;
}

// The read frame out and the whole answer in, less the wire time of both: what the module
// (here the simulator) and the machine add, which the scan's margin must cover.
void BM_SimulatorAnswerBeyondWireTime(benchmark::State& state)
{
    const auto rate = static_cast<TBaudRate>(state.range(0));
    TBenchLine line(rate);
    const double wire = WireSeconds(kReadExchangeBytes, BaudRateToBitsPerSecond(rate));
    std::vector<double> beyond;
    for (auto _ : state) {
        TIOBuffer buffer{};
        BuildReadFrame(buffer);
        const auto start = std::chrono::steady_clock::now();
        line.port.Write(buffer.data(), kReadFrameLength);
        const int received = line.port.Read(buffer.data(), kConfigReplyLength);
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(elapsed);
        if (received != kConfigReplyLength)
            state.SkipWithError("short answer");
        beyond.push_back((elapsed - wire) * 1e3);
    }
    state.counters["beyond_ms_median"] = Median(beyond);
    state.counters["beyond_ms_worst"] = *std::max_element(beyond.begin(), beyond.end());
}
BENCHMARK(BM_SimulatorAnswerBeyondWireTime)->Arg(br1200)->Arg(br9600)->Iterations(51)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A scan of a module at the given rate; the floor is the wire time of every try it made
// (fastest first, down to the module's rate).
void BM_Scan(benchmark::State& state)
{
    const auto serialRate = static_cast<std::uint32_t>(state.range(0));
    const auto module = PacedModule(serialRate);
    double floor = 0;
    for (int index = kRateCount - 1; index >= 0 && RateTableRow(index)->serialRate >= serialRate; --index)
        floor += WireSeconds(kReadExchangeBytes, RateTableRow(index)->serialRate);
    TRatioSamples samples(floor);
    for (auto _ : state) {
        TPortSession session(module->DevicePath(), nullptr);
        const auto start = std::chrono::steady_clock::now();
        const TPortOutcome outcome = RunScan(session, {});
        samples.Add(state, start);
        if (outcome.kind != TOutcomeKind::Ok || outcome.rate != serialRate)
            state.SkipWithError("scan did not find the rate");
    }
    samples.Report(state);
}
BENCHMARK(BM_Scan)->Arg(1200)->Arg(9600)->Iterations(21)->UseManualTime()->Unit(benchmark::kMillisecond);

// Clears `ok` when a task does not end ok.
class TAllOk : public TRunSink {
public:
    explicit TAllOk(bool& ok) : ok_(ok) {}
    void Started(std::size_t) override {}
    void Finished(std::size_t, const TPortOutcome& outcome) override { ok_ = ok_ && outcome.kind == TOutcomeKind::Ok; }
    void Ended() override {}

private:
    bool& ok_;
};

double WriteWithVerify(const std::vector<std::unique_ptr<TSimulatedModule>>& modules, int rateIndex, bool& ok)
{
    std::vector<std::string> ports;
    for (const auto& module : modules)
        ports.push_back(module->DevicePath());
    const TWriteRequest request{rateIndex, rateIndex, 20, true};
    TAllOk allOk(ok);
    const auto start = std::chrono::steady_clock::now();
    RunOnEveryPort(TasksOnPorts(ports, [&](TPortSession& session) { return RunWrite(session, request); }), {}, allOk);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// write --verify on eight modules at once against one, taken in turns so that a change of the
// machine's load falls on both alike. Reported: the median of the per-turn ratios.
void BM_WriteVerifyEightAgainstOne(benchmark::State& state)
{
    const auto rateIndex = static_cast<int>(state.range(0));
    const std::uint32_t serialRate = RateTableRow(rateIndex)->serialRate;
    std::vector<std::unique_ptr<TSimulatedModule>> one;
    one.push_back(PacedModule(serialRate));
    std::vector<std::unique_ptr<TSimulatedModule>> eight;
    for (int i = 0; i < 8; ++i)
        eight.push_back(PacedModule(serialRate));

    InTurns(
        state, {"one_ms", "eight_ms", "a write did not succeed"},
        [&](bool& ok) { return WriteWithVerify(one, rateIndex, ok); },
        [&](bool& ok) { return WriteWithVerify(eight, rateIndex, ok); });
}
BENCHMARK(BM_WriteVerifyEightAgainstOne)->Arg(0)->Arg(3)->Iterations(11)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
