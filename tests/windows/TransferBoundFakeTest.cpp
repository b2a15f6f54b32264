#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <optional>
#include <string>

#include "operations/ModuleState.h"
#include "operations/ReadOperation.h"
#include "operations/WriteOperation.h"
#include "serial/EComPort.h"
#include "serial/TComPort.h"
#include "tests/support/RecordingView.h"
#include "tests/windows/ComPortFakeFixture.h"

// A transfer that the driver lets run past the time-outs in force: the read and the write
// operations get their failure within about a second after those time-outs, and the port is
// closed, whatever the driver then does with the transfer.
namespace {

struct THangCase {
    const char* name;
    bool write;                  // the write operation's first frame hangs, else the read's reply
    bool cancelEnds;             // the cancel ends the transfer; else only the handle's close does
    DWORD cancelledWith;         // how the cancelled transfer ends (0: success, no bytes)
    bool probeFails;             // the device then answers no status query
    int multiplier;              // the time-outs in force: per byte, and
    int constant;                // in all, in milliseconds
    long long earliestFailure;   // the time-outs of the hanging transfer, plus its grace
};

class TComPortTransferBound : public TComPortFake, public testing::WithParamInterface<THangCase> {
protected:
    TComPortTransferBound()
    {
        const THangCase& c = GetParam();
        TComTimeouts timeouts;
        (c.write ? timeouts.WriteTotalMultiplier : timeouts.ReadTotalMultiplier) = c.multiplier;
        (c.write ? timeouts.WriteTotalConstant : timeouts.ReadTotalConstant) = c.constant;
        port.SetTimeouts(timeouts);
        view.rateIndex = 3;  // 9600 bit/s
        view.channelIndex = 38;
    }

    // Runs the case's operation; what it raised, if anything.
    std::optional<EComPort> RunOperation()
    {
        try {
            port.Open();  // the window writes only on a port its read has opened
            if (GetParam().write)
                WriteOperation(port, view, state);
            else
                ReadOperation(port, view, state);
        } catch (const EComPort& failure) {
            return failure;
        }
        return std::nullopt;
    }

    TComPort port;
    TRecordingView view;
    TModuleState state;
};

TEST_P(TComPortTransferBound, FailsWithTheCancelsCodeAndClosesThePort)
{
    const THangCase& c = GetParam();
    (c.write ? api.writesHang : api.readsHang) = true;
    api.cancelEndsTransfer = c.cancelEnds;
    api.cancelledTransferError = c.cancelledWith;
    // What a late completion at the close writes: it must land in no buffer of the caller's.
    api.lateInput.assign(16, 0x77);
    if (c.probeFails)
        api.Fail("ClearCommError", ERROR_GEN_FAILURE);

    const auto start = TClock::now();
    const std::optional<EComPort> raised = RunOperation();
    const long long elapsed = MillisecondsSince(start);

    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->ErrorNumber(), c.write ? CE_WriteFailed : CE_ReadFailed);
    EXPECT_EQ(raised->SystemCode(), static_cast<int>(ERROR_OPERATION_ABORTED));
    EXPECT_EQ(raised->DeviceGone(), c.probeFails);
    EXPECT_GE(elapsed, c.earliestFailure);
    EXPECT_LT(elapsed, 2000);

    EXPECT_FALSE(port.Connected());
    EXPECT_FALSE(port.EventThreadRunning());
    EXPECT_EQ(Count("CancelIoEx"), 1);
    EXPECT_TRUE(Called("CloseHandle"));
    EXPECT_TRUE(std::none_of(state.IOBuffer.begin(), state.IOBuffer.end(), [](std::uint8_t b) { return b == 0x77; }));
    EXPECT_TRUE(std::none_of(state.AckBuffer.begin(), state.AckBuffer.end(), [](std::uint8_t b) { return b == 0x77; }));

    // The next read opens the port afresh and works.
    api.Heal();
    api.readsHang = api.writesHang = false;
    api.Input({1, 2, 3, 4});
    std::uint8_t buffer[4] = {};
    port.Open();
    EXPECT_EQ(port.Read(buffer, 4), 4);
    EXPECT_EQ(buffer[3], 4);
}

constexpr DWORD kWineReadTimeout = ERROR_TIMEOUT;  // 1460: an ordinary read time-out under Wine

INSTANTIATE_TEST_SUITE_P(DriverIgnoringItsTimeouts, TComPortTransferBound, testing::Values(
    THangCase{"ReadCancelled", false, true, ERROR_OPERATION_ABORTED, false, 0, 200, 650},
    THangCase{"ReadCancelledEndingAsAWineTimeOut", false, true, kWineReadTimeout, false, 0, 200, 650},
    THangCase{"ReadCancelledEndingWithSuccess", false, true, 0, false, 0, 200, 650},
    THangCase{"ReadKeptPastTheCancel", false, false, 0, false, 0, 200, 650},
    THangCase{"ReadCancelledOnAGoneDevice", false, true, ERROR_OPERATION_ABORTED, true, 0, 200, 650},
    THangCase{"ReadKeptOnAGoneDevice", false, false, 0, true, 0, 200, 650},
    THangCase{"ReadPerByteTimeOut", false, true, ERROR_OPERATION_ABORTED, false, 40, 100, 1200},
    THangCase{"WriteCancelled", true, true, ERROR_OPERATION_ABORTED, false, 0, 200, 650},
    THangCase{"WriteCancelledEndingWithSuccess", true, true, 0, false, 0, 200, 650},
    THangCase{"WriteKeptPastTheCancel", true, false, 0, false, 0, 200, 650},
    THangCase{"WriteKeptOnAGoneDevice", true, false, 0, true, 0, 200, 650},
    THangCase{"WritePerByteTimeOut", true, true, ERROR_OPERATION_ABORTED, false, 100, 100, 1250}),
    [](const testing::TestParamInfo<THangCase>& info) { return std::string(info.param.name); });

// A driver that kept a transfer past its cancel may not return from the close's clean-up either:
// the operation still ends, with the cancel's code and the port closed. (Timed only by a
// watchdog: the cancel's bounds come first and take most of two seconds.)
TEST_F(TComPortFake, AHangingCloseAfterAKeptTransferDoesNotHoldTheOperation)
{
    api.readsHang = true;
    api.cancelEndsTransfer = false;
    api.closeHangs = true;
    TComPort port;
    TRecordingView view;
    TModuleState state;
    view.rateIndex = 3;
    view.channelIndex = 38;
    auto operation = std::async(std::launch::async, [&]() -> std::optional<EComPort> {
        try {
            port.Open();
            ReadOperation(port, view, state);
        } catch (const EComPort& failure) {
            return failure;
        }
        return std::nullopt;
    });
    const bool ended = operation.wait_for(std::chrono::seconds(8)) == std::future_status::ready;
    if (!ended)
        api.EndHangingCloses();  // so that the operation, and the test, can end
    ASSERT_TRUE(ended) << "the operation waited for the close";
    const std::optional<EComPort> raised = operation.get();
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->SystemCode(), static_cast<int>(ERROR_OPERATION_ABORTED));
    EXPECT_FALSE(port.Connected());
    EXPECT_TRUE(Called("CloseHandle"));
}

// A transfer that ends within its time-outs is never cancelled, and the port stays open.
TEST_F(TComPortFakeOpen, TransfersEndingInTimeAreNotCancelled)
{
    for (const bool asWine : {false, true}) {
        api.timeoutAsWine = asWine;
        std::uint8_t buffer[16] = {};
        EXPECT_EQ(port.Write(buffer, 3), 3);
        api.Input({1, 2});
        EXPECT_EQ(port.Read(buffer, 16), asWine ? 0 : 2);
    }
    EXPECT_FALSE(Called("CancelIoEx"));
    EXPECT_TRUE(port.Connected());
}

}  // namespace
