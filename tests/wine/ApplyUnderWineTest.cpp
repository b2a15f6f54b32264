// mt307c.exe's apply under Wine, against simulated modules behind COM1 to COM3: a plan saved by
// a spreadsheet, a rerun that writes nothing, a module refusing writes, and a faulty plan that
// opens nothing.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "protocol/ChannelPlan.h"
#include "protocol/Frames.h"
#include "tests/cli/Mt307cProcess.h"
#include "tests/cli/UsageRefusals.h"
#include "tests/support/ModuleAt.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/wine/ComOneModule.h"

namespace {

using nlohmann::json;

class ApplyUnderWine : public testing::Test {
protected:
    static void SetUpTestSuite() { ::signal(SIGPIPE, SIG_IGN); }
    void SetUp() override
    {
        if (std::getenv("MT_WINE_RUN") == nullptr || std::getenv("MT_CLI_EXE") == nullptr)
            GTEST_FAIL() << "runs inside the Windows test session only: scripts/test windows";
    }

    // A plan in a folder Wine reaches through its Z: drive, as a Polish spreadsheet saves it.
    std::string WritePlan(const std::vector<std::string>& lines)
    {
        const std::string path = (folder_.Path() / "rack.csv").string();
        std::ofstream file(path, std::ios::binary);
        file << "\xEF\xBB\xBF";
        for (const std::string& line : lines)
            file << line << "\r\n";
        return "Z:" + path;
    }

private:
    TTemporaryFolder folder_;
};

std::size_t WriteFramesHeard(TSimulatedModule& module)
{
    std::size_t frames = 0;
    for (const auto& frame : module.Heard()) {
        if (frame.bytes.size() >= 3 && frame.bytes[2] != cmdReadConfig)
            ++frames;
    }
    return frames;
}

TEST_F(ApplyUnderWine, AppliesAPlanAndARerunSendsNoWriteFrame)
{
    TComOneModule slow(ModuleAt(1200, 5), 1);
    TComOneModule middle(ModuleAt(4800, 20), 2);
    TComOneModule fast(ModuleAt(9600, 40), 3);
    const std::string plan = WritePlan({"\"Port\";\"Channel\";\"New_Rate\";\"Rate\"", "\"COM3\";\"81\";\"1200\";\"\"",
                                        "\"com1\";\"44\";\"9600\";\"\"", "\"COM2\";\"20\";\"2400\";\"4800\""});

    const TMt307cRun run = RunMt307c({"apply", "--plan", plan, "--json"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    ASSERT_EQ(run.lines.size(), 3u) << run.output << run.errors;
    const std::vector<std::string> order{"COM3", "com1", "COM2"};
    for (std::size_t i = 0; i < order.size(); ++i) {
        const json line = json::parse(run.lines[i]);
        EXPECT_EQ(line["port"], order[i]);
        EXPECT_EQ(line["outcome"], "ok");
        EXPECT_EQ(line["plan_line"], i + 2);
        EXPECT_EQ(line["changed"], true);
        EXPECT_EQ(line["after"], line["requested"]);
    }
    EXPECT_EQ(run.errors, "mt307c: apply: 3 rows: 3 ok, 0 unchanged, 0 failed, 0 interrupted\n");
    EXPECT_EQ(fast->Frequency(), FrequencyFromChannelIndex(80));
    EXPECT_EQ(slow->SerialRate(), 9600u);
    EXPECT_EQ(middle->SerialRate(), 2400u);

    for (TComOneModule* module : {&slow, &middle, &fast})
        (*module)->ClearHeard();
    const TMt307cRun rerun = RunMt307c({"apply", "--plan", plan});
    EXPECT_EQ(rerun.exitCode, 0) << rerun.errors;
    EXPECT_EQ(rerun.lines.size(), 3u) << rerun.output;
    EXPECT_EQ(rerun.errors, "mt307c: apply: 3 rows: 0 ok, 3 unchanged, 0 failed, 0 interrupted\n");
    for (TComOneModule* module : {&slow, &middle, &fast})
        EXPECT_EQ(WriteFramesHeard(module->Module()), 0u);
}

TEST_F(ApplyUnderWine, AModuleRefusingWritesLeavesAfterUnknown)
{
    TComOneModule module(ModuleAt(1200, 39), 1);
    module->SetFault(TSimulatedModule::Fault::WrongAck);
    const TMt307cRun run = RunMt307c({"apply", "--plan", WritePlan({"port,channel,new_rate", "COM1,10,9600"}), "--json"});
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    ASSERT_EQ(run.lines.size(), 1u) << run.output;
    const json line = json::parse(run.lines[0]);
    EXPECT_EQ(line["outcome"], "module-failed");
    EXPECT_EQ(line["before"]["channel"], 39);
    for (const char* field : {"channel", "frequency", "rate"}) {
        EXPECT_TRUE(line["after"][field].is_null()) << field;
        EXPECT_TRUE(line[field].is_null()) << field;
    }
    EXPECT_EQ(line["requested"]["channel"], 10);
    EXPECT_EQ(line["changed"], true);
    EXPECT_EQ(module->SerialRate(), 1200u);
}

TEST_F(ApplyUnderWine, AFaultyPlanOpensNoPort)
{
    TComOneModule module(ModuleAt(1200, 39), 1);
    const std::string badChannel = WritePlan({"port,channel,new_rate", "COM1,10,1200", "COM2,82,1200"});
    ExpectRefusedOpeningNoPort(module->SlavePath(), {{{"apply", "--plan", badChannel}, badChannel + ":3: channel '82'"}});
    const std::string twice = WritePlan({"port;channel;new_rate", "COM1;10;1200", "\\\\.\\com1;11;1200"});
    ExpectRefusedOpeningNoPort(module->SlavePath(),
                               {{{"apply", "--plan", twice, "--check"}, twice + ":3: port '\\\\.\\com1'"}});
    EXPECT_TRUE(module->Heard().empty());
}

}  // namespace
