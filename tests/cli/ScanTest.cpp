#include <gtest/gtest.h>

#include <string>

#include "protocol/Frames.h"
#include "tests/cli/Mt307cProcess.h"
#include "tests/cli/SimulatedModules.h"

namespace {

using Bytes = TSimulatedModule::Bytes;

class ScanFindsTheRate : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(ScanFindsTheRate, AndTheChannel)
{
    const std::uint32_t rate = GetParam();
    const auto module = StartModule(rate, 66);
    const TMt307cRun run = RunMt307c({"scan", "--port", module->DevicePath(), "--json"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    ASSERT_EQ(run.lines.size(), 1u);
    const auto json = ParseJsonLine(run.lines[0]);
    EXPECT_EQ(json["outcome"], "ok");
    EXPECT_EQ(json["rate"], rate);
    EXPECT_EQ(json["channel"], 66);
    // Fastest first, and no try after the one that found it.
    const auto heard = module->Heard();
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back().lineSpeed, rate);
    EXPECT_EQ(heard.front().lineSpeed, 9600u);
}

INSTANTIATE_TEST_SUITE_P(EachRate, ScanFindsTheRate, ::testing::Values(1200u, 2400u, 4800u, 9600u));

// A module that answers at every speed: garbage at 9600 and a reply outside the band at 4800
// are not taken; its real answer at 2400 is.
TEST(Scan, TakesNoRateThatHearsGarbageOrAFrequencyOutsideTheBand)
{
    const auto module = StartModule(2400, 44, /*requireMatchingSpeed=*/false);
    module->QueueAnswer(Bytes{0x00, 0xFF, 0x19, 0x00, 0xE0});
    Bytes aboveBand(16, 0);
    aboveBand[0] = 0x1B, aboveBand[1] = 0x0F, aboveBand[2] = 0x7D, aboveBand[3] = 0x81;  // 454000001 Hz
    module->QueueAnswer(aboveBand);
    const TMt307cRun run = RunMt307c({"scan", "--port", module->DevicePath(), "--json"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    ASSERT_EQ(run.lines.size(), 1u);
    const auto json = ParseJsonLine(run.lines[0]);
    EXPECT_EQ(json["rate"], 2400);
    EXPECT_EQ(json["channel"], 44);
}

}  // namespace
