// Letting go of a device from inside the idle drain, when the event thread's next wait on the
// dead device fails at once: released from inside the hand-off, the thread must see the stop
// before it hands that failure over, or each thread waits for the other for ever. Under Wine
// a hang-up while idle met this about one time in five.

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

#include "serial/EComPort.h"
#include "tests/windows/ComPortFakeFixture.h"

namespace {

using namespace std::chrono_literals;

using HandOffFake = TComPortFakeOpen;

TEST_F(HandOffFake, DrainFindingTheDeviceGoneWhileTheNextWaitFailsAtOnceLetsGo)
{
    api.Arrive(EV_RXCHAR);
    ASSERT_TRUE(target.WaitForPost(1000ms));
    // The thread waits for its hand-off to be served; from now on the device is gone.
    api.Fail("ClearCommError", ERROR_NOT_READY);
    api.Fail("WaitCommEvent", ERROR_NOT_READY);

    // Served on a thread of its own, so that a deadlock fails the test instead of hanging it.
    std::packaged_task<void()> serve([this] {
        try {
            target.ProcessPending();
        } catch (const EComPort&) {
            // The drain's failure, which the window would show once.
        }
    });
    std::future<void> served = serve.get_future();
    std::thread idleWindow(std::move(serve));
    if (served.wait_for(1500ms) != std::future_status::ready) {
        ADD_FAILURE() << "letting go of the device waits for the event thread, which waits for it";
        // Both threads are stuck for good, and so would be the port's destruction: end here.
        std::fflush(stdout);
        std::_Exit(1);
    }
    idleWindow.join();
    api.Heal();
    EXPECT_FALSE(port.Connected());
    EXPECT_FALSE(port.EventThreadRunning());
}

// A drain that finds the device gone lets go of it without a message (nothing was asked of the
// port), and the event thread, released from that hand-off with its stop already signalled,
// starts no new wait on the dead handle: a driver might never end it.
TEST_F(HandOffFake, DrainFindingTheDeviceGoneLetsGoSilentlyAndStartsNoWait)
{
    api.Input({1, 2, 3});
    api.Arrive(EV_RXCHAR);
    ASSERT_TRUE(target.WaitForPost(1000ms));
    api.Fail("ReadFile", ERROR_GEN_FAILURE);
    api.Fail("ClearCommError", ERROR_GEN_FAILURE);
    const long waitsBefore = Count("WaitCommEvent");

    EXPECT_NO_THROW(target.ProcessPending());
    api.Heal();
    EXPECT_FALSE(port.Connected());
    EXPECT_FALSE(port.EventThreadRunning());
    EXPECT_EQ(Count("WaitCommEvent"), waitsBefore);
}

}  // namespace
