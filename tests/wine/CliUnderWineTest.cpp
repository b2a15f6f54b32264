// mt307c.exe under Wine, as a script on Windows runs it, against simulated modules behind COM1,
// COM2 and COM3: the outcome table, several ports at once, bad arguments and the port list.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/cli/FileLines.h"
#include "tests/cli/Mt307cProcess.h"
#include "tests/cli/OutcomeCases.h"
#include "tests/cli/UsageRefusals.h"
#include "tests/support/ModuleAt.h"
#include "tests/wine/ComOneModule.h"

namespace {

using namespace outcome_cases;

nlohmann::json JsonOf(const std::string& line)
{
    return nlohmann::json::parse(line);
}

class CliUnderWine : public testing::Test {
protected:
    static void SetUpTestSuite() { ::signal(SIGPIPE, SIG_IGN); }
    void SetUp() override
    {
        if (std::getenv("MT_WINE_RUN") == nullptr || std::getenv("MT_CLI_EXE") == nullptr)
            GTEST_FAIL() << "runs inside the Windows test session only: scripts/test windows";
    }
};

class CliOutcomesUnderWine : public CliUnderWine, public testing::WithParamInterface<TOutcomeCase> {};

TEST_P(CliOutcomesUnderWine, ExitCodeAndJsonLine)
{
    const TOutcomeCase& c = GetParam();
    TComOneModule module(ModuleAt(1200, 39));
    std::jthread helper = c.arrange(module.Module());

    std::vector<std::string> arguments{c.arguments.front(), "--port", "COM1", "--json"};
    arguments.insert(arguments.end(), c.arguments.begin() + 1, c.arguments.end());
    ExpectOutcome(c, RunMt307c(arguments), "COM1", "\\\\.\\COM1");
}

// Under Wine a hang-up fails the transfer with error 109 (the pipe ended); the hint says what
// to do about a port that went away.
INSTANTIATE_TEST_SUITE_P(
    Table, CliOutcomesUnderWine,
    testing::ValuesIn(WithPortFailures(ModuleOutcomeCases(), {
        TOutcomeCase{"ReadHangUp", {"read", "--rate", "1200"}, WithFault(Fault::HangUpOnFrame), 3, "port-failed",
                     std::nullopt, "(Error: ", true}})),
    [](const auto& info) { return info.param.name; });

TEST_F(CliUnderWine, ScanFindsTheRateAndReadGivesOneJsonLine)
{
    TComOneModule module(ModuleAt(4800, 66));
    const TMt307cRun scan = RunMt307c({"scan", "--port", "COM1"});
    EXPECT_EQ(scan.exitCode, 0) << scan.errors;
    EXPECT_EQ(scan.output, "COM1: channel 66, 446500000 Hz, 4800 bit/s, Odczyt udany.\n");

    const TMt307cRun read = RunMt307c({"read", "--port", "com1", "--rate", "4800", "--json"});
    EXPECT_EQ(read.exitCode, 0) << read.errors;
    ASSERT_EQ(read.lines.size(), 1u) << read.output;
    EXPECT_EQ(JsonOf(read.lines[0])["channel"], 66);
    EXPECT_EQ(JsonOf(read.lines[0])["port"], "com1");
}

TEST_F(CliUnderWine, WriteWithVerifyOnThreePortsGivesThreeLinesInTheOrderGiven)
{
    TComOneModule a(ModuleAt(1200, 1), 1);
    TComOneModule b(ModuleAt(1200, 40), 2);
    TComOneModule c(ModuleAt(1200, 81), 3);
    const TMt307cRun run = RunMt307c({"write", "--port", "COM3,COM1", "--port", "COM2", "--rate", "1200",
                                      "--channel", "40", "--new-rate", "9600", "--verify", "--json"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    ASSERT_EQ(run.lines.size(), 3u) << run.output;
    const std::vector<std::string> order{"COM3", "COM1", "COM2"};
    for (std::size_t i = 0; i < order.size(); ++i) {
        const auto json = JsonOf(run.lines[i]);
        EXPECT_EQ(json["port"], order[i]);
        EXPECT_EQ(json["outcome"], "ok");
        EXPECT_EQ(json["channel"], 40);
        EXPECT_EQ(json["rate"], 9600);
    }
    for (TComOneModule* module : {&a, &b, &c}) {
        EXPECT_EQ(module->Module().SerialRate(), 9600u);
        EXPECT_EQ(module->Module().Frequency(), FrequencyFromChannelIndex(39));
    }
}

// A silent module holds up no other: the good ports' lines come first, and the exit code is
// the worst of all.
TEST_F(CliUnderWine, OneSilentModuleHoldsUpNoOther)
{
    TComOneModule silent(ModuleAt(1200, 5), 1);
    silent->SetFault(Fault::Silent);
    TComOneModule good1(ModuleAt(1200, 10), 2);
    TComOneModule good2(ModuleAt(1200, 20), 3);
    TMt307cProcess process({"read", "--port", "COM1,COM2,COM3", "--rate", "1200"});
    for (int i = 0; i < 2; ++i) {
        const auto line = process.ReadLine(std::chrono::seconds(5));
        ASSERT_TRUE(line.has_value());
        EXPECT_NE(line->rfind("COM1:", 0), 0u) << *line;
    }
    // The good ports are let go of as they end, while the silent one waits out its read.
    EXPECT_EQ(OtherProcessesHolding(good1->SlavePath()), 0);
    EXPECT_EQ(OtherProcessesHolding(good2->SlavePath()), 0);
    EXPECT_GE(OtherProcessesHolding(silent->SlavePath()), 1);  // the program and the wineserver
    EXPECT_EQ(process.Finish(), 1) << process.Errors();
    const std::vector<std::string> lines = process.OutputLines();
    ASSERT_EQ(lines.size(), 3u) << process.Output();
    EXPECT_EQ(lines[2], "COM1: Odczyt nieudany!");
}

// Bad arguments: exit 2 and one line naming the argument, before any port is opened; the same
// device named twice in any letter case is one of them.
TEST_F(CliUnderWine, BadArgumentsOpenNoPort)
{
    TComOneModule module(ModuleAt(1200, 39));
    ExpectRefusedOpeningNoPort(module->SlavePath(), {
        {{"write", "--port", "COM1", "--rate", "1200", "--channel", "99"}, "--channel '99'"},
        {{"read", "--port", "COM1", "--rate", "2000"}, "--rate '2000'"},
        {{"scan", "--port", "COM1", "--loud"}, "'--loud'"},
        {{"scan", "--port", "COM1", "--rate", "1200"}, "--rate: not an option of scan"},
        {{"read", "--port", "COM1", "--port", "com1", "--rate", "1200"}, "--port 'com1'"},
        {{"read", "--port", "COM1,Com1", "--rate", "1200"}, "--port 'Com1'"},
        {{"ports", "--sysfs-root", "C:\\"}, "'--sysfs-root'"},  // a Linux-only option
        {{"read", "--port", "COM1", "--port", "\\\\?\\COM1", "--rate", "1200"}, "--port '\\\\?\\COM1'"},
        {{"read", "--port", "\\\\.\\com1,COM1", "--rate", "1200"}, "--port 'COM1'"},
        {{"read", "--port", "CON", "--rate", "1200"}, "--port 'CON'"},
        {{"read", "--port", "conout$", "--rate", "1200"}, "--port 'conout$'"},
        {{"read", "--port", "COM1", "--port-filter", "vid=1a86", "--rate", "1200"}, "--port-filter: not with --port"},
        {{"scan", "--port-filter", "vid=1a86", "--fake-devices", "Z:\\nonexistent"}, "--port-filter: no listed port"},
        {{"read", "--port", "COM1\x1b[2J", "--port", "COM1\x1b[2J", "--rate", "1200"}, "--port 'COM1\\x1b[2J'"},
    });
    EXPECT_TRUE(module->Heard().empty());
}

// The registry's list of the session holds COM1 alone; COM2 and COM3 are added to it for as
// long as this lives, as a driver would, through Wine's reg.
class TListedPorts {
public:
    TListedPorts()
    {
        for (const char* port : {"COM2", "COM3"})
            Reg({"add", kKey, "/v", std::string("\\Device\\MtCli") + port, "/t", "REG_SZ", "/d", port, "/f"});
    }
    ~TListedPorts()
    {
        for (const char* port : {"COM2", "COM3"})
            Reg({"delete", kKey, "/v", std::string("\\Device\\MtCli") + port, "/f"});
    }
    TListedPorts(const TListedPorts&) = delete;
    TListedPorts& operator=(const TListedPorts&) = delete;

private:
    static constexpr const char* kKey = "HKLM\\HARDWARE\\DEVICEMAP\\SERIALCOMM";
    static void Reg(std::vector<std::string> arguments)
    {
        std::string command = std::string(std::getenv("MT_WINE_RUN")) + " reg";
        for (const std::string& argument : arguments)
            command += " '" + argument + "'";
        EXPECT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0) << command;
    }
};

// Under Wine the device manager knows no port devices: the registry's names alone, every other
// field null, in the same shape as on Linux.
TEST_F(CliUnderWine, PortsListsTheRegistrysNames)
{
    const TListedPorts listed;
    const TMt307cRun run = RunMt307c({"ports", "--json"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    ASSERT_EQ(run.lines.size(), 3u) << run.output;
    for (std::size_t i = 0; i < 3; ++i) {
        const auto json = JsonOf(run.lines[i]);
        const std::string name = "COM" + std::to_string(i + 1);
        EXPECT_EQ(json["port"], name);
        EXPECT_EQ(json["device"], "\\\\.\\" + name);
        for (const char* field : {"driver", "by_id", "vendor_id", "product_id", "manufacturer", "product", "serial",
                                  "description"})
            EXPECT_TRUE(json[field].is_null()) << field;
    }
    const TMt307cRun text = RunMt307c({"ports"});
    EXPECT_EQ(text.output, "COM1  \\\\.\\COM1\nCOM2  \\\\.\\COM2\nCOM3  \\\\.\\COM3\n");
}

// Ctrl+C (Wine turns the SIGINT into the console's Ctrl+C event) after each write's first frame:
// each write sends its three frames and moves its port, every line is printed, the program ends
// with 130, and every port is let go of.
TEST_F(CliUnderWine, CtrlCLetsEachWriteUnderWayFinishAndLetsGoOfEveryPort)
{
    std::vector<std::unique_ptr<TComOneModule>> modules;
    for (int n = 1; n <= 3; ++n) {
        modules.push_back(std::make_unique<TComOneModule>(ModuleAt(1200, 39), n));
        (*modules.back())->SetFault(Fault::LateReply);
        (*modules.back())->SetLateDelay(std::chrono::milliseconds(300));
    }
    TMt307cProcess process({"write", "--port", "COM1,COM2,COM3", "--rate", "1200", "--channel", "5", "--new-rate",
                            "2400", "--json"});
    for (auto& module : modules)
        ASSERT_TRUE((*module)->WaitForFrames(1, std::chrono::seconds(10)));
    process.Interrupt();
    EXPECT_EQ(process.Finish(std::chrono::seconds(10)), 130) << process.Errors();
    const std::vector<std::string> lines = process.OutputLines();
    ASSERT_EQ(lines.size(), 3u) << process.Output();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(JsonOf(lines[i])["port"], "COM" + std::to_string(i + 1));
        EXPECT_EQ(JsonOf(lines[i])["outcome"], "ok") << lines[i];
        TSimulatedModule& module = modules[i]->Module();
        EXPECT_EQ(module.Heard().size(), 3u) << "a write cut short";
        EXPECT_EQ(module.SerialRate(), 2400u);
        EXPECT_EQ(module.Frequency(), FrequencyFromChannelIndex(4));
        EXPECT_EQ(OtherProcessesHoldingOnceSettled(module.SlavePath()), 0);
    }
}

// A read holds nothing a module could be left half-way in: Ctrl+C ends it at once, each port
// told as interrupted, with 130, and every port let go of.
TEST_F(CliUnderWine, CtrlCEndsReadsAtOnceAsInterrupted)
{
    std::vector<std::unique_ptr<TComOneModule>> modules;
    for (int n = 1; n <= 3; ++n) {
        modules.push_back(std::make_unique<TComOneModule>(ModuleAt(1200, 39), n));
        (*modules.back())->SetFault(Fault::Silent);
    }
    TMt307cProcess process({"read", "--port", "COM1,COM2,COM3", "--rate", "1200", "--json"});
    for (auto& module : modules)
        ASSERT_TRUE((*module)->WaitForFrames(1, std::chrono::seconds(10)));
    const auto interrupted = std::chrono::steady_clock::now();
    process.Interrupt();
    const int code = process.Finish(std::chrono::seconds(10));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - interrupted);
    std::printf("Ctrl+C of reads under Wine: exit code %d after %lld ms\n", code, static_cast<long long>(took.count()));
    EXPECT_EQ(code, 130);
    EXPECT_LT(took.count(), 1500);
    const std::vector<std::string> lines = process.OutputLines();
    ASSERT_EQ(lines.size(), 3u) << process.Output();
    for (const std::string& line : lines)
        EXPECT_EQ(JsonOf(line)["outcome"], "interrupted") << line;
    for (auto& module : modules)
        EXPECT_EQ(OtherProcessesHoldingOnceSettled((*module)->SlavePath()), 0);
}

// The journal under Windows' own append-only file: each port's line, then one more run ended by
// TerminateProcess (taskkill /F) part-way leaves whole lines only.
TEST_F(CliUnderWine, JournalKeepsWholeLinesWhenTheRunIsTerminated)
{
    const std::string folder = std::string(std::getenv("MT_WINE_SESSION")) + "/journal-test";
    std::system(("rm -rf '" + folder + "' && mkdir -p '" + folder + "'").c_str());
    const std::string linuxPath = folder + "/run.jsonl";
    const std::string windowsPath = "Z:" + linuxPath;
    TComOneModule fast(ModuleAt(1200, 10), 1);
    TComOneModule slow(ModuleAt(1200, 20), 2);
    slow->SetFault(Fault::Silent);

    const TMt307cRun run = RunMt307c({"read", "--port", "COM1,COM2", "--rate", "1200", "--journal", windowsPath});
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    TMt307cProcess killed({"read", "--port", "COM1,COM2", "--rate", "1200", "--journal", windowsPath});
    ASSERT_TRUE(slow->WaitForFrames(2, std::chrono::seconds(10)));
    const std::string kill = std::string(std::getenv("MT_WINE_RUN")) + " taskkill /F /IM mt307c.exe >/dev/null 2>&1";
    EXPECT_EQ(std::system(kill.c_str()), 0);
    killed.Finish(std::chrono::seconds(10));

    const std::vector<std::string> lines = LinesOfFile(linuxPath);
    ASSERT_GE(lines.size(), 2u);
    for (const std::string& line : lines) {
        const auto json = JsonOf(line);  // throws on a torn line
        EXPECT_TRUE(json["port"] == "COM1" || json["port"] == "COM2") << line;
        EXPECT_EQ(json["device"], "\\\\.\\" + json["port"].get<std::string>());
    }
    EXPECT_EQ(JsonOf(lines[0])["outcome"], "ok");
    EXPECT_EQ(JsonOf(lines[1])["outcome"], "module-failed");
    std::system(("rm -rf '" + folder + "'").c_str());
}

// Filters over a file of fake devices (Wine's device manager knows none): the matching ports in
// the list's order, one listed but not there beside them its own port-failed line, and a filter
// that matches nothing refused before anything is opened.
TEST_F(CliUnderWine, PortFilterChoosesListedDevices)
{
    TComOneModule first(ModuleAt(1200, 7), 1);
    TComOneModule other(ModuleAt(1200, 8), 2);
    TComOneModule third(ModuleAt(1200, 9), 3);
    const std::string folder = ::testing::TempDir();
    const std::string file = folder + "/mt307c-fake-devices-" + std::to_string(::getpid()) + ".txt";
    {
        std::ofstream out(file);
        out << "# port\tfriendly name\tmaker\thardware id\tinstance id\tlocation\n"
            << "COM3\tUSB-SERIAL CH340 (COM3)\twch.cn\tUSB\\VID_1A86&PID_7523&REV_0263\t"
               "USB\\VID_1A86&PID_7523\\5&2C3A5B7&0&3\tPCIROOT(0)#PCI(1400)#USBROOT(0)#USB(3)\n"
            << "COM1\tUSB-SERIAL CH340 (COM1)\twch.cn\tUSB\\VID_1A86&PID_7523&REV_0263\t"
               "USB\\VID_1A86&PID_7523\\5&2C3A5B7&0&1\tPCIROOT(0)#PCI(1400)#USBROOT(0)#USB(1)\n"
            << "COM2\tUSB Serial Port (COM2)\tFTDI\tFTDIBUS\\COMPORT&VID_0403&PID_6001\t"
               "USB\\VID_0403&PID_6001\\A50285BI\tPCIROOT(0)#PCI(1400)#USBROOT(0)#USB(2)\n"
            << "COM19\tUSB-SERIAL CH340 (COM19)\twch.cn\tUSB\\VID_1A86&PID_7523&REV_0263\t"
               "USB\\VID_1A86&PID_7523\\5&2C3A5B7&0&9\tPCIROOT(0)#PCI(1400)#USBROOT(0)#USB(9)\n";
    }
    std::string windowsPath = "Z:" + file;
    std::replace(windowsPath.begin(), windowsPath.end(), '/', '\\');

    const TMt307cRun ports = RunMt307c({"ports", "--fake-devices", windowsPath, "--port-filter", "serial=A50285BI",
                                        "--json"});
    ASSERT_EQ(ports.lines.size(), 1u) << ports.output << ports.errors;
    EXPECT_EQ(JsonOf(ports.lines[0])["port"], "COM2");
    EXPECT_EQ(JsonOf(ports.lines[0])["location"], "PCIROOT(0)#PCI(1400)#USBROOT(0)#USB(2)");

    const TMt307cRun run = RunMt307c({"read", "--fake-devices", windowsPath, "--port-filter", "vid=0x1A86",
                                      "--rate", "1200", "--json"});
    EXPECT_EQ(run.exitCode, 3) << run.errors;
    ASSERT_EQ(run.lines.size(), 3u) << run.output;
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"COM1", "ok"}, {"COM19", "port-failed"}, {"COM3", "ok"}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(JsonOf(run.lines[i])["port"], expected[i].first);
        EXPECT_EQ(JsonOf(run.lines[i])["outcome"], expected[i].second) << run.lines[i];
    }
    EXPECT_EQ(JsonOf(run.lines[0])["channel"], 7);
    EXPECT_EQ(JsonOf(run.lines[2])["channel"], 9);
    EXPECT_TRUE(other->Heard().empty());

    const TMt307cRun location = RunMt307c({"scan", "--fake-devices", windowsPath, "--port-filter",
                                           "location=*#USB(2)", "--json"});
    ASSERT_EQ(location.lines.size(), 1u) << location.output << location.errors;
    EXPECT_EQ(JsonOf(location.lines[0])["channel"], 8);

    ExpectRefusedOpeningNoPort(first->SlavePath(), {
        {{"read", "--fake-devices", windowsPath, "--port-filter", "pid=6015", "--rate", "1200"},
         "--port-filter: no listed port matches pid=6015"},
    });
    std::remove(file.c_str());
}

TEST_F(CliUnderWine, HelpNamesWindowsPorts)
{
    const TMt307cRun help = RunMt307c({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("COM3,COM4"), std::string::npos) << help.output;
    EXPECT_EQ(help.output.find("sysfs"), std::string::npos) << help.output;
}

}  // namespace
