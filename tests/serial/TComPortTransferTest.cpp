#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

#include "tests/serial/ComErrorOf.h"
#include "tests/serial/PortOnPty.h"

namespace {

using namespace std::chrono_literals;
using Bytes = TPtyPair::Bytes;

constexpr std::uint8_t kUntouched = 0x5A;

Bytes Sequence(std::size_t count)
{
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<std::uint8_t>(0x10 + i);
    return bytes;
}

// Loose bounds for a shared machine: a read that ends by time-out does so at 1000 ms, not
// before and well before 2000 ms; one that gets its bytes ends well before the time-out.
struct Within {
    std::chrono::milliseconds notBefore;
    std::chrono::milliseconds before;
};
constexpr Within kByTimeOut{1000ms, 1800ms};
constexpr Within kWellBeforeTimeOut{0ms, 800ms};

struct ReadCase {
    const char* name;
    std::size_t sent;
    std::chrono::milliseconds delay;
    int count;
    int received;
    Within elapsed;
};

template <typename Action>
std::chrono::milliseconds TimeOf(Action&& action)
{
    const auto start = std::chrono::steady_clock::now();
    action();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

class ReadRule : public PortOnPty, public testing::WithParamInterface<ReadCase> {};

// A read ends when `count` bytes have arrived or by time-out, returns what it got, and leaves
// the rest of the buffer as it was.
TEST_P(ReadRule, ReturnsWhatArrivedAndLeavesTheRestOfTheBuffer)
{
    const ReadCase& c = GetParam();
    port.Open();
    pty.SendAfter(c.delay, Sequence(c.sent));
    std::array<std::uint8_t, 24> buffer;
    buffer.fill(kUntouched);

    int received = -1;
    const auto elapsed = TimeOf([&] { received = port.Read(buffer.data(), c.count); });

    EXPECT_EQ(received, c.received);
    EXPECT_GE(elapsed, c.elapsed.notBefore);
    EXPECT_LT(elapsed, c.elapsed.before);
    const Bytes expected = Sequence(static_cast<std::size_t>(c.received));
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), buffer.begin()));
    EXPECT_TRUE(std::all_of(buffer.begin() + c.received, buffer.end(), [](auto b) { return b == kUntouched; }));
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadRule,
    testing::Values(ReadCase{"SilentLine", 0, 0ms, 16, 0, kByTimeOut},
        ReadCase{"FourBytesLate", 4, 200ms, 4, 4, {200ms, kWellBeforeTimeOut.before}},
        ReadCase{"ShortReply", 5, 0ms, 16, 5, kByTimeOut}, ReadCase{"WholeReply", 16, 50ms, 16, 16, kWellBeforeTimeOut},
        ReadCase{"NothingAsked", 4, 0ms, 0, 0, kWellBeforeTimeOut}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PortOnPty, ExtraBytesAfterAReadAreDrainedOnceTheHandOffIsServed)
{
    port.Open();
    pty.Send(Sequence(20));
    std::uint8_t reply[16];

    EXPECT_EQ(port.Read(reply, 16), 16);
    EXPECT_EQ(Bytes(reply, reply + 16), Sequence(16));

    // The window goes idle: the event thread's hand-off runs and throws the rest away.
    std::size_t served = 0;
    EXPECT_TRUE(WaitUntil([&] {
        served += ui.ProcessPending();
        return served > 0 && pty.WaitingForTool() == 0;
    }));
    std::array<std::uint8_t, 4> ack;
    ack.fill(kUntouched);
    EXPECT_EQ(port.Read(ack.data(), 4), 0);  // the next operation sees none of them
    EXPECT_TRUE(std::all_of(ack.begin(), ack.end(), [](auto b) { return b == kUntouched; }));
    EXPECT_TRUE(port.EventThreadRunning());
}

enum class Transfer { Write, Read };

class ClosedPort : public PortOnPty, public testing::WithParamInterface<Transfer> {};

TEST_P(ClosedPort, TransferRaisesPortNotOpenAndSendsNothing)
{
    std::uint8_t buffer[7] = {0xAA, 0xFA, 0xD2, 0x19, 0xCF, 0x0E, 0x40};
    const auto error = ComErrorOf([&] {
        if (GetParam() == Transfer::Write)
            port.Write(buffer, 7);
        else
            port.Read(buffer, 4);
    });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->ErrorNumber(), CE_PortNotOpen);
    EXPECT_EQ(error->SystemCode(), -1);
    EXPECT_STREQ(error->what(), "Port Not Open");
    EXPECT_TRUE(pty.ReadSent(1, 100ms).empty());
}

std::string TransferName(Transfer transfer)
{
    return transfer == Transfer::Write ? "Write" : "Read";
}

INSTANTIATE_TEST_SUITE_P(Transfers, ClosedPort, testing::Values(Transfer::Write, Transfer::Read),
    [](const auto& info) { return TransferName(info.param); });

TEST_F(PortOnPty, WriteHandsTheBytesToTheLine)
{
    port.Open();
    const Bytes frame{0xAA, 0xFA, 0xD2, 0x19, 0xCF, 0x0E, 0x40};
    EXPECT_EQ(port.Write(frame.data(), 7), 7);
    EXPECT_EQ(pty.ReadSent(8, 200ms), frame);
}

TEST_F(PortOnPty, WriteThatCannotFinishReturnsTheCountSentByTimeOut)
{
    port.Open();
    // Nobody reads the master: the line takes some tens of kilobytes and then no more.
    const Bytes lot(4 << 20, 0x55);

    const int written = port.Write(lot.data(), static_cast<int>(lot.size()));

    EXPECT_GT(written, 0);
    EXPECT_LT(written, static_cast<int>(lot.size()));
    EXPECT_EQ(pty.ReadSent(static_cast<std::size_t>(written) + 1, 2s).size(), static_cast<std::size_t>(written));
}

// Signals that interrupt every wait of a transfer must neither surface nor make it endless.
class InterruptedTransfer : public PortOnPty {
protected:
    InterruptedTransfer()
    {
        struct sigaction action {};
        action.sa_handler = [](int) {};
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;  // no SA_RESTART: poll() and read() return EINTR
        sigaction(SIGUSR1, &action, &previous_);
        interrupter_ = std::jthread([target = pthread_self()](std::stop_token stop) {
            while (!stop.stop_requested()) {
                std::this_thread::sleep_for(20ms);
                pthread_kill(target, SIGUSR1);
            }
        });
    }

    ~InterruptedTransfer() override
    {
        interrupter_.request_stop();
        interrupter_.join();
        sigaction(SIGUSR1, &previous_, nullptr);
    }

private:
    struct sigaction previous_ {};
    std::jthread interrupter_;
};

TEST_F(InterruptedTransfer, ReadTimesOutAndCollectsLateBytesAsUsual)
{
    port.Open();
    std::uint8_t buffer[16];
    int received = -1;
    const auto silent = TimeOf([&] { received = port.Read(buffer, 16); });
    EXPECT_EQ(received, 0);
    EXPECT_GE(silent, kByTimeOut.notBefore);
    EXPECT_LT(silent, kByTimeOut.before) << "the signals stretched the time-out";

    pty.SendAfter(300ms, Sequence(4));
    EXPECT_EQ(port.Read(buffer, 4), 4);

    const Bytes frame{0xAA, 0xFA, 0xE1};
    EXPECT_EQ(port.Write(frame.data(), 3), 3);
    EXPECT_EQ(pty.ReadSent(3), frame);
}

struct HangUpCase {
    Transfer transfer;
    TComErrorNumber error;
};

class HungUpLine : public PortOnPty, public testing::WithParamInterface<HangUpCase> {};

TEST_P(HungUpLine, TransferRaisesItsErrorWithEio)
{
    port.Open();
    pty.HangUp();
    std::uint8_t buffer[4] = {1, 2, 3, 4};
    const auto error = ComErrorOf([&] {
        if (GetParam().transfer == Transfer::Write)
            port.Write(buffer, 4);
        else
            port.Read(buffer, 4);
    });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->ErrorNumber(), GetParam().error);
    EXPECT_EQ(error->SystemCode(), EIO);
    EXPECT_FALSE(port.Connected());  // a lost device is let go of, so the next Open starts afresh
}

INSTANTIATE_TEST_SUITE_P(Transfers, HungUpLine,
    testing::Values(HangUpCase{Transfer::Write, CE_WriteFailed}, HangUpCase{Transfer::Read, CE_ReadFailed}),
    [](const auto& info) { return TransferName(info.param.transfer); });

TEST_F(PortOnPty, HangUpDuringAReadRaisesAndLeavesNoBusyThread)
{
    const std::size_t threads = ThreadCount();
    port.Open();
    pty.HangUpAfter(200ms);
    std::uint8_t buffer[16];

    const auto error = ComErrorOf([&] { port.Read(buffer, 16); });

    ASSERT_TRUE(error);
    EXPECT_EQ(error->ErrorNumber(), CE_ReadFailed);
    EXPECT_EQ(error->SystemCode(), EIO);
    // The event thread saw the hang-up too and ended instead of spinning on it.
    EXPECT_TRUE(WaitUntil([&] { return !port.EventThreadRunning(); }));
    const auto cpuBefore = ProcessCpuTime();
    std::this_thread::sleep_for(1s);
    EXPECT_LT(ProcessCpuTime() - cpuBefore, 300ms) << "something is busy after the hang-up";
    // Nothing left to purge on a vanished line; the port is let go of all the same.
    EXPECT_NO_THROW(port.Close());
    EXPECT_FALSE(port.Connected());
    EXPECT_EQ(SettledThreadCount(threads), threads);
}

}  // namespace
