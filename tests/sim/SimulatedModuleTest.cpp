/*
 * Plays the tool's side of the serial line against the simulated module, with real
 * pseudo-terminals and real waiting. Most tests start a module, open its line, send a frame and
 * compare every byte that comes back, then wait for the module to log the frame before they look
 * at its state. Tables vary the write command, the fault and the scripted answers. The rest cover
 * hang-up and reopening, the symbolic link, line speeds, starting and stopping, and descriptor
 * leaks.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "SlaveLine.h"
#include "sim/LineSpeed.h"
#include "sim/SimulatedModule.h"

namespace {

using namespace std::chrono_literals;
using Bytes = TSimulatedModule::Bytes;
using Fault = TSimulatedModule::Fault;

// Long enough for an answer that is coming; silence is checked with a shorter wait, and a
// read that should stay empty may only return by time-out.
constexpr auto kAnswerWait = 3000ms;
constexpr auto kSilenceWait = 300ms;
constexpr auto kTrailWait = 100ms;  // for bytes after a complete answer

const Bytes kReadFrame = {0xAA, 0xFA, 0xE1};
const Bytes kOk = {'O', 'K', '\r', '\n'};
// 433000000 Hz, paired rate 9600, serial rate 1200, then zeros: the default module's reply.
const Bytes kDefaultReply = {0x19, 0xCF, 0x0E, 0x40, 0x00, 0x00, 0x25, 0x80,
    0x00, 0x00, 0x04, 0xB0, 0x00, 0x00, 0x00, 0x00};

// The value goes out with its highest byte first: 9600 is 0x2580, so its four bytes are 00 00 25
// 80.
Bytes WriteFrame(std::uint8_t command, std::uint32_t value)
{
    return {0xAA, 0xFA, command, static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
        static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}

// Takes `a` by value, so the shared constants passed in stay unchanged.
Bytes Concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The process id and test name keep parallel runs apart. Call it only while a test runs, as there
// is no current test otherwise, and from a plain test: the name of a parameterised one contains a
// slash, which would point into a directory that does not exist.
std::string TemporaryPath(const std::string& name)
{
    return (std::filesystem::temp_directory_path()
        / (name + "-" + std::to_string(getpid()) + "-"
            + testing::UnitTest::GetInstance()->current_test_info()->name()))
        .string();
}

// A started module with the tool's end of its line open at the module's rate.
class ModuleOnLine : public testing::Test {
protected:
    // The line is opened at the config's serial rate because, by default, the module ignores
    // frames sent at another speed. Faults and scripted answers are set after this call, on the
    // running module.
    void Begin(TSimulatedModule::Config config = {})
    {
        module = std::make_unique<TSimulatedModule>(config);
        module->Start();
        line = std::make_unique<TSlaveLine>(module->DevicePath(), config.serialRate);
    }

    // Sends a frame and reads what comes back: the `expect` bytes awaited, then whatever
    // follows them soon after, so that anything beyond the expected answer shows.
    Bytes Exchange(const Bytes& frame, std::size_t expect)
    {
        line->Write(frame);
        return ReadAnswer(expect);
    }

    // The first read ends as soon as the expected bytes are there, the second one catches up to 4
    // more. After a complete "OK\r\n" it waits 100 ms, and a fifth byte would be appended and
    // break the comparison. With nothing expected, the second read is the check for silence and
    // waits 300 ms.
    Bytes ReadAnswer(std::size_t expect, std::chrono::milliseconds wait = kAnswerWait)
    {
        Bytes bytes = line->Read(expect, wait);
        const Bytes more = line->Read(4, expect == 0 ? kSilenceWait : kTrailWait);
        bytes.insert(bytes.end(), more.begin(), more.end());
        return bytes;
    }

    // Declared before the line so that it is destroyed after it: the tool's end closes first.
    std::unique_ptr<TSimulatedModule> module;
    std::unique_ptr<TSlaveLine> line;
};

TEST_F(ModuleOnLine, AnswersTheReadFrameWithItsFrequencyAndRates)
{
    Begin();
    EXPECT_EQ(Exchange(kReadFrame, 16), kDefaultReply);
    // The answer can arrive before the frame is logged, so Heard() is read only after this wait.
    ASSERT_TRUE(module->WaitForFrames(1, kAnswerWait));
    const auto heard = module->Heard();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].bytes, kReadFrame);
    EXPECT_EQ(heard[0].lineSpeed, 1200u);
    EXPECT_TRUE(heard[0].accepted);
}

struct WriteCase {
    const char* name;
    std::uint8_t command;
    std::uint32_t value;
    // Reads back the one setting that the command is meant to change.
    std::function<std::uint32_t(const TSimulatedModule&)> held;
};

class WriteFrames : public ModuleOnLine, public testing::WithParamInterface<WriteCase> {};

TEST_P(WriteFrames, AreAcknowledgedThenApplied)
{
    const WriteCase& c = GetParam();
    Begin();
    EXPECT_EQ(Exchange(WriteFrame(c.command, c.value), 4), kOk);
    // The acknowledgement goes out before the value is applied, so having read it does not prove
    // the change; the logged frame does.
    ASSERT_TRUE(module->WaitForFrames(1, kAnswerWait));
    EXPECT_EQ(c.held(*module), c.value);
}

INSTANTIATE_TEST_SUITE_P(Sim, WriteFrames,
    testing::Values(
        WriteCase{"Frequency", 0xD2, 446000000, [](const TSimulatedModule& m) { return m.Frequency(); }},
        WriteCase{"PairedRate", 0xC3, 19200, [](const TSimulatedModule& m) { return m.PairedRate(); }},
        // Acknowledged at 1200 bit/s, the old rate: the exchange above reads it at 1200.
        WriteCase{"SerialRate", 0x1E, 9600, [](const TSimulatedModule& m) { return m.SerialRate(); }}),
    [](const testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

TEST_F(ModuleOnLine, AnswersOnlyOnceTheLineRunsAtItsNewSerialRate)
{
    Begin();
    ASSERT_EQ(Exchange(WriteFrame(0x1E, 9600), 4), kOk);
    ASSERT_TRUE(module->WaitForFrames(1, kAnswerWait));

    // The module has moved to 9600 while the line still runs at 1200. It logs the frame with the
    // speed it saw but does not accept it, and sends nothing.
    EXPECT_TRUE(Exchange(kReadFrame, 0).empty()) << "answered at 1200 bit/s after moving to 9600";
    ASSERT_TRUE(module->WaitForFrames(2, kAnswerWait));
    EXPECT_EQ(module->Heard()[1].lineSpeed, 1200u);
    EXPECT_FALSE(module->Heard()[1].accepted);

    line->SetSpeed(9600);
    EXPECT_EQ(module->LineSpeed(), 9600u);
    const Bytes reply = Exchange(kReadFrame, 16);
    ASSERT_EQ(reply.size(), 16u);
    // Bytes 8 to 11 of the reply hold the serial rate, and 0x2580 is the new 9600.
    EXPECT_EQ(Bytes(reply.begin() + 8, reply.begin() + 12), (Bytes{0x00, 0x00, 0x25, 0x80}));
}

TEST_F(ModuleOnLine, AnswersAtAnySpeedWhenNotRequiredToMatch)
{
    TSimulatedModule::Config config;
    config.serialRate = 9600;
    config.requireMatchingSpeed = false;
    Begin(config);
    // 2400 differs from the module's 9600, so a full reply shows that the speed check is off.
    line->SetSpeed(2400);
    EXPECT_EQ(Exchange(kReadFrame, 16).size(), 16u);
    ASSERT_TRUE(module->WaitForFrames(1, kAnswerWait));
    EXPECT_EQ(module->Heard()[0].lineSpeed, 2400u);
}

TEST_F(ModuleOnLine, PacedAnswersArriveCompleteAndInOrder)
{
    TSimulatedModule::Config config;
    config.serialRate = 9600;
    config.emulateWireTime = true;
    Begin(config);
    const Bytes reply = Exchange(kReadFrame, 16);
    ASSERT_EQ(reply.size(), 16u);
    EXPECT_EQ(Bytes(reply.begin(), reply.begin() + 4), (Bytes{0x19, 0xCF, 0x0E, 0x40}));
    EXPECT_EQ(Exchange(WriteFrame(0xD2, 414000000), 4), kOk);

    const Bytes injected = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
    // Bytes sent on demand, outside any answer, must also come through whole and in order while
    // pacing is on.
    module->Send(injected);
    EXPECT_EQ(line->Read(8, kAnswerWait), injected);
}

struct FaultCase {
    const char* name;
    // Runs on the started module, just before the frame is written.
    std::function<void(TSimulatedModule&)> set;
    Bytes frame;
    Bytes expected;                         // all that arrives
    std::chrono::milliseconds quietFor{0};  // nothing may arrive this early
    bool applied;                           // the write frame's value is taken
};

class Faults : public ModuleOnLine, public testing::WithParamInterface<FaultCase> {};

TEST_P(Faults, ShapeTheAnswer)
{
    const FaultCase& c = GetParam();
    Begin();
    c.set(*module);
    line->Write(c.frame);
    // Only the late cases set a quiet time, 200 ms against a delay of 700 ms. That leaves 500 ms
    // of slack on a slow machine before the answer may legitimately appear.
    if (c.quietFor.count() > 0) {
        EXPECT_TRUE(line->Read(1, c.quietFor).empty()) << "answered before the delay";
    }
    // The quiet time is added to the wait, so a late answer gets the same allowance as a prompt
    // one.
    EXPECT_EQ(ReadAnswer(c.expected.size(), c.quietFor + kAnswerWait), c.expected);
    ASSERT_TRUE(module->WaitForFrames(1, kAnswerWait));
    // Write frames have 7 bytes and read frames 3, so only writes are checked for their effect:
    // 414000000 Hz when taken, the default 433000000 Hz when not.
    if (c.frame.size() == 7) {
        EXPECT_EQ(module->Frequency(), c.applied ? 414000000u : 433000000u);
    }
}

const Bytes kWriteChannel1 = WriteFrame(0xD2, 414000000);
const Bytes kCrLf = {0x0D, 0x0A};

// A silent module drops the value together with the answer, while a short, late or overlong answer
// still comes with the value applied. A wrong acknowledgement refuses the write and leaves reads
// alone. The rate variant refuses only the serial rate command, 0x1E, and still takes a frequency.
INSTANTIATE_TEST_SUITE_P(Sim, Faults,
    testing::Values(
        FaultCase{"SilentRead", [](TSimulatedModule& m) { m.SetFault(Fault::Silent); }, kReadFrame, {}, {}, false},
        FaultCase{"SilentWrite", [](TSimulatedModule& m) { m.SetFault(Fault::Silent); }, kWriteChannel1, {}, {},
            false},
        FaultCase{"ShortRead",
            [](TSimulatedModule& m) {
                // The parameter is set before the fault, so the module's thread cannot meet the
                // new fault with an old length. The other cases keep the same order.
                m.SetShortLength(3);
                m.SetFault(Fault::ShortReply);
            },
            kReadFrame, {0x19, 0xCF, 0x0E}, {}, false},
        FaultCase{"ShortWrite",
            [](TSimulatedModule& m) {
                m.SetShortLength(3);
                m.SetFault(Fault::ShortReply);
            },
            kWriteChannel1, {'O', 'K', '\r'}, {}, true},
        FaultCase{"LateRead",
            [](TSimulatedModule& m) {
                m.SetLateDelay(700ms);
                m.SetFault(Fault::LateReply);
            },
            kReadFrame, kDefaultReply, 200ms, false},
        FaultCase{"LateWrite",
            [](TSimulatedModule& m) {
                m.SetLateDelay(700ms);
                m.SetFault(Fault::LateReply);
            },
            kWriteChannel1, kOk, 200ms, true},
        FaultCase{"ExtraRead",
            [](TSimulatedModule& m) {
                m.SetExtraBytes(kCrLf);
                m.SetFault(Fault::ExtraBytes);
            },
            kReadFrame, Concat(kDefaultReply, kCrLf), {}, false},
        FaultCase{"ExtraWrite",
            [](TSimulatedModule& m) {
                m.SetExtraBytes(kCrLf);
                m.SetFault(Fault::ExtraBytes);
            },
            kWriteChannel1, Concat(kOk, kCrLf), {}, true},
        FaultCase{"WrongAckWrite", [](TSimulatedModule& m) { m.SetFault(Fault::WrongAck); }, kWriteChannel1,
            {'N', 'O', '\r', '\n'}, {}, false},
        FaultCase{"WrongAckRead", [](TSimulatedModule& m) { m.SetFault(Fault::WrongAck); }, kReadFrame,
            kDefaultReply, {}, false},
        FaultCase{"WrongRateAckTakesTheChannel", [](TSimulatedModule& m) { m.SetFault(Fault::WrongRateAck); },
            kWriteChannel1, kOk, {}, true},
        FaultCase{"WrongRateAckRefusesTheSerialRate", [](TSimulatedModule& m) { m.SetFault(Fault::WrongRateAck); },
            WriteFrame(0x1E, 9600), {'N', 'O', '\r', '\n'}, {}, false}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

TEST_F(ModuleOnLine, SendsGarbageWhileIdleUntilTheFaultIsCleared)
{
    Begin();
    module->SetGarbage(8, 20ms);
    module->SetFault(Fault::GarbageWhileIdle);
    // 24 bytes are three bursts of 8, which shows that the garbage repeats.
    EXPECT_EQ(line->Read(24, kAnswerWait).size(), 24u);

    module->SetFault(Fault::None);
    // Asks for far more than can be on its way, so it runs for the full 200 ms and empties the
    // line before the check for silence.
    line->Read(4096, 200ms);  // what was on its way
    EXPECT_TRUE(line->Read(1, kSilenceWait).empty());
}

struct ScriptCase {
    const char* name;
    // An empty optional stands for no answer at all; the flag says whether the frame's value is
    // applied all the same.
    std::vector<std::pair<std::optional<Bytes>, bool>> queued;
    std::vector<Bytes> frames;
    // Needs one entry for each frame, since both lists are walked with the same index.
    std::vector<Bytes> expected;  // what arrives after each frame
    std::uint32_t frequencyAfter;
};

class ScriptedAnswers : public ModuleOnLine, public testing::WithParamInterface<ScriptCase> {};

TEST_P(ScriptedAnswers, TakeThePlaceOfTheNormalOnesInTurn)
{
    const ScriptCase& c = GetParam();
    Begin();
    for (const auto& [answer, apply] : c.queued)
        module->QueueAnswer(answer, apply);
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
        EXPECT_EQ(Exchange(c.frames[i], c.expected[i].size()), c.expected[i]) << "frame " << i;
        // The count covers all frames since the start, hence i + 1. Waiting here also makes sure
        // that one frame is dealt with before the next is sent.
        ASSERT_TRUE(module->WaitForFrames(i + 1, kAnswerWait));
    }
    EXPECT_EQ(module->Frequency(), c.frequencyAfter);
}

// The first case queues three answers for four reads: four bytes, silence, one byte, and then the
// normal reply because the queue is empty. The next two send the same cut-off acknowledgement and
// differ only in the flag, so the frequency ends at 433000000 in one and 414000000 in the other.
INSTANTIATE_TEST_SUITE_P(Sim, ScriptedAnswers,
    testing::Values(
        ScriptCase{"ReplyBeginningWithChannel1SilenceThenSingleByte",
            {{Bytes{0x18, 0xAD, 0x23, 0x80}, false}, {std::nullopt, false}, {Bytes{0x19}, false}},
            {kReadFrame, kReadFrame, kReadFrame, kReadFrame},
            {{0x18, 0xAD, 0x23, 0x80}, {}, {0x19}, kDefaultReply}, 433000000},
        ScriptCase{"AckWithoutLineFeedAppliesNothing", {{Bytes{'O', 'K', '\r'}, false}}, {kWriteChannel1},
            {{'O', 'K', '\r'}}, 433000000},
        ScriptCase{"AppliedWhenAsked", {{Bytes{'O', 'K', '\r'}, true}}, {kWriteChannel1}, {{'O', 'K', '\r'}},
            414000000},
        ScriptCase{"SilentButApplied", {{std::nullopt, true}}, {kWriteChannel1}, {{}}, 414000000},
        ScriptCase{"FirstAckWrongSecondOk", {{Bytes{'N', 'O', '\r', '\n'}, false}},
            {kWriteChannel1, WriteFrame(0xC3, 19200)}, {{'N', 'O', '\r', '\n'}, kOk}, 433000000}),
    [](const testing::TestParamInfo<ScriptCase>& info) { return std::string(info.param.name); });

TEST_F(ModuleOnLine, KeepsAScriptedAnswerForAFrameAtTheRightSpeed)
{
    Begin();
    module->QueueAnswer(Bytes{0x19});
    line->SetSpeed(9600);
    // A frame at the wrong speed gets no answer and must not use up the queued one, which the next
    // frame at 1200 still receives.
    EXPECT_TRUE(Exchange(kReadFrame, 0).empty());
    line->SetSpeed(1200);
    EXPECT_EQ(Exchange(kReadFrame, 1), Bytes{0x19});
}

TEST_F(ModuleOnLine, SkipsStrayBytesAndFindsTheNextFrame)
{
    Begin();
    // Noise, a broken sync, an unknown command, then a read frame split over two writes.
    line->Write({0x00, 0xAA, 0x11, 0xAA, 0xFA, 0x77, 0xAA, 0xFA});
    EXPECT_EQ(Exchange({0xE1}, 16), kDefaultReply);
    ASSERT_TRUE(module->WaitForFrames(1, kAnswerWait));
    EXPECT_EQ(module->Heard().size(), 1u);
    // One byte of noise, two of the broken sync and three of the unknown command make 6. The AA FA
    // at the end of the first write is kept and completed by the E1 of the second, so it is not
    // stray.
    EXPECT_EQ(module->StrayBytes(), 6u);
}

TEST_F(ModuleOnLine, StaysOnTheLineWhenTheToolClosesAndReopensItsPort)
{
    Begin();
    // Closed before the new one is opened, so for a moment nobody holds the tool's end. On Linux
    // the master then reads EIO, which the module must not take for the end of its line.
    line.reset();
    line = std::make_unique<TSlaveLine>(module->DevicePath(), 1200);
    EXPECT_EQ(Exchange(kReadFrame, 16), kDefaultReply);
}

// How the tool's side sees a line whose master has gone.
void ExpectHungUp(TSlaveLine& line)
{
    // poll reports POLLHUP even when it is not asked for. The read that follows may give end of
    // file or EIO, and both count as a hang-up.
    pollfd fd{line.Fd(), POLLIN, 0};
    ASSERT_EQ(poll(&fd, 1, static_cast<int>(kAnswerWait.count())), 1);
    EXPECT_TRUE(fd.revents & POLLHUP);
    const auto end = line.ReadOnce(0ms);
    EXPECT_TRUE(end.result == 0 || (end.result == -1 && end.error == EIO))
        << "read gave " << end.result << " errno " << end.error;
}

TEST_F(ModuleOnLine, HangsUpOnTheNextFrameOnlyOnce)
{
    const std::string link = TemporaryPath("mt-sim-link");
    Begin({.linkPath = link});
    module->SetFault(Fault::HangUpOnFrame);
    line->Write(kReadFrame);
    ExpectHungUp(*line);
    ASSERT_TRUE(module->WaitForFrames(1, kAnswerWait));
    EXPECT_FALSE(module->IsOpen());

    // The fault is not cleared by the test, so the normal reply after reopening shows that it went
    // off only once.
    module->Reopen();
    line = std::make_unique<TSlaveLine>(module->DevicePath(), 1200);
    EXPECT_EQ(Exchange(kReadFrame, 16), kDefaultReply);
}

TEST_F(ModuleOnLine, HangUpEndsTheLineAndReopenOffersANewOneUnderTheLink)
{
    const std::string link = TemporaryPath("mt-sim-link");
    Begin({.linkPath = link});
    EXPECT_EQ(module->DevicePath(), link);
    EXPECT_EQ(std::filesystem::read_symlink(link).string(), module->SlavePath());
    const std::string firstSlave = module->SlavePath();

    module->HangUp();
    ExpectHungUp(*line);
    EXPECT_FALSE(module->IsOpen());
    // Zero stands for having no line to measure.
    EXPECT_EQ(module->LineSpeed(), 0u);
    // Removed, so that nothing reaches another pty that reuses the number.
    EXPECT_FALSE(std::filesystem::is_symlink(link));
    module->Send({0x01});  // no line: nothing to do, and no failure

    module->Reopen();
    EXPECT_TRUE(module->IsOpen());
    // `line` still holds the old slave open, so the kernel cannot give its number to the new
    // terminal and the paths must differ.
    EXPECT_NE(module->SlavePath(), firstSlave);
    EXPECT_EQ(std::filesystem::read_symlink(link).string(), module->SlavePath());
    line = std::make_unique<TSlaveLine>(link, 1200);
    EXPECT_EQ(Exchange(kReadFrame, 16), kDefaultReply);

    // A reopen of an open line moves the link and hangs up the old line.
    auto old = std::move(line);
    module->Reopen();
    ExpectHungUp(*old);
    line = std::make_unique<TSlaveLine>(link, 1200);
    EXPECT_EQ(Exchange(kReadFrame, 16), kDefaultReply);

    // Destroying the module has to remove the link as well; symlink_status would notice even a
    // dangling one.
    module.reset();
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
}

TEST(SimulatedModule, NeverReplacesAFileAtTheLinkPath)
{
    const std::string path = TemporaryPath("mt-sim-file");
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before the module meets it.
    std::ofstream(path) << "keep me";
    // The link is made in the constructor, so the refusal shows without a call to Start.
    EXPECT_THROW(TSimulatedModule({.linkPath = path}), std::system_error);
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "keep me");
    std::filesystem::remove(path);
}

TEST(SimulatedModule, RejectsASerialRateOfZero)
{
    TSimulatedModule::Config config;
    config.serialRate = 0;
    // Braces are needed: TSimulatedModule(config) as a statement would declare a new variable
    // called config and not pass this one.
    EXPECT_THROW(TSimulatedModule{config}, std::invalid_argument);
}

class LineSpeeds : public testing::TestWithParam<std::uint32_t> {};

TEST_P(LineSpeeds, AreReadFromTheToolsSide)
{
    // The constructor already offers the line, so the speed can be read without starting the
    // thread.
    TSimulatedModule module({});
    TSlaveLine line(module.SlavePath(), 1200);
    if (GetParam() == 14400) {
        ASSERT_TRUE(WriteLineSpeed(line.Fd(), 14400));  // no B constant: the kernel's number
    } else {
        line.SetSpeed(GetParam());
    }
    EXPECT_EQ(module.LineSpeed(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Sim, LineSpeeds, testing::Values(1200u, 2400u, 9600u, 14400u, 115200u));

TEST(SimulatedModule, StartsTheLineRawAtItsSerialRate)
{
    TSimulatedModule::Config config;
    config.serialRate = 4800;
    TSimulatedModule module(config);
    // No tool has opened the line or set a speed, so 4800 can only come from the module.
    EXPECT_EQ(module.LineSpeed(), 4800u);
}

TEST(SimulatedModule, ActsWithoutItsThreadAndStopsMoreThanOnce)
{
    TSimulatedModule module({});
    TSlaveLine line(module.SlavePath(), 1200);
    module.Send({0x42});  // not started: done by the caller
    EXPECT_EQ(line.Read(1, 1000ms), Bytes{0x42});

    module.Start();
    // A repeated Start or Stop must do nothing, and a stopped module must be able to start again;
    // the reply below proves the last start.
    module.Start();
    module.Stop();
    module.Stop();
    module.Start();
    line.Write(kReadFrame);
    EXPECT_EQ(line.Read(16, 1000ms), kDefaultReply);
    module.Stop();
    line.Write(kReadFrame);
    EXPECT_TRUE(line.Read(1, kSilenceWait).empty()) << "answered while stopped";
}

// The count includes the "." and ".." entries and the descriptor of the directory being read. They
// are the same in every call, so only differences between two counts mean anything.
std::size_t OpenDescriptors()
{
    std::size_t count = 0;
    DIR* dir = opendir("/proc/self/fd");
    while (readdir(dir) != nullptr)
        ++count;
    closedir(dir);
    return count;
}

TEST(SimulatedModule, LeavesNoDescriptorOpen)
{
    const std::size_t before = OpenDescriptors();
    {
        TSimulatedModule module({.linkPath = TemporaryPath("mt-sim-link")});
        module.Start();
        {
            TSlaveLine line(module.DevicePath(), 1200);
            line.Write(kReadFrame);
            EXPECT_EQ(line.Read(16, 1000ms).size(), 16u);
        }
        module.HangUp();
        // The first Reopen follows a hang-up, the second replaces a line that is still open; each
        // must release what it leaves behind.
        module.Reopen();
        module.Reopen();
        module.SetFault(Fault::HangUpOnFrame);
        {
            TSlaveLine line(module.DevicePath(), 1200);
            line.Write(kReadFrame);
            // Two frames in total: the log keeps the one from before the reopens. By the time the
            // wait ends, the fault has been set off, and the Reopen below starts from a line hung
            // up by the module itself.
            ASSERT_TRUE(module.WaitForFrames(2, kAnswerWait));
        }
        module.Reopen();
    }
    // Counted after the block so that the module and both tool ends are closed.
    EXPECT_EQ(OpenDescriptors(), before);
}

}  // namespace
