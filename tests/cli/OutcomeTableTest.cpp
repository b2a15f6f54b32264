// Each command's outcomes against a simulated module, as a script sees them: the exit code,
// the JSON line parsed back, and the port failures in plain words on standard error.
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "protocol/Frames.h"
#include "tests/cli/Mt307cProcess.h"
#include "tests/cli/SimulatedModules.h"

namespace {

using namespace std::chrono_literals;
using Fault = TSimulatedModule::Fault;
using Bytes = TSimulatedModule::Bytes;

struct TOutcomeCase {
    std::string name;
    std::vector<std::string> arguments;  // after the command's --port
    std::function<std::jthread(TSimulatedModule&)> arrange;
    int exitCode;
    std::string outcome;
    std::optional<int> channel;
    std::string message;  // a part of the message
    bool hint = false;    // a Linux hint comes with it
};

std::jthread Nothing(TSimulatedModule&) { return {}; }

std::function<std::jthread(TSimulatedModule&)> WithFault(Fault fault, int shortLength = 0)
{
    return [=](TSimulatedModule& module) {
        module.SetFault(fault);
        module.SetShortLength(shortLength);
        return std::jthread();
    };
}

// The reply to the read frame in two parts 300 ms apart: a drain that ran in the middle of the
// read would take the second part.
std::jthread ReplyInTwoParts(TSimulatedModule& module)
{
    module.QueueAnswer(std::nullopt);
    return std::jthread([&module] {
        if (!module.WaitForFrames(1, 5s))
            return;
        const Bytes reply = {0x19, 0xCF, 0x0E, 0x40, 0, 0, 0x25, 0x80, 0, 0, 0x04, 0xB0, 0, 0, 0, 0};  // 433 MHz
        module.Send(Bytes(reply.begin(), reply.begin() + 2));
        std::this_thread::sleep_for(300ms);
        module.Send(Bytes(reply.begin() + 2, reply.end()));
    });
}

std::jthread IgnoresWrites(TSimulatedModule& module)
{
    for (int frame = 0; frame < 3; ++frame)
        module.QueueAnswer(Bytes(kAcknowledgement.begin(), kAcknowledgement.end()), /*applyWrites=*/false);
    return {};
}

class CommandOutcomes : public ::testing::TestWithParam<TOutcomeCase> {};

TEST_P(CommandOutcomes, ExitCodeAndJsonLine)
{
    const TOutcomeCase& c = GetParam();
    const auto module = StartModule(1200, 39);
    const std::string port = module->DevicePath();  // gone with a hang-up
    std::jthread helper = c.arrange(*module);

    std::vector<std::string> arguments{c.arguments.front(), "--port", port, "--json"};
    arguments.insert(arguments.end(), c.arguments.begin() + 1, c.arguments.end());
    const TMt307cRun run = RunMt307c(arguments);

    EXPECT_EQ(run.exitCode, c.exitCode) << run.output << run.errors;
    ASSERT_EQ(run.lines.size(), 1u) << run.output;
    const auto json = ParseJsonLine(run.lines[0]);
    EXPECT_EQ(json["port"], port);
    EXPECT_EQ(json["device"], port);
    EXPECT_EQ(json["outcome"], c.outcome);
    if (c.channel) {
        EXPECT_EQ(json["channel"], *c.channel);
        EXPECT_EQ(json["frequency"], FrequencyFromChannelIndex(*c.channel - 1));
    } else {
        EXPECT_TRUE(json["channel"].is_null());
    }
    EXPECT_NE(json["message"].get<std::string>().find(c.message), std::string::npos) << json["message"];
    EXPECT_EQ(!json["hint"].is_null(), c.hint) << json["hint"];
    if (c.outcome == "port-failed") {
        // In plain words on standard error too, the message as the error box shows it.
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    } else {
        EXPECT_EQ(run.errors, "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandOutcomes,
    ::testing::Values(
        TOutcomeCase{"ReadGood", {"read", "--rate", "1200"}, Nothing, 0, "ok", 39, "Odczyt udany."},
        TOutcomeCase{"ReadSilent", {"read", "--rate", "1200"}, WithFault(Fault::Silent), 1, "module-failed",
                     std::nullopt, "Odczyt nieudany!"},
        TOutcomeCase{"ReadAtAnotherRate", {"read", "--rate", "9600"}, Nothing, 1, "module-failed", std::nullopt,
                     "Odczyt nieudany!"},
        TOutcomeCase{"ReadShort", {"read", "--rate", "1200"}, WithFault(Fault::ShortReply, 3), 1, "module-failed",
                     std::nullopt, "Odczyt nieudany!"},
        TOutcomeCase{"ReadReplyInTwoParts", {"read", "--rate", "1200"}, ReplyInTwoParts, 0, "ok", 39,
                     "Odczyt udany."},
        TOutcomeCase{"ReadHangUp", {"read", "--rate", "1200"}, WithFault(Fault::HangUpOnFrame), 3, "port-failed",
                     std::nullopt, "ReadFile function failed (Error: 5)", true},
        TOutcomeCase{"WriteGood", {"write", "--rate", "1200", "--channel", "12"}, Nothing, 0, "ok", 12,
                     "Zapis udany."},
        TOutcomeCase{"WriteSilent", {"write", "--rate", "1200", "--channel", "12"}, WithFault(Fault::Silent), 1,
                     "module-failed", 12, "Zapis nieudany!"},
        TOutcomeCase{"WriteShortAck", {"write", "--rate", "1200", "--channel", "12"}, WithFault(Fault::ShortReply, 3),
                     1, "module-failed", 12, "Zapis nieudany!"},
        TOutcomeCase{"WriteWrongAck", {"write", "--rate", "1200", "--channel", "12"}, WithFault(Fault::WrongAck), 1,
                     "module-failed", 12, "Zapis nieudany!"},
        TOutcomeCase{"WriteHangUp", {"write", "--rate", "1200", "--channel", "12"}, WithFault(Fault::HangUpOnFrame),
                     3, "port-failed", std::nullopt, "(Error: 5)", true},
        TOutcomeCase{"WriteVerifyGood", {"write", "--rate", "1200", "--channel", "12", "--verify"}, Nothing, 0, "ok",
                     12, "Odczyt udany."},
        TOutcomeCase{"WriteVerifyNewRate", {"write", "--rate", "1200", "--channel", "80", "--new-rate", "9600",
                     "--verify"}, Nothing, 0, "ok", 80, "Odczyt udany."},
        // The module acknowledges every frame and keeps its old channel.
        TOutcomeCase{"WriteVerifyIgnored", {"write", "--rate", "1200", "--channel", "12", "--verify"}, IgnoresWrites,
                     4, "mismatch", 39, "not 12"},
        TOutcomeCase{"ScanGood", {"scan"}, Nothing, 0, "ok", 39, "Odczyt udany."},
        TOutcomeCase{"ScanSilent", {"scan"}, WithFault(Fault::Silent), 1, "module-failed", std::nullopt,
                     "No answer"},
        TOutcomeCase{"ScanShort", {"scan"}, WithFault(Fault::ShortReply, 15), 1, "module-failed", std::nullopt,
                     "No answer"},
        TOutcomeCase{"ScanHangUp", {"scan"}, WithFault(Fault::HangUpOnFrame), 3, "port-failed", std::nullopt,
                     "(Error: 5)", true}),
    [](const auto& info) { return info.param.name; });

TEST(CommandOutcomes, WriteSendsTheFramesAtThePresentRateAndLeavesTheModuleAtTheNewOne)
{
    const auto module = StartModule(2400, 39);
    const TMt307cRun run = RunMt307c({"write", "--port", module->DevicePath(), "--rate", "2400", "--channel", "81",
                                      "--new-rate", "4800"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.output, module->DevicePath() + ": channel 81, 454000000 Hz, 4800 bit/s, Zapis udany.\n");
    const auto heard = module->Heard();
    ASSERT_EQ(heard.size(), 3u);
    for (const auto& frame : heard)
        EXPECT_EQ(frame.lineSpeed, 2400u);
    EXPECT_EQ(heard[0].bytes, (Bytes{0xAA, 0xFA, 0xD2, 0x1B, 0x0F, 0x7D, 0x80}));
    EXPECT_EQ(heard[1].bytes, (Bytes{0xAA, 0xFA, 0xC3, 0x00, 0x00, 0x4B, 0x00}));
    EXPECT_EQ(heard[2].bytes, (Bytes{0xAA, 0xFA, 0x1E, 0x00, 0x00, 0x12, 0xC0}));
    EXPECT_EQ(module->Frequency(), 454000000u);
    EXPECT_EQ(module->SerialRate(), 4800u);
}

// Another program holds the port: every command says so with the busy hint, exit 3.
TEST(CommandOutcomes, HeldPortIsAPortFailureWithTheBusyHint)
{
    const auto module = StartModule();
    const THeldPort holder(module->DevicePath());
    ASSERT_TRUE(holder.Held());
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"read", "--rate", "1200"}, {"write", "--rate", "1200", "--channel", "5"}, {"scan"}}) {
        std::vector<std::string> arguments = command;
        arguments.insert(arguments.begin() + 1, {"--port", module->DevicePath()});
        const TMt307cRun run = RunMt307c(arguments);
        EXPECT_EQ(run.exitCode, 3) << command[0];
        EXPECT_EQ(run.output, "");
        EXPECT_NE(run.errors.find("Unable to open com port (Error: 16) — "), std::string::npos) << run.errors;
        EXPECT_NE(run.errors.find("zajęty"), std::string::npos) << run.errors;  // the busy hint
    }
    EXPECT_TRUE(module->Heard().empty());
}

TEST(CommandOutcomes, MissingPortIsAPortFailureWithTheNoSuchPortHint)
{
    const TMt307cRun run = RunMt307c({"read", "--port", "/dev/mt307c-no-such-port", "--rate", "1200", "--json"});
    EXPECT_EQ(run.exitCode, 3);
    ASSERT_EQ(run.lines.size(), 1u);
    const auto json = ParseJsonLine(run.lines[0]);
    EXPECT_EQ(json["message"], "Unable to open com port (Error: 2)");
    EXPECT_NE(json["hint"].get<std::string>().find("Nie ma takiego portu"), std::string::npos);
}

// A port name that is not UTF-8 still gives a valid JSON line, the bad byte as U+FFFD.
TEST(CommandOutcomes, PortNameThatIsNotUtf8GivesAValidJsonLine)
{
    const TMt307cRun run = RunMt307c({"read", "--port", "/dev/mt307c-\xff-port", "--rate", "1200", "--json"});
    EXPECT_EQ(run.exitCode, 3);
    ASSERT_EQ(run.lines.size(), 1u);
    const auto json = ParseJsonLine(run.lines[0]);
    EXPECT_EQ(json["port"], "/dev/mt307c-\xef\xbf\xbd-port");
    EXPECT_EQ(json["outcome"], "port-failed");
}

// Bad arguments: exit 2 and one line naming the argument, before any port is opened.
TEST(CommandOutcomes, BadArgumentsOpenNoPort)
{
    const auto module = StartModule();
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, module->SlavePath().c_str(), IN_OPEN), 0);
    const std::string port = module->DevicePath();
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"write", "--port", port, "--rate", "1200", "--channel", "99"}, "--channel '99'"},
        {{"read", "--port", port, "--rate", "2000"}, "--rate '2000'"},
        {{"scan", "--port", port, "--loud"}, "'--loud'"},
        {{"read", "--port", port, "--port", port, "--rate", "1200"}, "--port"},
    };
    for (const auto& [arguments, named] : cases) {
        const TMt307cRun run = RunMt307c(arguments);
        EXPECT_EQ(run.exitCode, 2) << named;
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.errors.find(named), 8u) << run.errors;  // after "mt307c: "
        EXPECT_EQ(run.errors.find('\n'), run.errors.size() - 1) << run.errors;
    }
    char events[4096];
    EXPECT_LT(::read(watch, events, sizeof events), 0) << "a port was opened";
    ::close(watch);
}

TEST(CommandOutcomes, HelpListsTheExitCodesAndVersionNamesTheProgram)
{
    const TMt307cRun help = RunMt307c({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* code : {"0  every port", "1  a module", "2  wrong usage", "3  a port", "4  a verification"})
        EXPECT_NE(help.output.find(code), std::string::npos) << code;
    const TMt307cRun version = RunMt307c({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.output.rfind("mt307c ", 0), 0u) << version.output;
}

// --trace: the speed, each frame sent and each chunk received in hex, time-outs marked, with
// time stamps that never go back.
TEST(CommandOutcomes, TraceShowsTheLineOnStandardError)
{
    const auto module = StartModule(1200, 1);
    const TMt307cRun good = RunMt307c({"read", "--port", module->DevicePath(), "--rate", "1200", "--trace"});
    EXPECT_EQ(good.exitCode, 0);
    const std::string& port = module->DevicePath();
    EXPECT_NE(good.errors.find(port + " speed 1200 bit/s"), std::string::npos) << good.errors;
    EXPECT_NE(good.errors.find(port + " > AA FA E1\n"), std::string::npos) << good.errors;
    EXPECT_NE(good.errors.find(port + " < 18 AD 23 80"), std::string::npos) << good.errors;

    double last = -1;
    std::size_t lines = 0;
    for (std::size_t start = 0, end; (end = good.errors.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = good.errors.substr(start, end - start);
        const double stamp = std::stod(line);
        EXPECT_NE(line.find(" ms "), std::string::npos) << line;
        EXPECT_GE(stamp, last) << line;
        last = stamp;
        ++lines;
    }
    EXPECT_GE(lines, 3u);

    module->SetFault(Fault::Silent);
    const TMt307cRun silent = RunMt307c({"read", "--port", port, "--rate", "1200", "--trace"});
    EXPECT_EQ(silent.exitCode, 1);
    EXPECT_NE(silent.errors.find(port + " time-out: 0 of 16 bytes"), std::string::npos) << silent.errors;
}

}  // namespace
