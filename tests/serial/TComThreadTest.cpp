#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "tests/serial/ComErrorOf.h"
#include "tests/serial/PortOnPty.h"

namespace {

using namespace std::chrono_literals;

TEST_F(PortOnPty, HandOffWaitsUntilTheUserInterfaceThreadHasHandledIt)
{
    port.Open();
    QueueForTool({1, 2, 3});
    ASSERT_TRUE(ui.WaitForPost(2s));
    QueueForTool({4, 5, 6});
    std::this_thread::sleep_for(100ms);  // room for a second hand-off, were the first not synchronous
    EXPECT_EQ(ui.PendingCount(), 1u);

    EXPECT_EQ(ui.ProcessPending(), 1u);
    EXPECT_EQ(pty.WaitingForTool(), 0u);  // the idle drain took everything waiting
    EXPECT_TRUE(port.EventThreadRunning());
}

TEST_F(PortOnPty, EachBurstWhileIdleIsDrained)
{
    port.Open();
    for (int burst = 0; burst < 5; ++burst) {
        pty.Send({0xDE, 0xAD, 0xBE, 0xEF});
        EXPECT_TRUE(WaitUntil([&] {
            ui.ProcessPending();
            return pty.WaitingForTool() == 0;
        }));
    }
    EXPECT_TRUE(port.EventThreadRunning());
}

// Close must serve a hand-off that the window has not run, or it would wait for ever.
enum class UserInterface { None, Busy };

class CloseWithPendingHandOff : public PortOnPty, public testing::WithParamInterface<UserInterface> {};

TEST_P(CloseWithPendingHandOff, ServesItAndEnds)
{
    const std::size_t threads = ThreadCount();
    if (GetParam() == UserInterface::None)
        port.SetSyncTarget(nullptr);
    port.Open();
    QueueForTool({7, 7, 7});
    if (GetParam() == UserInterface::Busy)
        ASSERT_TRUE(ui.WaitForPost(2s));
    else
        std::this_thread::sleep_for(50ms);  // the thread is now waiting in its hand-off

    port.Close();

    EXPECT_FALSE(port.Connected());
    EXPECT_FALSE(port.EventThreadRunning());
    EXPECT_EQ(SettledThreadCount(threads), threads);
    // A call the window runs late finds nothing to do.
    EXPECT_NO_THROW(ui.ProcessPending());
    EXPECT_FALSE(port.Connected());
}

INSTANTIATE_TEST_SUITE_P(Targets, CloseWithPendingHandOff, testing::Values(UserInterface::None, UserInterface::Busy),
    [](const auto& info) { return std::string(info.param == UserInterface::None ? "NoSyncTarget" : "BusyWindow"); });

TEST_F(PortOnPty, FailingDrainStillReleasesTheThread)
{
    port.Open();
    QueueForTool({1, 2});
    ASSERT_TRUE(ui.WaitForPost(2s));
    pty.HangUp();  // the line vanishes before the window gets round to the hand-off

    const auto error = ComErrorOf([&] { ui.ProcessPending(); });

    ASSERT_TRUE(error);  // reaches the window, which shows it
    EXPECT_EQ(error->ErrorNumber(), CE_ClearComFailed);
    EXPECT_EQ(error->SystemCode(), EIO);
    EXPECT_TRUE(WaitUntil([&] { return !port.EventThreadRunning(); }));
    EXPECT_EQ(ui.PendingCount(), 0u);
}

}  // namespace
