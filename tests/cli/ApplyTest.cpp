// apply against simulated modules, as a production line runs it: every row at once, each
// module left at its row, a rerun that writes nothing, and a faulty plan refused before any
// port is opened.
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "protocol/ChannelPlan.h"
#include "protocol/Frames.h"
#include "tests/cli/FileLines.h"
#include "tests/cli/Mt307cProcess.h"
#include "tests/cli/OutcomeCases.h"
#include "tests/cli/SimulatedModules.h"
#include "tests/cli/UsageRefusals.h"
#include "tests/support/FakeSysfsTree.h"
#include "tests/support/TemporaryFolder.h"

namespace {

using namespace std::chrono_literals;
using Fault = TSimulatedModule::Fault;
using nlohmann::json;

// Runs the tool on plan files whose rows name simulated modules living in the test, then compares
// three views of the same run: the exit code and the printed lines, the summary on standard error,
// and what the modules hold and heard. A test starts and arranges its modules first, because their
// device paths go into the plan, and keeps modules and folders alive until the tool has ended.
// Fields() builds the JSON objects that before, after and requested are compared with.
// WriteFramesHeard() proves from the module's side whether anything was written, whatever the tool
// reports.
std::string WritePlan(const TTemporaryFolder& folder, const std::string& text, const std::string& name = "rack.csv")
{
    const std::string path = (folder.Path() / name).string();
    // Binary mode keeps the CRLF of the spreadsheet plans. The temporary stream closes at the end
    // of the statement, so the file is complete when its path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// What a spreadsheet in a Polish locale saves: a byte order mark, ';', CRLF, every field quoted.
std::string SpreadsheetPlan(const std::vector<std::vector<std::string>>& rows)
{
    std::string text = "\xEF\xBB\xBF";
    for (const auto& row : rows) {
        // Fields go between the quotes as they are, so they must not hold a quote themselves.
        // {"Port", "Rate"} becomes "Port";"Rate" with no separator after the last field.
        for (std::size_t i = 0; i < row.size(); ++i)
            text += (i > 0 ? ";" : "") + ("\"" + row[i] + "\"");
        text += "\r\n";
    }
    return text;
}

// Counts the frames heard since the last ClearHeard() whose third byte is not the read command.
// One complete write is three frames, so the tests expect 0, 3 or, for a write made twice, 6.
std::size_t WriteFramesHeard(const TSimulatedModule& module)
{
    std::size_t frames = 0;
    for (const auto& frame : module.Heard()) {
        // The length is tested first so that bytes[2] exists; a shorter frame is not counted.
        if (frame.bytes.size() >= 3 && frame.bytes[2] != cmdReadConfig)
            ++frames;
    }
    return frames;
}

// An absent value becomes a JSON null under its key, not a missing key, which is how the tool's
// lines tell "unknown". The frequency is derived from the channel and is therefore its nominal
// one: channel 44 gives index 43 and 435500000 Hz. A module off its nominal frequency needs an
// object written out by hand.
json Fields(std::optional<int> channel, std::optional<std::uint32_t> rate)
{
    json fields;
    fields["channel"] = channel ? json(*channel) : json();
    fields["frequency"] = channel ? json(FrequencyFromChannelIndex(*channel - 1)) : json();
    fields["rate"] = rate ? json(*rate) : json();
    return fields;
}

TEST(Apply, LeavesEachModuleAtItsRowAndARerunSendsNoWriteFrame)
{
    // Three different rates and channels, so that a result given to the wrong row cannot pass
    // unnoticed.
    const auto slow = StartModule(1200, 5);
    const auto middle = StartModule(4800, 20);
    const auto fast = StartModule(9600, 40);
    const TTemporaryFolder folder;
    // Rows out of the modules' order; the middle one's present rate is given, the others found.
    const std::string plan = WritePlan(folder, SpreadsheetPlan({{"Port", "Channel", "New_Rate", "Rate"},
                                                                {fast->DevicePath(), "81", "1200", ""},
                                                                {slow->DevicePath(), "44", "9600", ""},
                                                                {middle->DevicePath(), "20", "2400", "4800"}}));

    const TMt307cRun run = RunMt307c({"apply", "--plan", plan, "--json"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    // An assertion and not an expectation, because the loop below indexes the lines.
    ASSERT_EQ(run.lines.size(), 3u) << run.output;
    struct TExpected {
        const TSimulatedModule* module;
        int line;
        json before, after;
    };
    const std::vector<TExpected> expected{{fast.get(), 2, Fields(40, 9600), Fields(81, 1200)},
                                          {slow.get(), 3, Fields(5, 1200), Fields(44, 9600)},
                                          {middle.get(), 4, Fields(20, 4800), Fields(20, 2400)}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const json line = ParseJsonLine(run.lines[i]);
        EXPECT_EQ(line["port"], expected[i].module->DevicePath());
        EXPECT_EQ(line["outcome"], "ok");
        EXPECT_EQ(line["plan_line"], expected[i].line);
        EXPECT_EQ(line["before"], expected[i].before);
        EXPECT_EQ(line["after"], expected[i].after);
        EXPECT_EQ(line["requested"], expected[i].after);
        EXPECT_EQ(line["changed"], true);
        // The top-level channel and rate repeat what the module holds afterwards, not what it held
        // before.
        EXPECT_EQ(line["channel"], expected[i].after["channel"]);
        EXPECT_EQ(line["rate"], expected[i].after["rate"]);
    }
    EXPECT_EQ(run.errors, "mt307c: apply: 3 rows: 3 ok, 0 unchanged, 0 failed, 0 interrupted\n");
    EXPECT_EQ(fast->Frequency(), FrequencyFromChannelIndex(80));
    EXPECT_EQ(fast->SerialRate(), 1200u);
    EXPECT_EQ(slow->Frequency(), FrequencyFromChannelIndex(43));
    EXPECT_EQ(slow->SerialRate(), 9600u);
    EXPECT_EQ(middle->SerialRate(), 2400u);

    // Without this the frames of the first run would be counted for the rerun. The cast is allowed
    // because the modules themselves are not const; only the loop variable adds it.
    for (const auto* module : {slow.get(), middle.get(), fast.get()})
        const_cast<TSimulatedModule*>(module)->ClearHeard();
    // The same plan file still gives 4800 as the middle module's present rate, although that
    // module is at 2400 by now. The row has to come out as unchanged all the same, so a wrong
    // present rate must not stop the module from being found.
    const TMt307cRun rerun = RunMt307c({"apply", "--plan", plan, "--json"});
    EXPECT_EQ(rerun.exitCode, 0) << rerun.errors;
    ASSERT_EQ(rerun.lines.size(), 3u) << rerun.output;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const json line = ParseJsonLine(rerun.lines[i]);
        EXPECT_EQ(line["outcome"], "unchanged");
        EXPECT_EQ(line["before"], expected[i].after);
        EXPECT_EQ(line["after"], expected[i].after);
        EXPECT_EQ(line["changed"], false);
        EXPECT_EQ(WriteFramesHeard(*expected[i].module), 0u) << expected[i].module->DevicePath();
        EXPECT_FALSE(expected[i].module->Heard().empty());  // it was read
    }
    EXPECT_EQ(rerun.errors, "mt307c: apply: 3 rows: 0 ok, 3 unchanged, 0 failed, 0 interrupted\n");
}

struct TRowCase {
    std::string name;
    std::function<void(TSimulatedModule&)> arrange;  // the module starts at 1200 bit/s, channel 39
    std::string channel, newRate;                     // the row asks for these
    int exitCode;
    std::string outcome;
    json before, after, changed;
    // The module's own count shows whether a write was sent, independent of the "changed" the tool
    // prints.
    std::size_t writeFrames;  // as the module heard them
};

void PrintTo(const TRowCase& c, std::ostream* out)
{
    *out << c.name;
}

// Stands in where a case has nothing to arrange: arrange is called for each case, and calling an
// empty std::function would throw.
void Untouched(TSimulatedModule&) {}

// Answers the first read as it should, then acknowledges every write frame and applies none.
void IgnoresWritesAfterTheRead(TSimulatedModule& module)
{
    // Scripted answers are taken in the order they were queued, and the read comes before any
    // write, so this one has to go in first. A frame heard at another line speed does not use it
    // up.
    module.QueueAnswer(TSimulatedModule::Bytes{0x19, 0xCF, 0x0E, 0x40, 0, 0, 0x25, 0x80, 0, 0, 0x04, 0xB0, 0, 0, 0, 0});
    outcome_cases::IgnoresWrites(module);
}

class ApplyRows : public ::testing::TestWithParam<TRowCase> {};

TEST_P(ApplyRows, SayWhatTheModuleHeldBeforeAndHoldsAfter)
{
    const TRowCase& c = GetParam();
    const auto module = StartModule(1200, 39);
    // Has to happen before the tool runs, since faults and scripted answers act on the frames that
    // follow.
    c.arrange(*module);
    const TTemporaryFolder folder;
    // The plan has no rate column, so the tool has to find the module's present rate by itself.
    const std::string plan =
        WritePlan(folder, "port,channel,new_rate\n" + module->DevicePath() + "," + c.channel + "," + c.newRate + "\n");
    const TMt307cRun run = RunMt307c({"apply", "--plan", plan, "--json"});
    EXPECT_EQ(run.exitCode, c.exitCode) << run.errors;
    ASSERT_EQ(run.lines.size(), 1u) << run.output;
    const json line = ParseJsonLine(run.lines[0]);
    EXPECT_EQ(line["outcome"], c.outcome);
    EXPECT_EQ(line["before"], c.before);
    EXPECT_EQ(line["after"], c.after);
    EXPECT_EQ(line["changed"], c.changed);
    // Compared with the case's own request and not with after, since the two differ when a write
    // is refused or ignored.
    EXPECT_EQ(line["requested"], Fields(std::stoi(c.channel), std::stoul(c.newRate)));
    EXPECT_EQ(line["channel"], c.after["channel"]);
    EXPECT_EQ(line["frequency"], c.after["frequency"]);
    EXPECT_EQ(line["rate"], c.after["rate"]);
    EXPECT_EQ(WriteFramesHeard(*module), c.writeFrames);
}

// In this table "changed" is true exactly where write frames were heard, not where the module's
// state differs: IgnoresWrites has the same before and after and is still true. A refused write
// counts three frames too, because a refusal does not keep the rest from being sent. Silent never
// gets past the read, so nothing is written and both states are unknown. IgnoresWrites asks for
// the rate the module already has, and only the channel shows the mismatch.
INSTANTIATE_TEST_SUITE_P(
    Table, ApplyRows,
    ::testing::Values(
        TRowCase{"AlreadyThere", Untouched, "39", "1200", 0, "unchanged", Fields(39, 1200), Fields(39, 1200), false, 0},
        TRowCase{"OnlyTheRateDiffers", Untouched, "39", "4800", 0, "ok", Fields(39, 1200), Fields(39, 4800), true, 3},
        // Channel 39 is shown for anything that rounds to it; only its nominal frequency is held.
        TRowCase{"OffTheNominalFrequency", [](TSimulatedModule& m) { m.SetFrequency(433000100); }, "39", "1200", 0,
                 "ok", {{"channel", 39}, {"frequency", 433000100}, {"rate", 1200}}, Fields(39, 1200), true, 3},
        // A module refusing writes: what it holds afterwards is not known, and never the request.
        TRowCase{"RefusesWrites", [](TSimulatedModule& m) { m.SetFault(Fault::WrongAck); }, "10", "9600", 1,
                 "module-failed", Fields(39, 1200), Fields(std::nullopt, std::nullopt), true, 3},
        TRowCase{"Silent", [](TSimulatedModule& m) { m.SetFault(Fault::Silent); }, "10", "9600", 1, "module-failed",
                 Fields(std::nullopt, std::nullopt), Fields(std::nullopt, std::nullopt), false, 0},
        // The module acknowledges every frame and keeps its channel: the verification says so.
        TRowCase{"IgnoresWrites", IgnoresWritesAfterTheRead, "10", "1200", 4,
                 "mismatch", Fields(39, 1200), Fields(39, 1200), true, 3}),
    [](const auto& info) { return info.param.name; });

// What a module does with the first write it hears: its three frames answered "NO\r\n",
// applied or not; after that it acts as a module should.
std::function<void(TSimulatedModule&)> FirstWriteRefused(bool applied)
{
    // Captured by value, because the function returned here runs after FirstWriteRefused has
    // ended.
    return [applied](TSimulatedModule& module) {
        // The first queued answer serves the read that comes before the write, and the next three
        // serve the write's frames. After these four the queue is empty and the module answers
        // normally, so a retry can succeed.
        module.QueueAnswer(TSimulatedModule::Bytes{0x19, 0xCF, 0x0E, 0x40, 0, 0, 0x25, 0x80, 0, 0, 0x04, 0xB0, 0, 0, 0, 0});
        // The flag decides whether the module takes over each frame's value although it answers
        // "NO\r\n". With true, the tool sees a refusal while the module already holds the request.
        for (int frame = 0; frame < 3; ++frame)
            module.QueueAnswer(TSimulatedModule::Bytes{'N', 'O', '\r', '\n'}, applied);
    };
}

// The number of retries is text because it goes onto the command line as it stands.
struct TRetryCase {
    std::string name;
    bool firstWriteApplied;
    std::string retries;
    std::string outcome;
    std::size_t writeFrames;
};

void PrintTo(const TRetryCase& c, std::ostream* out)
{
    *out << c.name;
}

class ApplyRetries : public ::testing::TestWithParam<TRetryCase> {};

// A write is made again only after a read shows the module does not hold what was asked.
TEST_P(ApplyRetries, WriteAgainOnlyWhereAReadShowsItIsNeeded)
{
    const TRetryCase& c = GetParam();
    const auto module = StartModule(1200, 39);
    // The first call builds the arrangement, the second applies it to this module.
    FirstWriteRefused(c.firstWriteApplied)(*module);
    const TTemporaryFolder folder;
    // The rate column gives the module's real rate, which is the one tried first.
    const std::string plan = WritePlan(folder, "port,channel,new_rate,rate\n" + module->DevicePath() + ",10,9600,1200\n");
    const TMt307cRun run = RunMt307c({"apply", "--plan", plan, "--json", "--retries", c.retries});
    ASSERT_EQ(run.lines.size(), 1u) << run.output << run.errors;
    const json line = ParseJsonLine(run.lines[0]);
    EXPECT_EQ(line["outcome"], c.outcome) << line;
    // True in all three cases, the failed one included, since write frames were sent in each.
    EXPECT_EQ(line["changed"], true);
    EXPECT_EQ(WriteFramesHeard(*module), c.writeFrames);
    if (c.outcome == "ok") {
        EXPECT_EQ(line["after"], Fields(10, 9600));
        EXPECT_EQ(module->Frequency(), FrequencyFromChannelIndex(9));
        EXPECT_EQ(module->SerialRate(), 9600u);
    }
}

// Without retries the three refused frames are all there is. With two retries the module is read,
// found unchanged and written once more: 3 + 3 = 6 frames, and the second retry is not needed.
// Where the refused write was applied, the read finds channel 10 at 9600 bit/s and the count stays
// at 3.
INSTANTIATE_TEST_SUITE_P(
    Table, ApplyRetries,
    ::testing::Values(TRetryCase{"RefusedWithoutRetries", false, "0", "module-failed", 3},
                      TRetryCase{"RefusedThenWrittenAgain", false, "2", "ok", 6},
                      // Applied but not acknowledged: the read shows it, and nothing is sent again.
                      TRetryCase{"AppliedThoughRefused", true, "2", "ok", 3}),
    [](const auto& info) { return info.param.name; });

// A rack of sixteen adapters named by their place on the USB tree, over a fake sysfs tree whose
// devices are the modules' pseudo-terminals, beside one adapter that is busy and one whose
// device went after the listing: each of those two is its own port-failed row, the rest are set.
TEST(Apply, ARackByLocationWithABusyAndAVanishedAdapter)
{
    namespace fs = std::filesystem;
    TFakeSysfsTree tree;
    const TTemporaryFolder devices;
    const std::uint32_t rates[] = {1200, 2400, 4800, 9600};
    std::vector<std::unique_ptr<TSimulatedModule>> modules;
    std::string plan = "location;channel;new_rate\r\n";
    // Eight adapters to a hub: i = 0 is 1-1.1, i = 7 is 1-1.8, i = 8 is 1-2.1 and i = 17 is 1-3.2.
    // The channels asked for run from 60 to 77, one to each row, within the module's 81.
    for (int i = 0; i < 18; ++i) {
        const std::string tty = "ttyUSB" + std::to_string(i);
        const std::string usb = "1-" + std::to_string(i / 8 + 1) + "." + std::to_string(i % 8 + 1);
        tree.AddUsbDevice("pci0/usb1/" + usb, "1a86", "7523", "QinHeng", "USB Serial", "");
        tree.AddTty(tty, "pci0/usb1/" + usb + "/" + usb + ":1.0/" + tty, "ch341");
        plan += usb + ":1.0;" + std::to_string(60 + i) + ";9600\r\n";
        if (i < 17) {  // the last one's device is gone
            // The rates go round the four possible ones, and the plan gives none, so the tool has
            // to find each. Starting on channel 5 leaves no module at its row beforehand.
            modules.push_back(StartModule(rates[i % 4], 5));
            // The fake device folder holds links named like the ttys, so that --device-dir leads
            // from a listed name to the module's pseudo-terminal.
            fs::create_symlink(modules.back()->SlavePath(), devices.Path() / tty);
        }
    }
    // Lives to the end of the test, because the rerun counts the same two failures. If the port
    // were not held, row 16 would simply be set, hence the assertion below.
    const THeldPort holder(modules[16]->SlavePath());
    ASSERT_TRUE(holder.Held());
    const TTemporaryFolder folder;
    const std::string path = WritePlan(folder, plan);
    const std::string journal = (folder.Path() / "run.jsonl").string();
    // Both runs share these arguments, and with them the journal file.
    const std::vector<std::string> arguments{"apply", "--plan", path, "--json", "--journal", journal, "--sysfs-root",
                                             tree.TtyRoot().string(), "--by-id-dir", tree.ById().string(),
                                             "--device-dir", devices.Path().string()};

    const TMt307cRun run = RunMt307c(arguments);
    EXPECT_EQ(run.exitCode, 3) << run.errors;
    ASSERT_EQ(run.lines.size(), 18u) << run.output << run.errors;
    for (int i = 0; i < 18; ++i) {
        const json line = ParseJsonLine(run.lines[static_cast<std::size_t>(i)]);
        EXPECT_EQ(line["port"], "ttyUSB" + std::to_string(i));
        EXPECT_EQ(line["plan_line"], i + 2);
        EXPECT_EQ(line["outcome"], i < 16 ? "ok" : "port-failed") << line;
        EXPECT_EQ(line["changed"], i < 16 ? json(true) : json(false)) << line;
        // Channel 60 + i is index 59 + i. The last two rows are left out: one module was not to be
        // touched and the other does not exist.
        if (i < 16) {
            EXPECT_EQ(modules[static_cast<std::size_t>(i)]->Frequency(), FrequencyFromChannelIndex(59 + i));
        }
    }
    // A port held by someone else must not receive even a read.
    EXPECT_TRUE(modules[16]->Heard().empty());
    // Only the end is compared, since the messages of the failed rows stand before the summary.
    EXPECT_TRUE(run.errors.ends_with("mt307c: apply: 18 rows: 16 ok, 0 unchanged, 2 failed, 0 interrupted\n"))
        << run.errors;

    for (const auto& module : modules)
        module->ClearHeard();
    const TMt307cRun rerun = RunMt307c(arguments);
    EXPECT_TRUE(rerun.errors.ends_with("mt307c: apply: 18 rows: 0 ok, 16 unchanged, 2 failed, 0 interrupted\n"))
        << rerun.errors;
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_EQ(WriteFramesHeard(*modules[i]), 0u) << i;

    // The journal names each row's adapter by its place, with the row's fields, for both runs.
    std::ifstream recorded(journal);
    std::vector<json> entries;
    for (std::string entry; std::getline(recorded, entry);)
        entries.push_back(json::parse(entry));
    // Eighteen rows in each of two runs: the second run adds to the journal and does not replace
    // it.
    ASSERT_EQ(entries.size(), 36u);
    for (const json& entry : entries) {
        // The row is found from the entry's own plan line, so the order of the entries does not
        // matter; rows that end at different times may be recorded in another order.
        const int row = entry["plan_line"].get<int>() - 2;
        EXPECT_EQ(entry["location"], "1-" + std::to_string(row / 8 + 1) + "." + std::to_string(row % 8 + 1) + ":1.0");
        EXPECT_EQ(entry["requested"]["channel"], 60 + row);
        EXPECT_TRUE(entry.contains("before") && entry.contains("after") && entry.contains("changed")) << entry;
    }
}

// With --wait-port a serial number not listed yet is looked for again: an adapter plugged in
// meanwhile is set, one that never comes is its row's port-failed line.
TEST(Apply, WaitPortWaitsForAnAdapterNotListedYet)
{
    namespace fs = std::filesystem;
    TFakeSysfsTree tree;
    const TTemporaryFolder devices;
    const auto early = StartModule(1200, 5);
    const auto late = StartModule(2400, 5);
    const auto plug = [&](const std::string& tty, const std::string& usb, const std::string& serial,
                          const TSimulatedModule& module) {
        // The device link comes before the sysfs entries. The other way round, the running tool
        // could find the adapter listed while its device is still missing, and fail the row.
        fs::create_symlink(module.SlavePath(), devices.Path() / tty);
        tree.AddUsbDevice("pci0/usb1/" + usb, "0403", "6001", "FTDI", "FT232R USB UART", serial);
        tree.AddTty(tty, "pci0/usb1/" + usb + "/" + usb + ":1.0/" + tty, "ftdi_sio");
    };
    plug("ttyUSB0", "1-1", "EARLY", *early);
    const TTemporaryFolder folder;
    // One serial number is there from the start, one comes during the wait and one never comes.
    const std::string plan = WritePlan(folder, "serial,channel,new_rate\nEARLY,30,1200\nLATE,31,2400\nNEVER,32,1200\n");
    TMt307cProcess process({"apply", "--plan", plan, "--json", "--wait-port", "2", "--sysfs-root",
                            tree.TtyRoot().string(), "--by-id-dir", tree.ById().string(), "--device-dir",
                            devices.Path().string()});
    // Gives the tool time to start and to look once in vain, while staying well inside the two
    // seconds it waits. Without the pause LATE could be there at the first look and the wait would
    // not be tested.
    std::this_thread::sleep_for(300ms);
    plug("ttyUSB1", "1-2", "LATE", *late);
    // The row that never found its adapter decides the exit code, although the other two are ok.
    EXPECT_EQ(process.Finish(), 3) << process.Errors();
    const std::vector<std::string> lines = process.OutputLines();
    ASSERT_EQ(lines.size(), 3u) << process.Output();
    EXPECT_EQ(ParseJsonLine(lines[0])["outcome"], "ok");
    EXPECT_EQ(ParseJsonLine(lines[1])["outcome"], "ok");
    EXPECT_EQ(ParseJsonLine(lines[1])["port"], "ttyUSB1");
    EXPECT_EQ(ParseJsonLine(lines[2])["outcome"], "port-failed");
    EXPECT_EQ(ParseJsonLine(lines[2])["message"], "No listed port matched within 2 s.");
    EXPECT_EQ(late->Frequency(), FrequencyFromChannelIndex(30));
}

// Ctrl+C while the rows still look for their modules: every row is told as interrupted, in
// the plan's order, and the summary counts them before the program ends as SIGINT ends it.
TEST(Apply, CtrlCTellsEveryRowAndTheSummary)
{
    std::vector<std::unique_ptr<TSimulatedModule>> modules;
    std::string plan = "port,channel,new_rate\n";
    for (int i = 0; i < 3; ++i) {
        modules.push_back(StartModule(1200, 5));
        // A module that hears but does not answer keeps its row busy: together with the twenty
        // retries below, no row can end by itself before the signal comes.
        modules.back()->SetFault(Fault::Silent);
        plan += modules.back()->DevicePath() + ",7,1200\n";
    }
    const TTemporaryFolder folder;
    TMt307cProcess process({"apply", "--plan", WritePlan(folder, plan), "--json", "--retries", "20"});
    // A frame heard by each module proves that every row is running. An earlier signal could reach
    // the tool before it has set up its handling or started the rows.
    for (const auto& module : modules)
        ASSERT_TRUE(module->WaitForFrames(1, 5s));
    process.Interrupt();
    // 128 + 2 = 130, the usual code for a program ended by SIGINT. The limit keeps a tool that
    // ignores the signal from blocking the test.
    EXPECT_EQ(process.Finish(10s), 128 + SIGINT);
    const std::vector<std::string> lines = process.OutputLines();
    ASSERT_EQ(lines.size(), 3u) << process.Output();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const json line = ParseJsonLine(lines[i]);
        EXPECT_EQ(line["outcome"], "interrupted");
        EXPECT_EQ(line["plan_line"], i + 2);
        EXPECT_EQ(line["requested"], Fields(7, 1200));
    }
    EXPECT_NE(process.Errors().find("mt307c: apply: 3 rows: 0 ok, 0 unchanged, 0 failed, 3 interrupted\n"),
              std::string::npos)
        << process.Errors();
    // The interrupted rows must have let go of their ports by the time the tool has ended.
    for (const auto& module : modules)
        EXPECT_TRUE(PortIsFree(module->DevicePath()));
}

// After Ctrl+C each row is the one outcome in its log, its journal line and its output line,
// with the row's line and request in each: the runner's own outcomes are stamped before any
// of them hears of it.
TEST(Apply, CtrlCLeavesTheSameRowInTheLogTheJournalAndTheOutput)
{
    std::vector<std::unique_ptr<TSimulatedModule>> modules;
    std::string plan = "port,channel,new_rate\n";
    for (int i = 0; i < 2; ++i) {
        modules.push_back(StartModule(1200, 5));
        modules.back()->SetFault(Fault::Silent);
        // Channels 7 and 8 differ, so a request that ended up in the other row's line would show.
        plan += modules.back()->DevicePath() + "," + std::to_string(7 + i) + ",1200\n";
    }
    const TTemporaryFolder folder;
    const auto logs = folder.Path() / "logs";
    const auto journal = folder.Path() / "run.jsonl";
    TMt307cProcess process({"apply", "--plan", WritePlan(folder, plan), "--json", "--retries", "20", "--log-dir",
                            logs.string(), "--journal", journal.string()});
    for (const auto& module : modules)
        ASSERT_TRUE(module->WaitForFrames(1, 5s));
    process.Interrupt();
    EXPECT_EQ(process.Finish(10s), 128 + SIGINT);

    // Holds the lines as printed and not parsed, so that the log can be compared with them
    // character by character.
    std::map<std::string, std::string> printed;  // by port
    for (const std::string& line : process.OutputLines())
        printed[ParseJsonLine(line)["port"]] = line;
    // Keyed by port, so two lines for one port would fall together here and fail the count.
    ASSERT_EQ(printed.size(), 2u) << process.Output();
    for (std::size_t i = 0; i < modules.size(); ++i) {
        const json line = ParseJsonLine(printed[modules[i]->DevicePath()]);
        EXPECT_EQ(line["outcome"], "interrupted");
        EXPECT_EQ(line["plan_line"], i + 2);
        EXPECT_EQ(line["requested"], Fields(static_cast<int>(7 + i), 1200));
    }

    std::map<std::string, std::vector<std::string>> logged;  // each log's outcome lines (the trace's are not JSON)
    // The order in which a directory is listed is not fixed; the lines are therefore collected
    // under the port they name.
    for (const auto& entry : std::filesystem::directory_iterator(logs)) {
        for (const std::string& line : LinesOfFile(entry.path())) {
            if (line.starts_with("{"))
                logged[ParseJsonLine(line)["port"]].push_back(line);
        }
    }
    ASSERT_EQ(logged.size(), 2u);
    // A vector of one line: the log must hold its outcome exactly once, and the same text as the
    // output.
    for (const auto& [port, lines] : logged)
        EXPECT_EQ(lines, std::vector<std::string>{printed[port]}) << port;

    const std::vector<std::string> recorded = LinesOfFile(journal);
    ASSERT_EQ(recorded.size(), 2u);
    for (const std::string& entry : recorded) {
        const json fields = ParseJsonLine(entry);
        const json line = ParseJsonLine(printed[fields["port"]]);
        // Goes over the printed line's fields, so the journal may hold more than the output but
        // must agree on all that both have.
        for (const auto& [key, value] : line.items())
            EXPECT_EQ(fields[key], value) << key << " in " << entry;
    }
}

// A faulty plan is wrong usage naming the file, the line and the column, and nothing is opened.
TEST(Apply, AFaultyPlanIsRefusedBeforeAnyPortIsOpened)
{
    const auto module = StartModule(1200, 39);
    const std::string port = module->DevicePath();
    const TTemporaryFolder folder;
    const auto plan = [&](const std::string& name, const std::string& text) { return WritePlan(folder, text, name); };
    const std::string badChannel = plan("a.csv", "port,channel,new_rate\n" + port + ",10,1200\n/dev/null,0,1200\n");
    // The first five characters, "/dev/", are replaced by "/dev//", which spells the same device
    // differently. The repetition can only be found by comparing what the paths lead to, not their
    // text.
    const std::string twice = plan("b.csv", "port;channel;new_rate\r\n" + port + ";10;1200\r\n/dev//" +
                                                port.substr(5) + ";11;1200\r\n");
    const std::string unknownColumn = plan("c.csv", "port,channel,new_rate,colour\n" + port + ",10,1200,red\n");
    // The folder given as the sysfs root lists no adapters, which keeps those of the test machine
    // out of the result.
    const std::string noSerial = plan("d.csv", "serial,channel,new_rate\nNO-SUCH-SERIAL,10,1200\n");
    ExpectRefusedOpeningNoPort(module->SlavePath(), {
        {{"apply", "--plan", badChannel}, badChannel + ":3: channel '0': not a channel (1 to 81)"},
        {{"apply", "--plan", twice, "--json"}, twice + ":3: port '/dev//" + port.substr(5) + "': the adapter of line 2 again"},
        {{"apply", "--plan", unknownColumn}, unknownColumn + ":1: column 'colour'"},
        {{"apply", "--plan", noSerial, "--sysfs-root", folder.Path().string()}, noSerial + ":2: serial 'NO-SUCH-SERIAL': no listed port matches it"},
        {{"apply", "--plan", (folder.Path() / "none.csv").string()}, "--plan '" + (folder.Path() / "none.csv").string() + "': cannot be read"},
        {{"apply", "--plan", badChannel, "--check"}, badChannel + ":3: channel '0'"},
    });
    EXPECT_TRUE(module->Heard().empty());
}

// Whether anything opened `path` while it lived.
class TOpenWatch {
public:
    // Non-blocking, so that Opened() can look for events without waiting for one to come.
    explicit TOpenWatch(const std::string& path) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        ::inotify_add_watch(fd_, path.c_str(), IN_OPEN);
    }
    ~TOpenWatch() { ::close(fd_); }
    bool Opened() const
    {
        char events[4096];
        // A queued event gives a positive count, none gives -1. Reading takes the events out, so a
        // second call tells only of what was opened since.
        return ::read(fd_, events, sizeof events) > 0;
    }

private:
    int fd_;
};

TEST(Apply, CheckTellsTheRowsItWouldRunAndOpensNothing)
{
    const auto module = StartModule(1200, 39);
    const TTemporaryFolder folder;
    const std::string plan =
        WritePlan(folder, "# bench 2\nport,channel,new_rate,rate\n" + module->DevicePath() + ",44,9600,1200\n");
    // Set up after the module has started; opens from before this point leave no event.
    const TOpenWatch watch(module->SlavePath());

    const TMt307cRun text = RunMt307c({"apply", "--plan", plan, "--check"});
    EXPECT_EQ(text.exitCode, 0) << text.errors;
    EXPECT_EQ(text.output, plan + ":3: " + module->DevicePath() + " (" + module->DevicePath() +
                               "): channel 44, 435500000 Hz, 9600 bit/s; 1200 bit/s tried first\n");
    const TMt307cRun lines = RunMt307c({"apply", "--plan", plan, "--check", "--json"});
    EXPECT_EQ(lines.exitCode, 0) << lines.errors;
    ASSERT_EQ(lines.lines.size(), 1u);
    const json line = ParseJsonLine(lines.lines[0]);
    EXPECT_EQ(line["plan_line"], 3);
    EXPECT_EQ(line["port"], module->DevicePath());
    EXPECT_EQ(line["requested"], Fields(44, 9600));
    EXPECT_EQ(line["present_rate"], 1200);
    // A check prints no summary, in either form.
    EXPECT_EQ(text.errors + lines.errors, "");
    // Asked once after both runs, since events stay queued until they are read.
    EXPECT_FALSE(watch.Opened());
    EXPECT_EQ(module->SerialRate(), 1200u);
}

TEST(Apply, TextLinesSayBeforeAskedAndAfterInThePlansOrder)
{
    const auto good = StartModule(1200, 39);
    const auto refusing = StartModule(1200, 39);
    refusing->SetFault(Fault::WrongAck);
    const TTemporaryFolder folder;
    // The write ends well after the other row's read.
    const std::string plan = WritePlan(folder, "port,channel,new_rate\n" + refusing->DevicePath() + ",10,9600\n" +
                                                   good->DevicePath() + ",39,1200\n");
    const TMt307cRun run = RunMt307c({"apply", "--plan", plan});
    EXPECT_EQ(run.exitCode, 1);
    // A module that refuses writes still answers reads, so its state before is known, while the
    // state after is told as unknown and not as the request.
    const std::vector<std::string> expected{
        refusing->DevicePath() +
            ": line 2: before channel 39, 433000000 Hz, 1200 bit/s; asked channel 10, 418500000 Hz, 9600 bit/s; after "
            "unknown; Zapis nieudany!",
        good->DevicePath() + ": line 3: channel 39, 433000000 Hz, 1200 bit/s as asked, Odczyt udany. Nothing to change."};
    EXPECT_EQ(run.lines, expected);  // in the plan's order, not as the rows end
    EXPECT_EQ(run.errors, "mt307c: apply: 2 rows: 0 ok, 1 unchanged, 1 failed, 0 interrupted\n");
}

// The progress line, where standard error is a terminal (here the test's stand-in): redrawn in
// place and cleared before anything else goes there; never with the trace, nor on a pipe.
TEST(Apply, ProgressLineOnATerminalOnly)
{
    const auto a = StartModule(1200, 39);
    const auto b = StartModule(1200, 39);
    const TTemporaryFolder folder;
    // Nothing is created under this path, so its row fails and puts a message among the progress
    // lines.
    const std::string gone = (folder.Path() / "ttyGONE").string();
    const std::string plan = WritePlan(folder, "port,channel,new_rate\n" + a->DevicePath() + ",39,1200\n" +
                                                   b->DevicePath() + ",40,1200\n" + gone + ",40,1200\n");
    ::setenv("MT307C_TEST_ERRORS_ON_TERMINAL", "1", 1);
    // This run moves b to channel 40. The two runs after it therefore count two unchanged rows
    // where this one counts one ok and one unchanged.
    const TMt307cRun shown = RunMt307c({"apply", "--plan", plan});
    const TMt307cRun traced = RunMt307c({"apply", "--plan", plan, "--trace"});
    ::unsetenv("MT307C_TEST_ERRORS_ON_TERMINAL");
    const TMt307cRun piped = RunMt307c({"apply", "--plan", plan});

    EXPECT_EQ(shown.exitCode, 3) << shown.errors;
    const std::string last = "apply: 3 of 3 rows done, 1 failed";
    // Clearing is a return, as many blanks as the line is long, and a return again. The width of
    // the last line fits every earlier one too, since with three rows all counts have one digit.
    const std::string cleared = "\r" + std::string(last.size(), ' ') + "\r";
    EXPECT_EQ(shown.errors.find("\rapply: 0 of 3 rows done, 0 failed"), 0u) << shown.errors;
    const std::string summary = "mt307c: apply: 3 rows: 1 ok, 1 unchanged, 1 failed, 0 interrupted\n";
    EXPECT_TRUE(shown.errors.ends_with("\r" + last + cleared + summary)) << shown.errors;
    const std::size_t failure = shown.errors.find("mt307c: " + gone + ": ");
    ASSERT_NE(failure, std::string::npos) << shown.errors;
    // Searches backwards from the failure message for the nearest clearing, which must end exactly
    // where the message starts. Anything between them would mean the message was written onto a
    // progress line.
    EXPECT_EQ(shown.errors.rfind(cleared, failure), failure - cleared.size()) << shown.errors;

    // A single carriage return would show that the progress line was drawn.
    EXPECT_EQ(traced.errors.find('\r'), std::string::npos);
    EXPECT_TRUE(traced.errors.ends_with("mt307c: apply: 3 rows: 0 ok, 2 unchanged, 1 failed, 0 interrupted\n"));
    EXPECT_EQ(piped.errors.find('\r'), std::string::npos);
    EXPECT_TRUE(piped.errors.ends_with("mt307c: apply: 3 rows: 0 ok, 2 unchanged, 1 failed, 0 interrupted\n"));
}

}  // namespace
