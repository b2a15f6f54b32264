// What a port keeps of a request it had to leave to the driver (an event wait neither the
// emptied mask nor the cancel ended, a transfer that outlasted its cancel): once the driver
// completes it at the handle's close, the port frees it, and holds no handle more than before.

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <string>
#include <thread>

#include "serial/EComPort.h"
#include "serial/TComPort.h"
#include "tests/windows/ComPortFakeFixture.h"
#include "tests/windows/ProcessHandles.h"

namespace {

using namespace std::chrono_literals;

enum class TLeftRequest { EventWait, Read, Write };

struct TLeftCase {
    const char* name;
    TLeftRequest left;
};

class TLeftToTheDriver : public TComPortFake, public testing::WithParamInterface<TLeftCase> {
protected:
    // One open and close, the request of the case left to the driver on the way.
    void OpenAndLeaveTheRequest(TComPort& port)
    {
        const TLeftRequest left = GetParam().left;
        api.maskEndsWait = api.cancelEndsWait = left != TLeftRequest::EventWait;
        api.cancelEndsTransfer = false;
        api.readsHang = left == TLeftRequest::Read;
        api.writesHang = left == TLeftRequest::Write;
        port.Open();
        ASSERT_TRUE(api.WaitPending());
        std::uint8_t bytes[4] = {1, 2, 3, 4};
        try {
            if (left == TLeftRequest::Read)
                port.Read(bytes, 4);
            else if (left == TLeftRequest::Write)
                port.Write(bytes, 4);
        } catch (const EComPort&) {
            // the cut transfer fails, and the port closes
        }
        port.Close();
        api.Heal();
        api.maskEndsWait = api.cancelEndsWait = true;
        api.readsHang = api.writesHang = false;
    }

    // The handle count once two in a row agree: a thread's end lets go of its handles shortly after.
    static std::size_t SettledHandleCount()
    {
        std::size_t last = OpenHandleCount();
        for (int attempt = 0; attempt < 20; ++attempt) {
            std::this_thread::sleep_for(50ms);
            const std::size_t now = OpenHandleCount();
            if (now == last)
                return now;
            last = now;
        }
        return last;
    }
};

TEST_P(TLeftToTheDriver, CloseThatEndsTheRequestKeepsNoHandle)
{
    api.closeEndsWait = true;
    TComPort port;
    port.SetTimeouts(TComTimeouts{-1, 0, 200, 0, 200});
    // A first round, so that the counts compare working states, not first-use allocations.
    OpenAndLeaveTheRequest(port);
    const std::size_t before = SettledHandleCount();
    ASSERT_GT(before, 0u) << "the system handle table could not be read";

    for (int round = 0; round < 3; ++round)
        OpenAndLeaveTheRequest(port);
    EXPECT_EQ(SettledHandleCount(), before);

    // And the port still works.
    api.Input({5, 6, 7, 8});
    std::uint8_t buffer[4] = {};
    port.Open();
    EXPECT_EQ(port.Read(buffer, 4), 4);
    EXPECT_EQ(buffer[3], 8);
}

INSTANTIATE_TEST_SUITE_P(WhicheverRequest, TLeftToTheDriver, testing::Values(
    TLeftCase{"EventWait", TLeftRequest::EventWait},
    TLeftCase{"Read", TLeftRequest::Read},
    TLeftCase{"Write", TLeftRequest::Write}),
    [](const testing::TestParamInfo<TLeftCase>& info) { return std::string(info.param.name); });

}  // namespace
