// A flood: 1 MiB of garbage arrives while the window is idle. The port drains it, memory does
// not grow with it, input handled meanwhile still runs, and a read afterwards sees only the
// module's answer.

#include <QMetaObject>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <thread>

#include "tests/reliability/ResidentMemory.h"
#include "tests/reliability/WindowFixture.h"
#include "tests/support/ProcessResources.h"
#include "tests/support/PtyPair.h"

namespace {

using namespace std::chrono_literals;
using Bytes = TPtyPair::Bytes;

constexpr std::size_t kFloodBytes = 1024 * 1024;
constexpr std::size_t kWarmUpBytes = 64 * 1024;
constexpr std::size_t kChunkBytes = 4096;
// Working memory the drain and the event loop may still settle into after the warm-up.
constexpr std::size_t kAllowedGrowthKiB = 256;

Bytes FrequencyReply(std::uint32_t hz)
{
    Bytes reply(16, 0);
    for (int i = 0; i < 4; ++i)
        reply[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(hz >> (24 - 8 * i));
    return reply;
}

// Garbage that would do harm if module bytes ever reached a format string, a path or a
// shell, among every other byte value.
Bytes GarbageChunk()
{
    static const char kHostile[] = "%n%s%x%p%%n../../etc/passwd\0$(reboot);`id`|rm -rf /\r\n";
    Bytes chunk(kChunkBytes);
    for (std::size_t i = 0; i < chunk.size(); ++i)
        chunk[i] = i % 2 == 0 ? static_cast<std::uint8_t>(kHostile[(i / 2) % (sizeof kHostile - 1)])
                              : static_cast<std::uint8_t>(i * 131 + 7);
    return chunk;
}

// Writes `total` bytes to the tool as fast as its input queue takes them (nothing is lost: the
// writer waits for room), from a thread of its own, or fewer when stopped.
class TFlooder {
public:
    TFlooder(TPtyPair& line, std::size_t total, std::function<void()> atHalfWay)
        : thread_([this, &line, total, atHalfWay = std::move(atHalfWay)] {
              const Bytes chunk = GarbageChunk();
              while (sent_ < total && !stop_) {
                  line.Send(chunk);
                  sent_ += chunk.size();
                  if (atHalfWay && sent_ >= total / 2 && !halfWay_.exchange(true))
                      atHalfWay();
              }
              done_ = true;
          })
    {
    }
    ~TFlooder()
    {
        Stop();
        thread_.join();
    }

    // Ends the flood after the chunk being written.
    void Stop() { stop_ = true; }

    std::size_t Sent() const { return sent_; }
    bool Done() const { return done_; }

private:
    std::atomic<std::size_t> sent_{0};
    std::atomic<bool> halfWay_{false};
    std::atomic<bool> done_{false};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class FloodWhileIdle : public WindowTest {
protected:
    // A read the test answers itself, after the frame has gone out.
    void ReadAnswered(std::uint32_t hz)
    {
        pty_.SendAfter(200ms, FrequencyReply(hz));
        Click(form_->Button1);
        pty_.TakeSent();
    }

    // Lets the window idle until the flood is over and its input queue has stayed empty.
    bool IdleUntilDrained(const TFlooder& flooder)
    {
        const auto end = std::chrono::steady_clock::now() + 60s;
        int emptyChecks = 0;
        while (emptyChecks < 5) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            QTest::qWait(10);
            emptyChecks = flooder.Done() && pty_.WaitingForTool() == 0 ? emptyChecks + 1 : 0;
        }
        return true;
    }

    TPtyPair pty_;
};

TEST_F(FloodWhileIdle, IsDrainedWithoutGrowingMemoryAndInputHandledMeanwhileStillRuns)
{
    CreateForm(pty_.SlavePath(), {pty_.SlavePath()});
    PickWithKeyboard(form_->ComboBox1, 0);
    ReadAnswered(433000000);  // opens the port
    ASSERT_EQ(State().status, kReadOk);

    {
        TFlooder warmUp(pty_, kWarmUpBytes, nullptr);
        ASSERT_TRUE(IdleUntilDrained(warmUp));
    }
    const std::size_t residentBefore = ResidentKiB();
    const std::size_t descriptors = OpenDescriptorCount();
    const std::size_t threads = ThreadCount();

    // Half-way through, the user picks another rate; its handler clears the status text.
    std::atomic<std::size_t> sentWhenHandled{0};
    std::size_t floodSize = 0;
    {
        TFlooder flooder(pty_, kFloodBytes, [&] {
            QMetaObject::invokeMethod(form_.get(), [&] {
                PickWithKeyboard(form_->ComboBox1, 1);
                sentWhenHandled = flooder.Sent();
            }, Qt::QueuedConnection);
        });
        ASSERT_TRUE(IdleUntilDrained(flooder)) << "the flood was not drained";
        ASSERT_TRUE(QTest::qWaitFor([&] { return sentWhenHandled != 0; }, 5000)) << "the pick never ran";
        floodSize = flooder.Sent();
    }
    const std::size_t residentAfter = ResidentKiB();

    std::cout << "flooded " << floodSize << " bytes (the pick ran after " << sentWhenHandled << "); resident "
              << residentBefore << " KiB before, " << residentAfter << " KiB after; descriptors " << descriptors
              << " -> " << OpenDescriptorCount() << "; threads " << threads << " -> " << ThreadCount() << '\n';
    EXPECT_GE(floodSize, kFloodBytes);
    EXPECT_EQ(State().status, QString()) << "the rate pick's handler ran";
    EXPECT_TRUE(State().readEnabled);
    if (kResidentMemoryIsMeaningful) {
        EXPECT_LT(residentAfter, residentBefore + kAllowedGrowthKiB);
    }
    EXPECT_EQ(OpenDescriptorCount(), descriptors);
    EXPECT_EQ(SettledThreadCount(threads), threads);
    EXPECT_TRUE(form_->ComPort1.EventThreadRunning());
    EXPECT_TRUE(boxes_.Boxes().empty());

    // Nothing of the garbage is left for the next read.
    PickWithKeyboard(form_->ComboBox1, 0);
    ReadAnswered(414000000);
    EXPECT_EQ(State().status, kReadOk);
    EXPECT_EQ(State().channelIndex, 0);
}

// The user's input waits for no flood to end: a pick posted while the line floods at the
// highest rate a pseudo-terminal takes runs while the flood is still going. The flood would go
// on for far longer than the pick could take; it ends once the pick has run.
TEST_F(FloodWhileIdle, PickPostedDuringTheFloodRunsWhileTheFloodGoesOn)
{
    constexpr std::size_t kLongFloodBytes = 256 * 1024 * 1024;
    CreateForm(pty_.SlavePath(), {pty_.SlavePath()});
    PickWithKeyboard(form_->ComboBox1, 0);
    ReadAnswered(433000000);  // opens the port
    ASSERT_EQ(State().status, kReadOk);

    std::atomic<bool> picked{false};
    std::size_t sentWhenPosted = 0;
    std::size_t sentWhenPicked = 0;
    bool floodWentOnAfterThePick = false;
    {
        TFlooder flooder(pty_, kLongFloodBytes, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return flooder.Sent() >= kWarmUpBytes; }, 10000));
        sentWhenPosted = flooder.Sent();
        QMetaObject::invokeMethod(form_.get(), [&] {
            PickWithKeyboard(form_->ComboBox1, 1);
            sentWhenPicked = flooder.Sent();
            picked = true;
        }, Qt::QueuedConnection);
        ASSERT_TRUE(QTest::qWaitFor([&] { return picked || flooder.Done(); }, 60000));
        floodWentOnAfterThePick = picked && !flooder.Done();
        flooder.Stop();
        ASSERT_TRUE(IdleUntilDrained(flooder));
    }

    std::cout << "the pick posted after " << sentWhenPosted << " bytes of flood ran after " << sentWhenPicked
              << '\n';
    EXPECT_TRUE(picked);
    EXPECT_TRUE(floodWentOnAfterThePick) << "the pick waited for the end of the flood";
    EXPECT_EQ(State().status, QString()) << "the rate pick's handler ran";
    EXPECT_TRUE(form_->ComPort1.EventThreadRunning());
    EXPECT_TRUE(boxes_.Boxes().empty());
}

}  // namespace
