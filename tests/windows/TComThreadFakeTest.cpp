#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "operations/FailureHint.h"
#include "operations/ModuleState.h"
#include "operations/ReadOperation.h"
#include "operations/StatusTexts.h"
#include "operations/WriteOperation.h"
#include "serial/TComPort.h"
#include "tests/support/RecordingView.h"
#include "tests/windows/ComPortFakeFixture.h"

// The Windows event thread over the fake: a stop that no driver can hold up, and failed waits
// on a device that still answers.
namespace {

// What ends a pending wait when the port closes: the emptied mask (working drivers), only a
// cancel, or nothing at all (a half-removed adapter). Close returns in every case, with the
// thread ended and the handle closed.
struct TStopCase {
    const char* name;
    bool maskEndsWait;
    bool cancelEndsWait;
    bool cancels;  // whether the stop has to cancel the wait
};

class TComThreadStop : public TComPortFake, public testing::WithParamInterface<TStopCase> {};

TEST_P(TComThreadStop, CloseReturnsWithTheDeviceReleased)
{
    const TStopCase& c = GetParam();
    api.maskEndsWait = c.maskEndsWait;
    api.cancelEndsWait = c.cancelEndsWait;
    TComPort port;
    port.Open();
    ASSERT_TRUE(api.WaitPending());

    const auto start = TClock::now();
    port.Close();
    EXPECT_LT(MillisecondsSince(start), 2000);

    EXPECT_FALSE(port.Connected());
    EXPECT_FALSE(port.EventThreadRunning());
    EXPECT_TRUE(Called("CloseHandle"));
    EXPECT_EQ(Called("CancelIoEx"), c.cancels);
    if (c.cancels) {
        const auto calls = api.Calls();
        EXPECT_LT(std::find(calls.begin(), calls.end(), "SetCommMask(0x0000)"),
                  std::find(calls.begin(), calls.end(), "CancelIoEx"));
    }

    // The port opens again afterwards, and a wait left to the driver disturbs nothing.
    api.maskEndsWait = api.cancelEndsWait = true;
    port.Open();
    EXPECT_TRUE(api.WaitPending());
    EXPECT_TRUE(port.EventThreadRunning());
}

INSTANTIATE_TEST_SUITE_P(WhateverTheDriverDoes, TComThreadStop, testing::Values(
    TStopCase{"EmptiedMaskEndsTheWait", true, true, false},
    TStopCase{"OnlyACancelEndsTheWait", false, true, true},
    TStopCase{"NothingEndsTheWait", false, false, true}),
    [](const testing::TestParamInfo<TStopCase>& info) { return std::string(info.param.name); });

// A wait that neither the emptied mask nor the cancel ends holds the thread's end until the
// driver completes it (Windows does so to a thread that ends with a request pending). Close
// does not wait for that: it closes the handle, whose clean-up a driver completes the wait at,
// on a thread of its own since that clean-up may hang too, and lets the event thread go when
// even the close does not end it. From giving the wait up on, the thread calls nothing on the
// handle, whose value the next Open may get.
struct TLeftCase {
    const char* name;
    bool closeEndsWait;  // the driver's clean-up completes the wait
    bool closeHangs;     // the clean-up itself does not return
};

class TComThreadLeftToTheDriver : public TComPortFake, public testing::WithParamInterface<TLeftCase> {};

TEST_P(TComThreadLeftToTheDriver, CloseReturnsAndTheThreadTouchesNothingMore)
{
    api.maskEndsWait = api.cancelEndsWait = false;
    api.closeEndsWait = GetParam().closeEndsWait;
    api.closeHangs = GetParam().closeHangs;
    TComPort port;
    port.Open();
    ASSERT_TRUE(api.WaitPending());

    // Closed on a thread of the test's, watched, so that a close that waits for the hanging
    // clean-up fails the test instead of holding it. The watch ends well before the event
    // thread gives its record up (10 s), after which the fake holds its end, and with it
    // every other thread's end, until the fake goes.
    const auto start = TClock::now();
    auto closing = std::async(std::launch::async, [&port] { port.Close(); });
    const bool closed = closing.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    if (!closed)
        api.EndHangingCloses();
    closing.get();
    ASSERT_TRUE(closed) << "the close waited for the driver's clean-up";
    EXPECT_LT(MillisecondsSince(start), 2000);
    EXPECT_FALSE(port.Connected());
    EXPECT_FALSE(port.EventThreadRunning());

    auto calls = api.Calls();
    calls.erase(calls.begin(), std::find(calls.begin(), calls.end(), "CancelIoEx"));
    EXPECT_EQ(calls, (std::vector<std::string>{"CancelIoEx", "CloseHandle"}));

    api.maskEndsWait = api.cancelEndsWait = true;
    api.closeHangs = false;
    port.Open();
    EXPECT_TRUE(api.WaitPending());
    EXPECT_TRUE(port.EventThreadRunning());
}

INSTANTIATE_TEST_SUITE_P(WhatTheCloseDoes, TComThreadLeftToTheDriver, testing::Values(
    TLeftCase{"CloseEndsIt", true, false},
    TLeftCase{"NothingEndsIt", false, false},
    TLeftCase{"TheCloseHangs", false, true}),
    [](const testing::TestParamInfo<TLeftCase>& info) { return std::string(info.param.name); });

// After a close that left a wait to the driver, a refusal of the same port as busy names the
// driver, not another program; any other port, or a later refusal once the port opened again,
// gets the usual hint.
TEST_F(TComPortFake, BusyPortAfterAWaitLeftToTheDriverNamesTheDriver)
{
    const auto openFailure = [&](TComPort& port) -> std::optional<EComPort> {
        api.FailOnce("OpenPort", ERROR_ACCESS_DENIED);
        try {
            port.Open();
        } catch (const EComPort& failure) {
            return failure;
        }
        return std::nullopt;
    };
    const std::string busyHint = FailureHint(EComPort(CE_OpenFailed, ERROR_ACCESS_DENIED));

    api.maskEndsWait = api.cancelEndsWait = false;
    TComPort port;
    port.SetPort("COM7");
    port.Open();
    ASSERT_TRUE(api.WaitPending());
    port.Close();
    api.maskEndsWait = api.cancelEndsWait = true;

    auto failure = openFailure(port);
    ASSERT_TRUE(failure);
    EXPECT_STREQ(failure->what(), "Unable to open com port (Error: 5)");
    EXPECT_TRUE(failure->HeldByItsDriver());
    const std::string hint = FailureHint(*failure);
    EXPECT_NE(hint.find("Sterownik adaptera"), std::string::npos) << hint;
    EXPECT_NE(hint.find("odłącz adapter"), std::string::npos) << hint;
    EXPECT_NE(hint, busyHint);

    port.SetPort("COM8");
    failure = openFailure(port);
    ASSERT_TRUE(failure);
    EXPECT_FALSE(failure->HeldByItsDriver());
    EXPECT_EQ(FailureHint(*failure), busyHint);

    port.SetPort("COM7");
    port.Open();
    port.Close();
    failure = openFailure(port);
    ASSERT_TRUE(failure);
    EXPECT_FALSE(failure->HeldByItsDriver());
}

// A refused SetCommMask goes straight on to the cancel.
TEST_F(TComPortFake, RefusedEmptyMaskStillEndsTheWaitByCancel)
{
    api.maskEndsWait = false;
    TComPort port;
    port.Open();
    ASSERT_TRUE(api.WaitPending());
    api.Fail("SetCommMask", ERROR_GEN_FAILURE);
    const auto start = TClock::now();
    port.Close();
    EXPECT_LT(MillisecondsSince(start), 2000);
    EXPECT_TRUE(Called("CancelIoEx"));
    EXPECT_TRUE(Called("CloseHandle"));
    EXPECT_FALSE(port.EventThreadRunning());
}

// A wait that fails on a device that still answers is made again; the watch goes on.
TEST_F(TComPortFakeOpen, FailedWaitOnALiveDeviceIsMadeAgain)
{
    for (const DWORD error : {ERROR_OPERATION_ABORTED, ERROR_INVALID_FUNCTION}) {
        ASSERT_TRUE(api.EndWait(error));
        ASSERT_TRUE(api.WaitPending());
    }
    EXPECT_EQ(Count("WaitCommEvent"), 3);
    EXPECT_EQ(target.PendingCount(), 0u);
    api.Input({5, 5});
    api.Arrive(EV_RXCHAR);
    ASSERT_TRUE(ServeHandOffs());
    EXPECT_EQ(api.InputLeft(), 0u);
    EXPECT_TRUE(port.Connected());
    EXPECT_TRUE(port.EventThreadRunning());
}

// A wait refused as it starts counts the same as one that fails later.
TEST_F(TComPortFakeOpen, DriverFailingEveryWaitEndsTheWatchButKeepsThePort)
{
    // Refused from the second wait on: set before the first ends, or the thread could start
    // its second before the refusal is in place, and that one would stay pending.
    ASSERT_TRUE(api.WaitPending());
    api.Fail("WaitCommEvent", ERROR_INVALID_FUNCTION);
    ASSERT_TRUE(api.EndWait(ERROR_INVALID_FUNCTION));
    ASSERT_TRUE(WatchEnds());
    EXPECT_EQ(Count("WaitCommEvent"), 3);
    EXPECT_EQ(target.PendingCount(), 0u);  // no hang-up: only the probe lets go of a device
    EXPECT_TRUE(port.Connected());
}

// The watch ends at any moment, maybe during an operation: it leaves the queues alone, or the
// operation's frame or the module's answer would go with them.
TEST_F(TComPortFakeOpen, ThreeFailedWaitsWithinASecondEndTheWatchButKeepThePortAndItsQueues)
{
    ASSERT_TRUE(api.WaitPending());
    api.Input({1, 2, 3});
    for (int failure = 0; failure < 3; ++failure)
        ASSERT_TRUE(api.EndWait(ERROR_OPERATION_ABORTED));
    ASSERT_TRUE(WatchEnds());
    EXPECT_EQ(Count("WaitCommEvent"), 3);
    EXPECT_EQ(target.PendingCount(), 0u);
    EXPECT_TRUE(port.Connected());
    EXPECT_FALSE(Called("PurgeComm(0xC)"));
    std::uint8_t buffer[3] = {};
    EXPECT_EQ(port.Read(buffer, 3), 3);
}

TEST_F(TComPortFakeOpen, FailedWaitsFartherApartKeepTheWatch)
{
    for (int failure = 0; failure < 2; ++failure)
        ASSERT_TRUE(api.EndWait(ERROR_OPERATION_ABORTED));
    ::Sleep(1100);
    for (int failure = 0; failure < 2; ++failure)
        ASSERT_TRUE(api.EndWait(ERROR_OPERATION_ABORTED));
    EXPECT_TRUE(api.WaitPending());
    EXPECT_TRUE(port.EventThreadRunning());
}

// Whether DiscardStaleInput throws the input away: only when the open port is not watched.
TEST_F(TComPortFakeOpen, StaleInputIsDiscardedOnlyWhenTheWatchHasEnded)
{
    ASSERT_TRUE(api.WaitPending());
    api.Input({1, 2, 3});
    port.DiscardStaleInput();  // watched: the idle drain takes care of it
    EXPECT_EQ(api.InputLeft(), 3u);
    EXPECT_FALSE(Called("ReadFile(3)"));

    for (int failure = 0; failure < 3; ++failure)
        ASSERT_TRUE(api.EndWait(ERROR_OPERATION_ABORTED));
    ASSERT_TRUE(WatchEnds());
    api.Input({4, 5});
    port.DiscardStaleInput();
    EXPECT_EQ(api.InputLeft(), 0u);
    EXPECT_TRUE(Called("ReadFile(5)"));

    port.Close();
    const auto calls = api.Calls().size();
    port.DiscardStaleInput();  // closed: nothing, and no failure
    EXPECT_EQ(api.Calls().size(), calls);
}

// Once the watch has ended, bytes that arrive while the window is idle (a late answer) stay in
// the input queue; the next operation must not take them for the module's answer.
class TComPortUnwatched : public TComPortFakeOpen {
protected:
    TComPortUnwatched()
    {
        for (int failure = 0; failure < 3; ++failure)
            EXPECT_TRUE(api.EndWait(ERROR_OPERATION_ABORTED));
        EXPECT_TRUE(WatchEnds());
        view.rateIndex = 3;  // 9600 bit/s, the port's speed already
        view.channelIndex = 38;
    }

    TRecordingView view;
    TModuleState state;
};

TEST_F(TComPortUnwatched, ReadIgnoresALateReplyLeftInTheQueue)
{
    api.Input({0x19, 0xCF, 0x0E, 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});  // 433 MHz, in band
    ReadOperation(port, view, state);
    EXPECT_EQ(view.status, kStatusReadFailed);  // the module itself said nothing
    EXPECT_EQ(api.InputLeft(), 0u);
}

TEST_F(TComPortUnwatched, WriteIgnoresLateAcknowledgementsLeftInTheQueue)
{
    api.Input({'O', 'K', '\r', '\n', 'O', 'K', '\r', '\n'});
    WriteOperation(port, view, state);
    EXPECT_EQ(view.status, kStatusWriteFailed);
}

}  // namespace
