// --journal: each port's line written whole in one write and flushed before the next, a torn
// last line set apart, the fields a line's database needs, and a run killed half-way leaving
// only whole lines.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/Journal.h"
#include "cli/RunIdentity.h"
#include "tests/cli/FileLines.h"
#include "tests/cli/Mt307cProcess.h"
#include "tests/cli/SimulatedModules.h"
#include "tests/cli/UsageRefusals.h"
#include "tests/support/TemporaryFolder.h"

namespace {

using namespace std::chrono_literals;
using Fault = TSimulatedModule::Fault;

// Every write and flush the journal makes, in order.
class TRecordingFile : public TJournalFile {
public:
    // The call log is the test's own vector, held by reference: the journal owns this file through
    // a unique_ptr, so the vector is how the test gets at what was recorded.
    TRecordingFile(bool endsInsideALine, std::vector<std::string>& calls) : endsInsideALine_(endsInsideALine), calls_(calls) {}
    bool EndsInsideALine() const override { return endsInsideALine_; }
    // One list holds both kinds of call, told apart by this prefix, so their order can be compared
    // directly. The bytes follow unchanged, newline included.
    void Append(const std::string& bytes) override { calls_.push_back("write " + bytes); }
    void Flush() override { calls_.push_back("flush"); }

private:
    bool endsInsideALine_;
    std::vector<std::string>& calls_;
};

// Serial and location stay unset here; a test that needs them fills them in itself.
TPortDescription Adapter(const std::string& port)
{
    TPortDescription adapter;
    adapter.name = port;
    adapter.device = "/dev/" + port;
    return adapter;
}

TPortOutcome ReadOutcome(const std::string& port, int channel)
{
    TPortOutcome outcome;
    outcome.port = port;
    outcome.device = "/dev/" + port;
    outcome.kind = TOutcomeKind::Ok;
    outcome.channel = channel;
    outcome.message = "Odczyt udany.";
    return outcome;
}

struct TTornCase {
    const char* name;
    bool endsInsideALine;
    std::vector<std::string> before;  // what comes before the first line's write
};

class JournalWrites : public testing::TestWithParam<TTornCase> {};

TEST_P(JournalWrites, EachLineInOneWriteFlushedBeforeTheNext)
{
    // Declared before the journal, so it is destroyed after it and the recording file's reference
    // stays valid throughout.
    std::vector<std::string> calls;
    TJournal journal(std::make_unique<TRecordingFile>(GetParam().endsInsideALine, calls), "run-1");
    journal.Record(ReadOutcome("ttyUSB0", 4), Adapter("ttyUSB0"));
    journal.Record(ReadOutcome("ttyUSB1", 5), Adapter("ttyUSB1"));

    std::vector<std::string> expected = GetParam().before;
    const std::size_t first = expected.size();
    // Two records make two write-and-flush pairs: 0 + 4 = 4 calls for the empty file, 2 + 4 = 6
    // for the torn one. As an ASSERT it also keeps calls[i + 1] below inside the vector.
    ASSERT_EQ(calls.size(), first + 4) << testing::PrintToString(calls);
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + static_cast<long>(first)), expected);
    for (std::size_t i = first; i < calls.size(); i += 2) {
        const std::string& write = calls[i];
        ASSERT_EQ(write.rfind("write {", 0), 0u) << write;
        // The first newline must also be the last byte, which rules out both a line without its
        // end and two lines in one write.
        EXPECT_EQ(write.find('\n'), write.size() - 1) << "one whole line per write: " << write;
        EXPECT_EQ(calls[i + 1], "flush");
    }
}

// A file ending inside a line first gets a newline of its own, written and flushed like any line,
// so the torn text cannot run into the first record.
INSTANTIATE_TEST_SUITE_P(Files, JournalWrites,
                         testing::Values(TTornCase{"Empty", false, {}},
                                         TTornCase{"EndingInsideALine", true, {"write \n", "flush"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Journal, ALineCarriesTheTimeTheRunTheVersionAndTheAdapter)
{
    TPortDescription adapter = Adapter("ttyUSB0");
    adapter.serial = "A10K3ZQ";
    adapter.location = "1-1.2:1.0";
    // sys_days counts in UTC, so the machine's time zone plays no part; the odd 345 ms show that
    // the stamp keeps three decimals.
    const auto when = std::chrono::sys_days{std::chrono::year{2026} / 12 / 17} + 22h + 45min + 12s + 345ms;
    const auto json = ParseJsonLine(JournalLine(ReadOutcome("ttyUSB0", 7), adapter, "20261217T224512Z-4711", when));
    EXPECT_EQ(json["time"], "2026-12-17T22:45:12.345Z");
    EXPECT_EQ(json["run"], "20261217T224512Z-4711");
    EXPECT_FALSE(json["version"].get<std::string>().empty());
    EXPECT_EQ(json["port"], "ttyUSB0");
    EXPECT_EQ(json["device"], "/dev/ttyUSB0");
    EXPECT_EQ(json["outcome"], "ok");
    EXPECT_EQ(json["channel"], 7);
    EXPECT_EQ(json["serial"], "A10K3ZQ");
    EXPECT_EQ(json["location"], "1-1.2:1.0");

    // An adapter with no serial or location must give null, not an empty string, so a reader can
    // tell "not known" from a value.
    adapter.serial.clear();
    adapter.location.clear();
    const auto unknown = ParseJsonLine(JournalLine(ReadOutcome("ttyUSB0", 7), adapter, "r", when));
    EXPECT_TRUE(unknown["serial"].is_null());
    EXPECT_TRUE(unknown["location"].is_null());
}

// Reads the bytes as they are, newlines untranslated, so a test can check the very last one. A
// file that cannot be opened gives an empty string.
std::string ContentOf(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(Journal, EachPortOfARunAppendsItsLineAfterATornOne)
{
    const TTemporaryFolder folder;
    const auto journal = folder.Path() / "run.jsonl";
    // The temporary stream closes at the end of this statement, so the unfinished line is in the
    // file before the program starts.
    std::ofstream(journal, std::ios::binary) << "{\"torn";
    const auto a = StartModule(1200, 10);
    const auto silent = StartModule(1200, 20);
    silent->SetFault(Fault::Silent);

    const TMt307cRun run = RunMt307c({"read", "--port", a->DevicePath(), "--port", silent->DevicePath(), "--rate",
                                      "1200", "--journal", journal.string()});
    // One silent module is enough for exit code 1, though the other port was read well.
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    const auto lines = LinesOfFile(journal);
    // The torn text keeps a line to itself and each port adds one: 1 + 2 = 3. Joined to the first
    // record, it would leave two lines, one of them not JSON.
    ASSERT_EQ(lines.size(), 3u) << ContentOf(journal);
    EXPECT_EQ(lines[0], "{\"torn");
    const auto first = ParseJsonLine(lines[1]);
    const auto second = ParseJsonLine(lines[2]);
    EXPECT_EQ(first["port"], a->DevicePath()) << "in the order the ports ended";
    EXPECT_EQ(first["outcome"], "ok");
    EXPECT_EQ(first["channel"], 10);
    EXPECT_EQ(second["port"], silent->DevicePath());
    EXPECT_EQ(second["outcome"], "module-failed");
    // Both lines come from one process, so they share the run's identity.
    EXPECT_EQ(first["run"], second["run"]);
    EXPECT_TRUE(std::regex_match(first["time"].get<std::string>(),
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)")))
        << first["time"];
}

// Killed while ports are still running: what the journal holds is whole lines only, the ports
// that ended before the kill among them.
TEST(Journal, ARunKilledHalfWayLeavesOnlyWholeLines)
{
    const TTemporaryFolder folder;
    const auto journal = folder.Path() / "killed.jsonl";
    const auto fast = StartModule(1200, 10);
    const auto slow = StartModule(1200, 20);
    // The silent module keeps its port waiting for an answer, so the run is still going when the
    // first port's line appears.
    slow->SetFault(Fault::Silent);
    TMt307cProcess process({"read", "--port", fast->DevicePath(), "--port", slow->DevicePath(), "--rate", "1200",
                            "--journal", journal.string()});
    // Polls at most 200 times with 5 ms between, about a second of sleep, and stops at the first
    // line. If none appears, the checks after the kill fail.
    for (int i = 0; i < 200 && LinesOfFile(journal).empty(); ++i)
        std::this_thread::sleep_for(5ms);
    process.Kill();
    // Finish reports a signal as 128 + its number, here 128 + 9 = 137; any other code would mean
    // the run had ended by itself before the kill.
    EXPECT_EQ(process.Finish(5s), 128 + SIGKILL);

    const std::string content = ContentOf(journal);
    ASSERT_FALSE(content.empty());
    EXPECT_EQ(content.back(), '\n');
    const auto lines = LinesOfFile(journal);
    // Just the fast port's line: the slow one had no outcome yet, so nothing of it may be in the
    // file.
    ASSERT_EQ(lines.size(), 1u) << content;
    EXPECT_EQ(ParseJsonLine(lines[0])["port"], fast->DevicePath());
}

TEST(Journal, AJournalOrLogFolderThatCannotBeUsedIsWrongUsage)
{
    const TTemporaryFolder folder;
    const auto file = folder.Path() / "a-file";
    std::ofstream(file) << "x\n";
    const auto module = StartModule(1200, 10);
    // Valid as it stands, so the refusal can come only from the option that `with` adds to a copy
    // of it.
    const std::vector<std::string> read{"read", "--port", module->DevicePath(), "--rate", "1200"};
    auto with = [&](const std::string& option, const std::filesystem::path& value) {
        std::vector<std::string> arguments = read;
        arguments.push_back(option);
        arguments.push_back(value.string());
        return arguments;
    };
    // In turn: a journal in a folder that does not exist, a journal that is itself a folder, a log
    // folder that is a file, one below a file, and an empty name.
    ExpectRefusedOpeningNoPort(module->SlavePath(), {
        {with("--journal", folder.Path() / "missing" / "j.jsonl"), "--journal '"},
        {with("--journal", folder.Path()), "--journal '"},
        {with("--log-dir", file), "--log-dir '"},
        {with("--log-dir", file / "below"), "--log-dir '"},
        {with("--log-dir", ""), "--log-dir"},
    });
    // The refusal must come before any frame is sent to the module.
    EXPECT_TRUE(module->Heard().empty());
}

}  // namespace
