// Each command's outcomes against a simulated module, as a script sees them: the exit code,
// the JSON line parsed back, and the port failures in plain words on standard error.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "protocol/Frames.h"
#include "tests/cli/Mt307cProcess.h"
#include "tests/cli/OutcomeCases.h"
#include "tests/cli/SimulatedModules.h"
#include "tests/cli/UsageRefusals.h"

namespace {

using namespace std::chrono_literals;
using Fault = TSimulatedModule::Fault;
using Bytes = TSimulatedModule::Bytes;
using namespace outcome_cases;

class CommandOutcomes : public ::testing::TestWithParam<TOutcomeCase> {};

TEST_P(CommandOutcomes, ExitCodeAndJsonLine)
{
    const TOutcomeCase& c = GetParam();
    // The table's good reads expect channel 39 and 1200 bit/s, so both are fixed here; the row
    // that reads at 9600 fails because of this rate.
    const auto module = StartModule(1200, 39);
    const std::string port = module->DevicePath();  // gone with a hang-up
    // Some rows answer from this thread while the program runs. Declared after the module, it is
    // joined first, so it never uses a module already destroyed.
    std::jthread helper = c.arrange(*module);

    // The port goes in right after the command word and the row's own options follow: {"read",
    // "--rate", "1200"} becomes read --port P --json --rate 1200.
    std::vector<std::string> arguments{c.arguments.front(), "--port", port, "--json"};
    arguments.insert(arguments.end(), c.arguments.begin() + 1, c.arguments.end());
    const TMt307cRun run = RunMt307c(arguments);

    // The port was given by its device path, so the line must show the same text as port and as
    // device.
    ExpectOutcome(c, run, port, port);
}

// Adds to the shared rows those whose messages belong to this platform. A hang-up leaves channel
// and rate null even for the write, which asked for channel 12, and each row must bring a hint.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandOutcomes,
    ::testing::ValuesIn(WithPortFailures(ModuleOutcomeCases(), {
        TOutcomeCase{"ReadHangUp", {"read", "--rate", "1200"}, WithFault(Fault::HangUpOnFrame), 3, "port-failed",
                     std::nullopt, "ReadFile function failed (Error: 5)", true},
        TOutcomeCase{"WriteHangUp", {"write", "--rate", "1200", "--channel", "12"}, WithFault(Fault::HangUpOnFrame),
                     3, "port-failed", std::nullopt, "(Error: 5)", true},
        TOutcomeCase{"ScanHangUp", {"scan"}, WithFault(Fault::HangUpOnFrame), 3, "port-failed", std::nullopt,
                     "(Error: 5)", true}})),
    [](const auto& info) { return info.param.name; });

TEST(CommandOutcomes, WriteSendsTheFramesAtThePresentRateAndLeavesTheModuleAtTheNewOne)
{
    // Neither the old rate nor the new one is 1200, the rate used by most tests here, so a fixed
    // speed in the program would show.
    const auto module = StartModule(2400, 39);
    const TMt307cRun run = RunMt307c({"write", "--port", module->DevicePath(), "--rate", "2400", "--channel", "81",
                                      "--new-rate", "4800"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.output, module->DevicePath() + ": channel 81, 454000000 Hz, 4800 bit/s, Zapis udany.\n");
    const auto heard = module->Heard();
    ASSERT_EQ(heard.size(), 3u);
    // The new rate travels in the last frame, so even that one must go out at the old speed; a
    // module still at 2400 could not read it otherwise.
    for (const auto& frame : heard)
        EXPECT_EQ(frame.lineSpeed, 2400u);
    // Each frame ends in a four-byte value, high byte first: 0x1B0F7D80 is 454000000 (channel 81),
    // 0x4B00 is 19200 and 0x12C0 is 4800, the new rate.
    EXPECT_EQ(heard[0].bytes, (Bytes{0xAA, 0xFA, 0xD2, 0x1B, 0x0F, 0x7D, 0x80}));
    EXPECT_EQ(heard[1].bytes, (Bytes{0xAA, 0xFA, 0xC3, 0x00, 0x00, 0x4B, 0x00}));
    EXPECT_EQ(heard[2].bytes, (Bytes{0xAA, 0xFA, 0x1E, 0x00, 0x00, 0x12, 0xC0}));
    EXPECT_EQ(module->Frequency(), 454000000u);
    EXPECT_EQ(module->SerialRate(), 4800u);
}

// A failed write's line says what was asked and that the module's state is unknown; a write
// whose rate was not acknowledged says the rate only as asked.
TEST(CommandOutcomes, TextLineOfAWriteNeverGivesWhatWasAskedAsTheModulesState)
{
    struct TCase {
        Fault fault;
        int exitCode;
        std::string line;  // after "<port>: "
    };
    // The rows differ in where "asked" stands: before everything when the write failed, before the
    // rate alone when just the third answer was wrong, nowhere when all was acknowledged. The
    // second still exits 0, as the third answer does not decide success.
    for (const TCase& c : {
             TCase{Fault::WrongAck, 1, "asked channel 10, 418500000 Hz, 9600 bit/s (the module's state is unknown), "
                                       "Zapis nieudany!"},
             TCase{Fault::WrongRateAck, 0, "channel 10, 418500000 Hz, asked 9600 bit/s (not confirmed by the module), "
                                           "Zapis udany."},
             TCase{Fault::None, 0, "channel 10, 418500000 Hz, 9600 bit/s, Zapis udany."}}) {
        // Starts at channel 44, so channel 10 in the line cannot come from what the module held
        // before.
        const auto module = StartModule(1200, 44);
        module->SetFault(c.fault);
        const TMt307cRun run = RunMt307c({"write", "--port", module->DevicePath(), "--rate", "1200", "--channel", "10",
                                          "--new-rate", "9600"});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.errors;
        EXPECT_EQ(run.output, module->DevicePath() + ": " + c.line + "\n");
    }
}

// --retries repeats reads, never a write: a silent module hears each write frame once.
TEST(CommandOutcomes, RetriesNeverRepeatAWrite)
{
    const auto module = StartModule(1200, 44);
    module->SetFault(Fault::Silent);
    const TMt307cRun run = RunMt307c({"write", "--port", module->DevicePath(), "--rate", "1200", "--channel", "10",
                                      "--verify", "--retries", "2", "--json"});
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    // Three frames make one write. Repeating it for two retries would give 9, and a verification
    // read after the failed write would add a fourth.
    EXPECT_EQ(module->Heard().size(), 3u);
}

// Another program holds the port: every command says so with the busy hint, exit 3.
TEST(CommandOutcomes, HeldPortIsAPortFailureWithTheBusyHint)
{
    const auto module = StartModule();
    const THeldPort holder(module->DevicePath());
    // Without the port really held, the commands below would succeed and the test would check
    // nothing.
    ASSERT_TRUE(holder.Held());
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"read", "--rate", "1200"}, {"write", "--rate", "1200", "--channel", "5"}, {"scan"}}) {
        std::vector<std::string> arguments = command;
        // Inserted at index 1, so the command word stays first and its own options follow the
        // port.
        arguments.insert(arguments.begin() + 1, {"--port", module->DevicePath()});
        const TMt307cRun run = RunMt307c(arguments);
        EXPECT_EQ(run.exitCode, 3) << command[0];
        // Without --json a port failure leaves standard output empty; the message and its hint go
        // to standard error, joined by a dash.
        EXPECT_EQ(run.output, "");
        EXPECT_NE(run.errors.find("Unable to open com port (Error: 16) — "), std::string::npos) << run.errors;
        EXPECT_NE(run.errors.find("zajęty"), std::string::npos) << run.errors;  // the busy hint
    }
    // Checked once after the loop, so it covers all three commands.
    EXPECT_TRUE(module->Heard().empty());
}

TEST(CommandOutcomes, MissingPortIsAPortFailureWithTheNoSuchPortHint)
{
    const TMt307cRun run = RunMt307c({"read", "--port", "/dev/mt307c-no-such-port", "--rate", "1200", "--json"});
    EXPECT_EQ(run.exitCode, 3);
    ASSERT_EQ(run.lines.size(), 1u);
    const auto json = ParseJsonLine(run.lines[0]);
    // In JSON the message stands alone and the hint has its own field, unlike the text form, which
    // puts both on one line.
    EXPECT_EQ(json["message"], "Unable to open com port (Error: 2)");
    EXPECT_NE(json["hint"].get<std::string>().find("Nie ma takiego portu"), std::string::npos);
}

// A port name that is not UTF-8 still gives a valid JSON line, the bad byte as U+FFFD.
TEST(CommandOutcomes, PortNameThatIsNotUtf8GivesAValidJsonLine)
{
    // The byte 0xFF cannot occur in UTF-8. No such port exists, so the run fails at opening and
    // the test is about how the name is written.
    const TMt307cRun run = RunMt307c({"read", "--port", "/dev/mt307c-\xff-port", "--rate", "1200", "--json"});
    EXPECT_EQ(run.exitCode, 3);
    ASSERT_EQ(run.lines.size(), 1u);
    const auto json = ParseJsonLine(run.lines[0]);
    // EF BF BD is U+FFFD in UTF-8: one replacement for the one bad byte, with the rest of the name
    // kept.
    EXPECT_EQ(json["port"], "/dev/mt307c-\xef\xbf\xbd-port");
    EXPECT_EQ(json["outcome"], "port-failed");
}

// Bad arguments: exit 2 and one line naming the argument, before any port is opened.
TEST(CommandOutcomes, BadArgumentsOpenNoPort)
{
    const auto module = StartModule();
    const std::string port = module->DevicePath();
    // Each row has one mistake in an otherwise usable command, and its text is what the error must
    // contain. In the last row the value 1200 is fine; the option itself does not belong to read.
    ExpectRefusedOpeningNoPort(module->SlavePath(), {
        {{"write", "--port", port, "--rate", "1200", "--channel", "99"}, "--channel '99'"},
        {{"read", "--port", port, "--rate", "2000"}, "--rate '2000'"},
        {{"scan", "--port", port, "--loud"}, "'--loud'"},
        {{"read", "--port", port, "--port", port, "--rate", "1200"}, "--port"},
        {{"read", "--port", port, "--rate", "1200", "--retries", "101"}, "--retries '101'"},
        {{"scan", "--port", port, "--retries", "two"}, "--retries 'two'"},
        {{"scan", "--port", port, "--rate-hint", "2000"}, "--rate-hint '2000'"},
        {{"read", "--port", port, "--rate", "1200", "--rate-hint", "1200"}, "--rate-hint: not an option of read"},
    });
}

TEST(CommandOutcomes, HelpListsTheExitCodesAndVersionNamesTheProgram)
{
    const TMt307cRun help = RunMt307c({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    // The fragments join each code to the start of its description, so a changed or swapped number
    // fails.
    for (const char* code : {"0  every port", "1  a module", "2  wrong usage", "3  a port", "4  a verification"})
        EXPECT_NE(help.output.find(code), std::string::npos) << code;
    const TMt307cRun version = RunMt307c({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // rfind from position 0 matches only at the very start, so this tests a prefix.
    EXPECT_EQ(version.output.rfind("mt307c ", 0), 0u) << version.output;
}

// --trace: the speed, each frame sent and each chunk received in hex, time-outs marked, with
// time stamps that never go back.
TEST(CommandOutcomes, TraceShowsTheLineOnStandardError)
{
    // Channel 1 is 414000000 Hz, or 0x18AD2380, which is why the received bytes below begin 18 AD
    // 23 80.
    const auto module = StartModule(1200, 1);
    const TMt307cRun good = RunMt307c({"read", "--port", module->DevicePath(), "--rate", "1200", "--trace"});
    EXPECT_EQ(good.exitCode, 0);
    const std::string& port = module->DevicePath();
    EXPECT_NE(good.errors.find(port + " speed 1200 bit/s"), std::string::npos) << good.errors;
    EXPECT_NE(good.errors.find(port + " > AA FA E1\n"), std::string::npos) << good.errors;
    // No newline is expected here, unlike after the sent frame: the first chunk may hold more of
    // the 16-byte reply than these four bytes.
    EXPECT_NE(good.errors.find(port + " < 18 AD 23 80"), std::string::npos) << good.errors;

    // Starts below zero, so a first stamp of 0 passes.
    double last = -1;
    std::size_t lines = 0;
    for (std::size_t start = 0, end; (end = good.errors.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = good.errors.substr(start, end - start);
        // stod reads the number at the start and stops at the text after it; a line that begins
        // with no number throws and fails the test.
        const double stamp = std::stod(line);
        EXPECT_NE(line.find(" ms "), std::string::npos) << line;
        EXPECT_GE(stamp, last) << line;
        last = stamp;
        ++lines;
    }
    // At least the speed, the frame sent and one chunk received; this also keeps the loop from
    // passing on an empty trace.
    EXPECT_GE(lines, 3u);

    // The same module, now mute: the trace must show the time-out with the count of bytes that
    // came, 0 of the 16 awaited.
    module->SetFault(Fault::Silent);
    const TMt307cRun silent = RunMt307c({"read", "--port", port, "--rate", "1200", "--trace"});
    EXPECT_EQ(silent.exitCode, 1);
    EXPECT_NE(silent.errors.find(port + " time-out: 0 of 16 bytes"), std::string::npos) << silent.errors;
}

}  // namespace
