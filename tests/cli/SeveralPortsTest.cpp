// Several ports at once: each runs on its own, is let go of when it ends, and the JSON lines
// keep the order the ports were given.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <memory>
#include <string>
#include <vector>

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

    TMt307cProcess process({"read", "--port", silent->DevicePath(), "--port", good1->DevicePath(), "--port",
                            good2->DevicePath(), "--rate", "1200"});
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

// Ctrl+C ends a write on three silent modules at once, and every port is free again.
TEST(SeveralPorts, CtrlCEndsPromptlyAndLetsGoOfEveryPort)
{
    std::vector<std::unique_ptr<TSimulatedModule>> modules;
    for (int i = 0; i < 3; ++i) {
        modules.push_back(StartModule(1200, 5));
        modules.back()->SetFault(Fault::Silent);
    }
    TMt307cProcess process({"write", "--port", modules[0]->DevicePath(), "--port", modules[1]->DevicePath(),
                            "--port", modules[2]->DevicePath(), "--rate", "1200", "--channel", "5"});
    for (const auto& module : modules)
        ASSERT_TRUE(module->WaitForFrames(1, 5s));
    const auto interrupted = std::chrono::steady_clock::now();
    process.Interrupt();
    const int code = process.Finish(10s);
    EXPECT_LT(std::chrono::steady_clock::now() - interrupted, 1500ms);  // each write alone takes three seconds
    EXPECT_EQ(code, 128 + SIGINT);
    for (const auto& module : modules)
        EXPECT_TRUE(PortIsFree(module->DevicePath()));
}

}  // namespace
