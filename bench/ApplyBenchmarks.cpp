// apply's figures, the command run in this process as a script runs it (plan file, output and
// all, without the program's start-up): sixteen modules at mixed rates against the slowest one
// alone, and a rerun that has nothing to change against the slowest module's scan alone.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "cli/Program.h"
#include "protocol/ChannelPlan.h"
#include "tests/support/ModuleAt.h"
#include "tests/support/TemporaryFolder.h"

namespace {

constexpr int kStartChannel = 39;
constexpr int kPlanChannel = 12;

// Paced modules at 1200, 2400, 4800 and 9600 bit/s in turn, `count` of them.
std::vector<std::unique_ptr<TSimulatedModule>> MixedRateModules(int count)
{
    const std::uint32_t rates[] = {1200, 2400, 4800, 9600};
    std::vector<std::unique_ptr<TSimulatedModule>> modules;
    for (int i = 0; i < count; ++i) {
        TSimulatedModule::Config config = ModuleAt(rates[i % 4], kStartChannel);
        config.emulateWireTime = true;
        modules.push_back(std::make_unique<TSimulatedModule>(config));
        modules.back()->Start();
    }
    return modules;
}

// Every module to channel kPlanChannel at its own rate, the rate left for the scan to find.
std::string PlanFor(const TTemporaryFolder& folder, const std::vector<std::unique_ptr<TSimulatedModule>>& modules,
                    const std::string& name)
{
    const std::string path = (folder.Path() / name).string();
    std::ofstream plan(path);
    plan << "port,channel,new_rate\n";
    for (const auto& module : modules)
        plan << module->DevicePath() << ',' << kPlanChannel << ',' << module->SerialRate() << '\n';
    return path;
}

void PutBack(const std::vector<std::unique_ptr<TSimulatedModule>>& modules)
{
    for (const auto& module : modules)
        module->SetFrequency(FrequencyFromChannelIndex(kStartChannel - 1));
}

// One run of mt307c with these arguments; its time in seconds, `ok` cleared unless it ended 0.
double Timed(const std::vector<std::string>& arguments, bool& ok)
{
    std::ostringstream out, errors;
    const auto start = std::chrono::steady_clock::now();
    const int code = RunProgram(arguments, out, errors);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (code != 0) {
        ok = false;
        std::fprintf(stderr, "%s%s", out.str().c_str(), errors.str().c_str());
    }
    return seconds;
}

constexpr TTurnNames kTurnNames{"base_ms", "run_ms", "a row or the scan did not succeed"};

// apply of sixteen modules, each needing a write, against apply of the slowest alone.
void BM_ApplySixteenAgainstTheSlowest(benchmark::State& state)
{
    const TTemporaryFolder folder;
    const auto sixteen = MixedRateModules(16);
    const auto slowest = MixedRateModules(1);
    const std::string rack = PlanFor(folder, sixteen, "rack.csv");
    const std::string alone = PlanFor(folder, slowest, "alone.csv");
    InTurns(
        state, kTurnNames,
        [&](bool& ok) {
            PutBack(slowest);
            return Timed({"apply", "--plan", alone}, ok);
        },
        [&](bool& ok) {
            PutBack(sixteen);
            return Timed({"apply", "--plan", rack}, ok);
        });
}
BENCHMARK(BM_ApplySixteenAgainstTheSlowest)->Iterations(11)->UseManualTime()->Unit(benchmark::kMillisecond);

// A rerun of the sixteen's plan, nothing to change, against a scan of the slowest module alone.
void BM_ApplyRerunAgainstTheSlowestScan(benchmark::State& state)
{
    const TTemporaryFolder folder;
    const auto sixteen = MixedRateModules(16);
    const auto slowest = MixedRateModules(1);
    const std::string rack = PlanFor(folder, sixteen, "rack.csv");
    bool applied = true;
    Timed({"apply", "--plan", rack}, applied);  // from now on every module holds its row
    InTurns(
        state, kTurnNames,
        [&](bool& ok) {
            ok = applied;
            return Timed({"scan", "--port", slowest.front()->DevicePath()}, ok);
        },
        [&](bool& ok) { return Timed({"apply", "--plan", rack}, ok); });
}
BENCHMARK(BM_ApplyRerunAgainstTheSlowestScan)->Iterations(11)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
