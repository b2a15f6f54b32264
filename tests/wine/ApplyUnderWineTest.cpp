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

// The fixture for the apply tests. It fails a test started outside the Windows test session
// instead of skipping it, so such a run cannot pass for a success.
class ApplyUnderWine : public testing::Test {
protected:
    // By default SIGPIPE would end the whole test program when it writes to a pipe whose reader
    // has gone; ignored, the write fails with EPIPE instead.
    static void SetUpTestSuite() { ::signal(SIGPIPE, SIG_IGN); }
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test's body from running, so no module or process is
        // started without the session.
        if (std::getenv("MT_WINE_RUN") == nullptr || std::getenv("MT_CLI_EXE") == nullptr)
            GTEST_FAIL() << "runs inside the Windows test session only: scripts/test windows";
    }

    // A plan in a folder Wine reaches through its Z: drive, as a Polish spreadsheet saves it.
    std::string WritePlan(const std::vector<std::string>& lines)
    {
        // Every plan of one test goes to this same name, so a second call replaces the first plan:
        // run the program on one before writing the next.
        const std::string path = (folder_.Path() / "rack.csv").string();
        std::ofstream file(path, std::ios::binary);
        // The UTF-8 byte order mark stands right before the first header name, and each line ends
        // in CR LF. The program has to read past both to recognise its columns.
        file << "\xEF\xBB\xBF";
        for (const std::string& line : lines)
            file << line << "\r\n";
        return "Z:" + path;
    }

    TTemporaryFolder folder_;
};

// Counts as a write every frame of three bytes or more whose third byte is not the read command,
// so an unexpected command counts too. Shorter frames are left out.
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
    // Quoted fields, semicolons, capitals in the header and Rate as the last column, with the
    // ports out of number order and com1 in small letters.
    const std::string plan = WritePlan({"\"Port\";\"Channel\";\"New_Rate\";\"Rate\"", "\"COM3\";\"81\";\"1200\";\"\"",
                                        "\"com1\";\"44\";\"9600\";\"\"", "\"COM2\";\"20\";\"2400\";\"4800\""});

    const TMt307cRun run = RunMt307c({"apply", "--plan", plan, "--json"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    ASSERT_EQ(run.lines.size(), 3u) << run.output << run.errors;
    // Lines are expected in the plan's order, each port spelled as the plan spells it.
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
    // The plan counts channels from 1 and the function from 0: channel 81 is index 80.
    EXPECT_EQ(fast->Frequency(), FrequencyFromChannelIndex(80));
    EXPECT_EQ(slow->SerialRate(), 9600u);
    EXPECT_EQ(middle->SerialRate(), 2400u);

    // Forgets the first run's frames, writes among them, so that the count below covers the rerun
    // alone.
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
    // The module starts on channel 39 at 1200, and the plan asks for 10 at 9600, so a write is
    // needed.
    TComOneModule module(ModuleAt(1200, 39), 1);
    module->SetFault(TSimulatedModule::Fault::WrongAck);
    const TMt307cRun run = RunMt307c({"apply", "--plan", WritePlan({"port,channel,new_rate", "COM1,10,9600"}), "--json"});
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    ASSERT_EQ(run.lines.size(), 1u) << run.output;
    const json line = json::parse(run.lines[0]);
    EXPECT_EQ(line["outcome"], "module-failed");
    EXPECT_EQ(line["before"]["channel"], 39);
    // After a write that was not confirmed, neither the old nor the requested values may be
    // reported as the module's present ones.
    for (const char* field : {"channel", "frequency", "rate"}) {
        EXPECT_TRUE(line["after"][field].is_null()) << field;
        EXPECT_TRUE(line[field].is_null()) << field;
    }
    EXPECT_EQ(line["requested"]["channel"], 10);
    // True even though the module stays at 1200 below, so this field alone does not prove that new
    // values took hold.
    EXPECT_EQ(line["changed"], true);
    EXPECT_EQ(module->SerialRate(), 1200u);
}

// A plan naming its adapters by location, over a file of fake devices standing for the device
// manager (Wine's knows no port devices).
TEST_F(ApplyUnderWine, APlanByLocationReachesEachAdapter)
{
    TComOneModule first(ModuleAt(1200, 7), 1);
    TComOneModule second(ModuleAt(9600, 8), 2);
    const std::string devices = (folder_.Path() / "devices.txt").string();
    // The unnamed stream closes at the end of this statement, so the file is complete before the
    // program reads it. COM2 is listed first on purpose of order: the plan names COM1's location
    // first, and the output must follow the plan.
    std::ofstream(devices) << "COM2\tUSB Serial Port (COM2)\tFTDI\tFTDIBUS\\COMPORT&VID_0403&PID_6001\t"
                              "USB\\VID_0403&PID_6001\\A50285BI\tPCIROOT(0)#PCI(1400)#USBROOT(0)#USB(2)\n"
                              "COM1\tUSB-SERIAL CH340 (COM1)\twch.cn\tUSB\\VID_1A86&PID_7523&REV_0263\t"
                              "USB\\VID_1A86&PID_7523\\5&2C3A5B7&0&1\tPCIROOT(0)#PCI(1400)#USBROOT(0)#USB(1)\n";
    const std::string plan = WritePlan({"location;channel;new_rate", "*#USB(1);40;2400", "\"*#USB(2)\";41;2400"});
    const TMt307cRun run = RunMt307c({"apply", "--plan", plan, "--fake-devices", "Z:" + devices, "--json"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    ASSERT_EQ(run.lines.size(), 2u) << run.output << run.errors;
    EXPECT_EQ(json::parse(run.lines[0])["port"], "COM1");
    EXPECT_EQ(json::parse(run.lines[1])["port"], "COM2");
    // Channel 40 of the row for USB(1) is index 39, and 41 of the row for USB(2) is index 40.
    EXPECT_EQ(first->Frequency(), FrequencyFromChannelIndex(39));
    EXPECT_EQ(second->Frequency(), FrequencyFromChannelIndex(40));
    EXPECT_EQ(second->SerialRate(), 2400u);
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
