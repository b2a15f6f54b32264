// mt307c-soak [operations] [seed]: runs read and write operations against a simulated module
// that injects random faults, and checks that nothing leaks. Exits non-zero on a leaked
// descriptor or thread, resident memory growth of 1 MiB or more, an outcome that contradicts
// what the module did, or a failure other than EComPort (a crash ends it by its signal).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "tests/reliability/ResidentMemory.h"
#include "tests/reliability/soak/Soak.h"
#include "tests/support/ProcessResources.h"
#include "tests/support/SoakCommandLine.h"

namespace {

constexpr int kDefaultOperations = 10000;
constexpr std::size_t kAllowedGrowthKiB = 1024;

struct TResources {
    std::size_t descriptors;
    std::size_t threads;
    std::size_t residentKiB;
};

TResources Count()
{
    return {OpenDescriptorCount(), ThreadCount(), ResidentKiB()};
}

}  // namespace

int main(int argc, char** argv)
{
    long long operations = kDefaultOperations;
    long long seed = 1;
    if (argc > 3 || (argc > 1 && !ParseCount(argv[1], 1, 100000000, operations))
        || (argc > 2 && !ParseCount(argv[2], 0, 0xffffffffLL, seed))) {
        std::fprintf(stderr, "usage: %s [operations (default %d)] [seed (default 1)]\n", argv[0], kDefaultOperations);
        return 2;
    }

    const auto start = std::chrono::steady_clock::now();
    TSoakReport report;
    TSoak soak(static_cast<std::uint32_t>(seed));
    // A warm-up first, so that the counts compare working states, not start-up allocations.
    const int warmUp = static_cast<int>(std::clamp(operations / 20, 1LL, 500LL));
    soak.Run(warmUp, report);
    soak.Settle();
    const TResources before = Count();
    soak.Run(static_cast<int>(operations) - warmUp, report);
    soak.Settle();
    const TResources after = Count();
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    PrintSoakTally("mt307c-soak", report, seed, elapsed);
    std::printf("failures other than EComPort: %d\n", report.unexpectedFailures);
    std::printf("descriptors: %zu before, %zu after\n", before.descriptors, after.descriptors);
    std::printf("threads: %zu before, %zu after\n", before.threads, after.threads);
    const long long growth = static_cast<long long>(after.residentKiB) - static_cast<long long>(before.residentKiB);
    std::printf("resident memory: %zu KiB before, %zu KiB after (%+lld KiB)%s\n", before.residentKiB,
                after.residentKiB, growth,
                kResidentMemoryIsMeaningful ? "" : ", not judged under a sanitizer");

    bool sound = true;
    if (after.descriptors != before.descriptors || after.threads != before.threads) {
        std::printf("LEAK: descriptors or threads\n");
        sound = false;
    }
    if (kResidentMemoryIsMeaningful && growth >= static_cast<long long>(kAllowedGrowthKiB)) {
        std::printf("LEAK: resident memory grew by %lld KiB\n", growth);
        sound = false;
    }
    if (report.wrongOutcomes != 0 || report.unexpectedFailures != 0) {
        std::printf("FAULT: wrong outcomes or failures other than EComPort\n");
        sound = false;
    }
    std::printf("%s\n", sound ? "result: sound" : "result: FAILED");
    return sound ? 0 : 1;
}
