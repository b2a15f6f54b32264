// Several ports at once: each runs on its own, is let go of when it ends, and the JSON lines
// keep the order the ports were given.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "protocol/ChannelPlan.h"
#include "tests/cli/Mt307cProcess.h"
#include "tests/cli/SimulatedModules.h"

namespace {

using namespace std::chrono_literals;
using Fault = TSimulatedModule::Fault;

TEST(SeveralPorts, WriteWithVerifyOnThreeModulesGivesThreeLinesAndExitZero)
{
    const auto a = StartModule(1200, 1);
    const auto b = StartModule(1200, 40);
    const auto c = StartModule(1200, 81);
    const TMt307cRun run = RunMt307c({"write", "--port", a->DevicePath() + "," + b->DevicePath(), "--port",
                                      c->DevicePath(), "--rate", "1200", "--channel", "7", "--new-rate", "2400",
                                      "--verify", "--json"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    ASSERT_EQ(run.lines.size(), 3u) << run.output;
    const std::vector<std::string> order{a->DevicePath(), b->DevicePath(), c->DevicePath()};
    for (std::size_t i = 0; i < order.size(); ++i) {
        const auto json = ParseJsonLine(run.lines[i]);
        EXPECT_EQ(json["port"], order[i]);
        EXPECT_EQ(json["outcome"], "ok");
        EXPECT_EQ(json["channel"], 7);
        EXPECT_EQ(json["rate"], 2400);
    }
    for (const auto* module : {a.get(), b.get(), c.get()})
        EXPECT_EQ(module->SerialRate(), 2400u);
}

// A silent module keeps its port for the read's whole time-out; the others' lines come as
// soon as they are done, their ports already let go of, and the exit code is the worst.
TEST(SeveralPorts, OneSilentModuleHoldsUpNoOther)
{
    const auto silent = StartModule(1200, 5);
    silent->SetFault(Fault::Silent);
    const auto good1 = StartModule(1200, 10);
    const auto good2 = StartModule(1200, 20);

    // The silent port's retries keep it busy for seconds, so that a loaded machine's slow start of
    // the good ports cannot let it end first.
    TMt307cProcess process({"read", "--port", silent->DevicePath(), "--port", good1->DevicePath(), "--port",
                            good2->DevicePath(), "--rate", "1200", "--retries", "3"});
    std::vector<std::string> early;
    for (int i = 0; i < 2; ++i) {
        const auto line = process.ReadLine(5s);
        ASSERT_TRUE(line.has_value());
        early.push_back(*line);
        const std::string port = line->substr(0, line->find(':'));
        EXPECT_TRUE(PortIsFree(port)) << port << " still held after its line";
    }
    // The silent port is still waiting out its read: the good ones did not wait for it.
    EXPECT_FALSE(PortIsFree(silent->DevicePath()));
    std::sort(early.begin(), early.end());
    std::vector<std::string> expected{good1->DevicePath() + ": channel 10, 418500000 Hz, 1200 bit/s, Odczyt udany.",
                                      good2->DevicePath() + ": channel 20, 423500000 Hz, 1200 bit/s, Odczyt udany."};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(early, expected);

    EXPECT_EQ(process.Finish(), 1);
    const auto lines = process.OutputLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], silent->DevicePath() + ": Odczyt nieudany!");
}

TEST(SeveralPorts, JsonKeepsTheOrderGivenAndTheHighestCodeWins)
{
    const auto silent = StartModule(1200, 5);
    silent->SetFault(Fault::Silent);
    const auto good = StartModule(1200, 10);
    const auto gone = StartModule(1200, 10);
    gone->SetFault(Fault::HangUpOnFrame);
    const std::string gonePort = gone->DevicePath();  // the path goes with the hang-up

    const TMt307cRun run = RunMt307c({"read", "--port", silent->DevicePath(), "--port", good->DevicePath(),
                                      "--port", gonePort, "--rate", "1200", "--json", "--trace"});
    EXPECT_EQ(run.exitCode, 3);
    // Three ports tracing at once, and a failure reported meanwhile: every line whole.
    std::size_t traceLines = 0;
    for (std::size_t start = 0, end; (end = run.errors.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = run.errors.substr(start, end - start);
        if (line.rfind("mt307c: ", 0) == 0)
            continue;
        ++traceLines;
        const std::size_t ms = line.find(" ms ");
        ASSERT_NE(ms, std::string::npos) << line;
        const std::string rest = line.substr(ms + 4);
        EXPECT_TRUE(rest.rfind(silent->DevicePath() + " ", 0) == 0 || rest.rfind(good->DevicePath() + " ", 0) == 0 ||
                    rest.rfind(gonePort + " ", 0) == 0)
            << line;
    }
    EXPECT_GE(traceLines, 8u);  // each port its speed and frame, then an answer or a time-out
    ASSERT_EQ(run.lines.size(), 3u) << run.output;
    EXPECT_EQ(ParseJsonLine(run.lines[0])["port"], silent->DevicePath());
    EXPECT_EQ(ParseJsonLine(run.lines[0])["outcome"], "module-failed");
    EXPECT_EQ(ParseJsonLine(run.lines[1])["outcome"], "ok");
    EXPECT_EQ(ParseJsonLine(run.lines[1])["channel"], 10);
    EXPECT_EQ(ParseJsonLine(run.lines[2])["outcome"], "port-failed");
}

// Whether a later open finds the port let go of: free for exclusive use, and out of the
// exclusive mode (TIOCEXCL), which is the tty's and would outlive our close. The tests may run
// as root, whose open passes that mode, so the mode itself is asked for.
bool LetGoOf(const std::string& path)
{
    if (!PortIsFree(path))
        return false;
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    int exclusive = 1;
    const bool asked = ::ioctl(fd, TIOCGEXCL, &exclusive) == 0;
    ::close(fd);
    return asked && exclusive == 0;
}

std::vector<std::unique_ptr<TSimulatedModule>> StartModules(int count, Fault fault)
{
    std::vector<std::unique_ptr<TSimulatedModule>> modules;
    for (int i = 0; i < count; ++i) {
        modules.push_back(StartModule(1200, 5));
        modules.back()->SetFault(fault);
        modules.back()->SetLateDelay(300ms);
    }
    return modules;
}

std::vector<std::string> PortArguments(const std::vector<std::unique_ptr<TSimulatedModule>>& modules)
{
    std::vector<std::string> arguments;
    for (const auto& module : modules) {
        arguments.push_back("--port");
        arguments.push_back(module->DevicePath());
    }
    return arguments;
}

std::vector<std::string> Joined(std::vector<std::string> first, const std::vector<std::string>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Ctrl+C after a write's first frame: each write under way sends all three frames and moves its
// port, so that no module is left with a new frequency and its old rate; the verification is
// not started; every line is printed, then SIGINT ends the program as it does other programs.
TEST(SeveralPorts, CtrlCLetsEachWriteUnderWayFinishItsFramesAndPortMove)
{
    const auto modules = StartModules(3, Fault::LateReply);
    TMt307cProcess process(Joined({"write", "--rate", "1200", "--channel", "44", "--new-rate", "2400", "--verify",
                                   "--json"},
                                  PortArguments(modules)));
    for (const auto& module : modules)
        ASSERT_TRUE(module->WaitForFrames(1, 5s));
    process.Interrupt();
    EXPECT_EQ(process.Finish(10s), 128 + SIGINT) << process.Errors();

    const auto lines = process.OutputLines();
    ASSERT_EQ(lines.size(), modules.size()) << process.Output();
    for (std::size_t i = 0; i < modules.size(); ++i) {
        const auto json = ParseJsonLine(lines[i]);
        EXPECT_EQ(json["port"], modules[i]->DevicePath());
        EXPECT_EQ(json["outcome"], "ok") << lines[i];
        EXPECT_NE(json["message"].get<std::string>().find("Verification not made"), std::string::npos) << lines[i];
        EXPECT_EQ(modules[i]->Heard().size(), 3u) << "a write cut short, or a verification started";
        EXPECT_EQ(modules[i]->SerialRate(), 2400u);
        EXPECT_EQ(modules[i]->Frequency(), FrequencyFromChannelIndex(43));
        EXPECT_TRUE(LetGoOf(modules[i]->DevicePath()));
    }
}

// Reads and scans hold nothing a module could be left half-way in: the first Ctrl+C ends them
// at once, each port told as interrupted, and every port let go of.
struct TStoppedAtOnceCase {
    const char* name;
    std::vector<std::string> arguments;
    bool json;
};

class CtrlCStopsAtOnce : public testing::TestWithParam<TStoppedAtOnceCase> {};

TEST_P(CtrlCStopsAtOnce, EveryPortInterruptedAndLetGoOf)
{
    const TStoppedAtOnceCase& c = GetParam();
    const auto modules = StartModules(3, Fault::Silent);
    TMt307cProcess process(Joined(c.arguments, PortArguments(modules)));
    for (const auto& module : modules)
        ASSERT_TRUE(module->WaitForFrames(1, 5s));
    const auto interrupted = std::chrono::steady_clock::now();
    process.Interrupt();
    EXPECT_EQ(process.Finish(10s), 128 + SIGINT) << process.Errors();
    EXPECT_LT(std::chrono::steady_clock::now() - interrupted, 1500ms);

    const auto lines = process.OutputLines();
    ASSERT_EQ(lines.size(), modules.size()) << process.Output();
    std::vector<std::string> told = lines;
    std::vector<std::string> expected;
    for (const auto& module : modules) {
        expected.push_back(c.json ? module->DevicePath() : module->DevicePath() + ": Interrupted (Ctrl+C).");
        EXPECT_TRUE(LetGoOf(module->DevicePath()));
    }
    if (c.json) {
        for (std::string& line : told) {
            const auto json = ParseJsonLine(line);
            EXPECT_EQ(json["outcome"], "interrupted") << line;
            line = json["port"];
        }
    } else {
        std::sort(told.begin(), told.end());
        std::sort(expected.begin(), expected.end());
    }
    EXPECT_EQ(told, expected);
}

INSTANTIATE_TEST_SUITE_P(Commands, CtrlCStopsAtOnce,
                         testing::Values(TStoppedAtOnceCase{"ReadJson", {"read", "--rate", "1200", "--json"}, true},
                                         TStoppedAtOnceCase{"ScanText", {"scan"}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A second Ctrl+C ends the program at once, even while writes are under way, and still lets go
// of every port's exclusive mode.
TEST(SeveralPorts, SecondCtrlCEndsAtOnce)
{
    const auto modules = StartModules(2, Fault::Silent);  // each write alone waits three seconds
    TMt307cProcess process(Joined({"write", "--rate", "1200", "--channel", "5"}, PortArguments(modules)));
    for (const auto& module : modules)
        ASSERT_TRUE(module->WaitForFrames(1, 5s));
    const auto interrupted = std::chrono::steady_clock::now();
    process.Interrupt();
    std::this_thread::sleep_for(100ms);
    process.Interrupt();
    EXPECT_EQ(process.Finish(10s), 128 + SIGINT);
    EXPECT_LT(std::chrono::steady_clock::now() - interrupted, 1500ms);
    for (const auto& module : modules)
        EXPECT_TRUE(LetGoOf(module->DevicePath()));
}

// Tens of thousands of ports: a bounded number run at once, so that every one ends with its
// line instead of the program running out of threads.
TEST(SeveralPorts, FortyThousandMissingDevicesEachGiveTheirLine)
{
    constexpr int kPorts = 40000;
    std::vector<std::string> arguments{"read", "--rate", "1200", "--json"};
    for (int i = 0; i < kPorts; ++i) {
        arguments.push_back("--port");
        arguments.push_back("/nonexistent-mt307c/p" + std::to_string(i));
    }
    TMt307cProcess process(arguments);
    EXPECT_EQ(process.Finish(300s), 3);
    const auto lines = process.OutputLines();
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kPorts));
    for (int i : {0, kPorts / 2, kPorts - 1}) {
        const auto json = ParseJsonLine(lines[static_cast<std::size_t>(i)]);
        EXPECT_EQ(json["port"], "/nonexistent-mt307c/p" + std::to_string(i));
        EXPECT_EQ(json["outcome"], "port-failed");
    }
}

}  // namespace
