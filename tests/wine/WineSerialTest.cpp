#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/wine/ComOneModule.h"
#include "tests/wine/WineProbe.h"

// The Windows port object and the operations, under Wine, against the simulated module behind
// COM1: the probe runs the Windows side, this test the module's side.
namespace {

using namespace std::chrono_literals;
using Fault = TSimulatedModule::Fault;

constexpr std::uint32_t kModuleFrequency = 433000000;  // channel 39, index 38
constexpr const char* kReadFrame = "aafae1";
const std::string kReadOk = "ok Odczyt udany.|38|1";

TSimulatedModule::Config ModuleAt(std::uint32_t rate)
{
    TSimulatedModule::Config config;
    config.frequency = kModuleFrequency;
    config.serialRate = rate;
    return config;
}

class WineSerial : public testing::Test {
protected:
    static void SetUpTestSuite() { ::signal(SIGPIPE, SIG_IGN); }

    void SetUp() override
    {
        if (!TWineProbe::Available())
            GTEST_SKIP() << "runs inside the Windows test session: scripts/test windows";
    }

    // The milliseconds of a "read" answer.
    static long ElapsedOf(const std::string& answer)
    {
        const std::vector<std::string> words = Words(answer);
        return words.size() == 4 ? std::stol(words[3]) : -1;
    }
};

class WineSerialAtRate : public WineSerial, public testing::WithParamInterface<int> {};

TEST_P(WineSerialAtRate, ReadOperationShowsTheModulesChannel)
{
    const int rateIndex = GetParam();
    const std::uint32_t rate = 1200u << rateIndex;
    TComOneModule module(ModuleAt(rate));
    TWineProbe probe;

    EXPECT_EQ(probe.Ask("readop " + std::to_string(rateIndex)), kReadOk);

    const auto heard = module->Heard();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].lineSpeed, rate);
    EXPECT_TRUE(heard[0].accepted);
    EXPECT_EQ(probe.Quit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Rates, WineSerialAtRate, testing::Values(0, 1, 2, 3),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::to_string(1200 << info.param);
                         });

}  // namespace
