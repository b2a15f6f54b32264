#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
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

// --rate-hint: that rate first, then the others fastest first; a hit ends the scan.
TEST(Scan, TriesTheHintedRateFirst)
{
    const auto module = StartModule(4800, 12);
    const TMt307cRun run = RunMt307c({"scan", "--port", module->DevicePath(), "--rate-hint", "2400", "--json"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    ASSERT_EQ(run.lines.size(), 1u);
    EXPECT_EQ(ParseJsonLine(run.lines[0])["rate"], 4800);
    std::vector<std::uint32_t> speeds;
    for (const auto& frame : module->Heard())
        speeds.push_back(frame.lineSpeed);
    EXPECT_EQ(speeds, (std::vector<std::uint32_t>{2400, 9600, 4800}));

    module->ClearHeard();
    const TMt307cRun hinted = RunMt307c({"scan", "--port", module->DevicePath(), "--rate-hint", "4800"});
    EXPECT_EQ(hinted.exitCode, 0) << hinted.errors;
    EXPECT_EQ(module->Heard().size(), 1u);
}

struct TMissCase {
    std::string name;
    std::uint32_t moduleRate;
    std::function<void(TSimulatedModule&)> arrange;
    std::vector<std::string> options;
    std::string message;  // the whole message
};

void PrintTo(const TMissCase& c, std::ostream* out) { *out << c.name; }

class ScanMisses : public ::testing::TestWithParam<TMissCase> {};

// A module that answered at some rate, but too little or too late, is named with that rate.
TEST_P(ScanMisses, SayWhatCameAtWhichRate)
{
    const TMissCase& c = GetParam();
    const auto module = StartModule(c.moduleRate, 20);
    c.arrange(*module);
    std::vector<std::string> arguments{"scan", "--port", module->DevicePath(), "--json"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const TMt307cRun run = RunMt307c(arguments);
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    ASSERT_EQ(run.lines.size(), 1u);
    const auto json = ParseJsonLine(run.lines[0]);
    EXPECT_EQ(json["outcome"], "module-failed");
    EXPECT_EQ(json["message"], c.message);
    for (const char* field : {"frequency", "channel", "rate", "requested"})
        EXPECT_TRUE(json[field].is_null()) << field;
}

std::function<void(TSimulatedModule&)> Short(int bytes)
{
    return [bytes](TSimulatedModule& module) {
        module.SetShortLength(bytes);
        module.SetFault(TSimulatedModule::Fault::ShortReply);
    };
}

INSTANTIATE_TEST_SUITE_P(Table, ScanMisses, ::testing::Values(
    TMissCase{"ShortAtTheSlowestRate", 1200, Short(4), {}, "Incomplete answer at 1200 bit/s (4 of 16 bytes)."},
    TMissCase{"ShortAtAFastRate", 4800, Short(1), {}, "Incomplete answer at 4800 bit/s (1 of 16 bytes)."},
    TMissCase{"ShortEachTry", 1200, Short(4), {"--retries", "2"},
              "Incomplete answer at 1200 bit/s (4 of 16 bytes), 3 times."},
    // The answer starts after the first byte's wait (83 ms at 1200 bit/s) and within the listen
    // that follows the last try.
    TMissCase{"Late", 1200,
              [](TSimulatedModule& module) {
                  module.SetLateDelay(std::chrono::milliseconds(170));
                  module.SetFault(TSimulatedModule::Fault::LateReply);
              },
              {}, "Late answer at 1200 bit/s (16 bytes after the wait)."},
    TMissCase{"SilentWithAHint", 1200, [](TSimulatedModule& module) { module.SetFault(TSimulatedModule::Fault::Silent); },
              {"--rate-hint", "2400"}, "No answer at 2400, 9600, 4800 or 1200 bit/s."}),
    [](const auto& info) { return info.param.name; });

// --retries: a try that heard nothing is made again at the same rate before the next.
TEST(Scan, RetriesATryThatHeardNothing)
{
    const auto module = StartModule(1200, 7);
    module->QueueAnswer(std::nullopt);  // the first frame heard at 1200 bit/s goes unanswered
    const TMt307cRun run = RunMt307c({"scan", "--port", module->DevicePath(), "--retries", "1", "--json"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    ASSERT_EQ(run.lines.size(), 1u);
    const auto json = ParseJsonLine(run.lines[0]);
    EXPECT_EQ(json["rate"], 1200);
    EXPECT_EQ(json["channel"], 7);
    std::vector<std::uint32_t> speeds;
    for (const auto& frame : module->Heard())
        speeds.push_back(frame.lineSpeed);
    EXPECT_EQ(speeds, (std::vector<std::uint32_t>{9600, 9600, 4800, 4800, 2400, 2400, 1200, 1200}));
}

}  // namespace
