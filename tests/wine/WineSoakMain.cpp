// mt307c-wine-soak [operations] [seed]: runs read and write operations of the Windows port object
// under Wine against a simulated module that injects random faults, and checks that nothing
// leaks. Exits non-zero on a thread or handle more or fewer after the run than before it, on an
// outcome that contradicts what the module did, or on a probe that crashed, hung or ended badly.
// Runs in the Windows test session: tests/windows/wine-session build/default/bin/mt307c-wine-soak

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "tests/support/SoakCommandLine.h"
#include "tests/wine/WineProbe.h"
#include "tests/wine/WineSoak.h"

namespace {

constexpr int kDefaultOperations = 2000;

}  // namespace

int main(int argc, char** argv)
{
    long long operations = kDefaultOperations;
    long long seed = 1;
    if (argc > 3 || (argc > 1 && !ParseCount(argv[1], 2, 100000000, operations)) ||
        (argc > 2 && !ParseCount(argv[2], 0, 0xffffffffLL, seed))) {
        std::fprintf(stderr, "usage: %s [operations (default %d)] [seed (default 1)]\n", argv[0], kDefaultOperations);
        return 2;
    }
    // Where the Windows programs are when this is started by hand inside the session.
    setenv("MT_WINE_RUN", MT_SOURCE_DIR "/tests/windows/wine-run", 0);
    setenv("MT_SERIAL_PROBE", MT_SOURCE_DIR "/build/windows/bin/serial_probe.exe", 0);
    if (!TWineProbe::Available()) {
        std::fprintf(stderr, "run it in the Windows test session: tests/windows/wine-session %s\n", argv[0]);
        return 2;
    }
    ::signal(SIGPIPE, SIG_IGN);

    const auto start = std::chrono::steady_clock::now();
    TWineSoakReport report;
    int exitCode = -1;
    TProbeResources before;
    TProbeResources after;
    {
        TWineSoak soak(static_cast<std::uint32_t>(seed));
        // A warm-up first, so that the counts compare working states, not first-use allocations.
        const int warmUp = static_cast<int>(std::clamp(operations / 20, 1LL, 100LL));
        soak.Run(warmUp, report);
        before = soak.Settle();
        soak.Run(static_cast<int>(operations) - warmUp, report);
        after = soak.Settle();
        exitCode = report.probeLost.empty() ? soak.Quit() : -1;
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    PrintSoakTally("mt307c-wine-soak", report, seed, elapsed);
    std::printf("hand-offs failed while idle on a lost line (an error box each): %d\n", report.idleFailuresOnALostLine);
    if (!report.probeLost.empty())
        std::printf("probe lost: %s\n", report.probeLost.c_str());
    std::printf("probe's exit code: %d\n", exitCode);
    std::printf("handles with the port closed: %ld before, %ld after%s\n", before.handles, after.handles,
                HandlesChanged(before.handleList, after.handleList).c_str());
    for (const auto& move : report.closedHandleMoves)
        std::printf("  moved at %s\n", move.c_str());
    std::printf("threads with the port closed: %ld before, %ld after\n", before.threads, after.threads);
    std::printf("while open after a good read (not judged: Wine's own port-event wait holds some): "
                "handles %ld before, %ld after; threads %ld before, %ld after\n",
                before.openHandles, after.openHandles, before.openThreads, after.openThreads);

    bool sound = true;
    if (before.handles <= 0 || before.threads <= 0 || after.handles != before.handles ||
        after.threads != before.threads) {
        std::printf("LEAK: handles or threads (or they could not be counted)\n");
        sound = false;
    }
    if (report.wrongOutcomes != 0 || !report.probeLost.empty() || exitCode != 0) {
        std::printf("FAULT: wrong outcomes, or the probe crashed, hung or ended badly\n");
        sound = false;
    }
    std::printf("%s\n", sound ? "result: sound" : "result: FAILED");
    return sound ? 0 : 1;
}
