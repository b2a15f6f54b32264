#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/Frames.h"
#include "protocol/RateTable.h"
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
    EXPECT_EQ(heard.front().lineSpeed, kRateRows.back().serialRate);
}

std::vector<std::uint32_t> EveryRate()
{
    std::vector<std::uint32_t> rates;
    for (const TRateRow& row : kRateRows)
        rates.push_back(row.serialRate);
    return rates;
}

INSTANTIATE_TEST_SUITE_P(EachRate, ScanFindsTheRate, ::testing::ValuesIn(EveryRate()));

// A module that answers at every speed: garbage at the fastest rates and a reply outside the
// band at the next are not taken; its real answer at 2400 is.
TEST(Scan, TakesNoRateThatHearsGarbageOrAFrequencyOutsideTheBand)
{
    const auto module = StartModule(2400, 44, /*requireMatchingSpeed=*/false);
    const int fasterRates = kRateCount - 1 - *RateIndexOf(2400);
    ASSERT_GE(fasterRates, 2);
    for (int i = 0; i + 1 < fasterRates; ++i)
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
