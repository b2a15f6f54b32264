// Whole read and write operations against a module that paces bytes at wire time.
#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"
#include "operations/ModuleState.h"
#include "operations/ReadOperation.h"
#include "operations/StatusTexts.h"
#include "operations/WriteOperation.h"
#include "protocol/Frames.h"
#include "protocol/RateTable.h"
#include "tests/support/RecordingView.h"

namespace {

// Times a complete operation, as run on a port, a view and a module state, against the wire time
// of the bytes it is expected to move. The two benchmarks differ only in the operation, that byte
// count and the status text that means success. View and module state live across the iterations,
// so each run starts from what the last one left.
template <typename Operation>
void RunOperation(benchmark::State& state, Operation operation, int bytesOnLine, const char* success)
{
    const auto rate = static_cast<TBaudRate>(state.range(0));
    TBenchLine line(rate);
    TRecordingView view;
    view.rateIndex = RateIndexOf(BaudRateToBitsPerSecond(rate)).value_or(-1);
    view.channelIndex = 0;
    TModuleState module;
    TRatioSamples samples(WireSeconds(bytesOnLine, BaudRateToBitsPerSecond(rate)));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        operation(line.port, view, module);
        samples.Add(state, start);
        // Emptied outside the timed part, so the recorded calls don't pile up over the iterations.
        view.calls.clear();
        if (view.status != success)
            state.SkipWithError(view.status.c_str());
    }
    samples.Report(state);
}

void BM_ReadOperation(benchmark::State& state)
{
    RunOperation(state, ReadOperation, kReadFrameLength + kConfigReplyLength, kStatusReadOk);
}
BENCHMARK(BM_ReadOperation)->Arg(br1200)->Arg(br9600)->Iterations(21)->UseManualTime()->Unit(benchmark::kMillisecond);

// The floor allows for three write frames, each with its acknowledgement; a change in the number
// of exchanges has to be matched here, or the ratios shift.
void BM_WriteOperation(benchmark::State& state)
{
    // The same rate is written back each time, so the module stays at the bench's rate.
    RunOperation(state, WriteOperation, 3 * (kWriteFrameLength + kAckLength), kStatusWriteOk);
}
BENCHMARK(BM_WriteOperation)->Arg(br1200)->Arg(br9600)->Iterations(21)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
