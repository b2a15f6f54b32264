#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <tuple>

#include "serial/EComPort.h"
#include "serial/TComPort.h"
#include "tests/windows/ComPortFakeFixture.h"

// When a call on the open port fails, the port lets go of the device when a status query of
// the same handle fails too, or when the code means nothing but a removed device (55, 433,
// 1167, 1617), which a driver answering the query from memory would otherwise hide. Other
// codes cannot tell: working drivers answer 1 or 31 to a request they do not support, and
// unplugs also show as 5 or 995.
namespace {

// ERROR_NO_SUCH_DEVICE and ERROR_DEVICE_REMOVED, which MinGW's headers lack.
constexpr DWORD kNoSuchDevice = 433;
constexpr DWORD kDeviceRemoved = 1617;

bool SaysRemoved(DWORD code)
{
    return code == ERROR_DEV_NOT_EXIST || code == kNoSuchDevice || code == ERROR_DEVICE_NOT_CONNECTED ||
           code == kDeviceRemoved;
}

enum class TCaller { Write, Read, Drain, ModemLineEvent, Wait, Close, SpeedChange, TimeoutChange };

const char* Name(TCaller caller)
{
    switch (caller) {
    case TCaller::Write: return "Write";
    case TCaller::Read: return "Read";
    case TCaller::Drain: return "Drain";
    case TCaller::ModemLineEvent: return "ModemLineEvent";
    case TCaller::Wait: return "Wait";
    case TCaller::Close: return "Close";
    case TCaller::SpeedChange: return "SpeedChange";
    case TCaller::TimeoutChange: return "TimeoutChange";
    }
    return "?";
}

using TGoneCase = std::tuple<TCaller, DWORD, bool>;  // who meets the failure, its code, probe fails

class TComPortGoneDevice : public TComPortFakeOpen, public testing::WithParamInterface<TGoneCase> {
protected:
    // Makes the caller meet a failure with `code`; returns what it raised, if anything.
    std::optional<EComPort> MeetFailure(TCaller caller, DWORD code)
    {
        std::uint8_t buffer[16] = {};
        try {
            switch (caller) {
            case TCaller::Write:
                api.FailOnce("WriteFile", code);  // refused as it starts
                port.Write(buffer, 3);
                break;
            case TCaller::Read:
                api.FailOnce("GetOverlappedResult", code);  // failed as it completes
                port.Read(buffer, 16);
                break;
            case TCaller::Drain:
                EXPECT_TRUE(api.WaitPending());
                api.Input({1, 2, 3});
                api.FailOnce("ReadFile", code);
                api.Arrive(EV_RXCHAR);
                EXPECT_TRUE(ServeHandOffs());
                return handOffFailure;
            case TCaller::ModemLineEvent:
                EXPECT_TRUE(api.WaitPending());
                api.FailOnce("GetCommModemStatus", code);
                api.Arrive(EV_CTS);
                EXPECT_TRUE(ServeHandOffs());
                return handOffFailure;
            case TCaller::Wait:
                EXPECT_TRUE(api.EndWait(code));
                // A lost device is handed over and let go of; a live one is waited on again.
                if (std::get<2>(GetParam()) || SaysRemoved(code)) {
                    EXPECT_TRUE(ServeHandOffs());
                } else {
                    EXPECT_TRUE(api.WaitPending());
                }
                EXPECT_FALSE(handOffFailure);
                return std::nullopt;
            case TCaller::Close:
                api.FailOnce("PurgeComm", code);
                port.Close();
                break;
            case TCaller::SpeedChange:
                api.FailOnce("SetCommState", code);
                port.SetBaudRate(br2400);
                break;
            case TCaller::TimeoutChange: {
                api.FailOnce("SetCommTimeouts", code);
                TComTimeouts timeouts;
                timeouts.ReadTotalConstant = 250;
                port.SetTimeouts(timeouts);
                break;
            }
            }
        } catch (const EComPort& failure) {
            return failure;
        }
        return std::nullopt;
    }
};

TEST_P(TComPortGoneDevice, AFailedProbeOrARemovalCodeLetsGoOfTheDevice)
{
    const auto [caller, code, probeFails] = GetParam();
    if (probeFails)
        api.Fail("ClearCommError", code);
    const bool gone = probeFails || SaysRemoved(code);

    const std::optional<EComPort> raised = MeetFailure(caller, code);

    EXPECT_EQ(port.Connected(), !gone);
    EXPECT_EQ(port.EventThreadRunning(), !gone);
    if (gone) {
        EXPECT_TRUE(Called("CloseHandle"));
    }

    // What reaches the caller: a lost device met while idle (a wait, a drain, a modem-line
    // event) or by a close raises nothing; a live device's wait raises nothing either;
    // everything else raises its number with the code, marked gone exactly when the device is.
    TComErrorNumber expected = CE_OpenFailed;
    switch (caller) {
    case TCaller::Write: expected = CE_WriteFailed; break;
    case TCaller::Read: expected = CE_ReadFailed; break;
    // A device that answers no status query fails the drain at its first step.
    case TCaller::Drain: expected = probeFails ? CE_ClearComFailed : CE_ReadFailed; break;
    case TCaller::ModemLineEvent: expected = CE_ModemStatFailed; break;
    case TCaller::SpeedChange: expected = CE_SetStateFailed; break;
    case TCaller::TimeoutChange: expected = CE_SetTimeoutsFailed; break;
    case TCaller::Close: expected = CE_PurgeFailed; break;
    case TCaller::Wait: break;
    }
    const bool metWhileIdle = caller == TCaller::Drain || caller == TCaller::ModemLineEvent;
    const bool raises = caller != TCaller::Wait && !((caller == TCaller::Close || metWhileIdle) && gone);
    ASSERT_EQ(raised.has_value(), raises);
    if (raised) {
        EXPECT_EQ(raised->ErrorNumber(), expected);
        EXPECT_EQ(raised->SystemCode(), static_cast<int>(code));
        EXPECT_EQ(raised->DeviceGone(), gone);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryCaller, TComPortGoneDevice,
    testing::Combine(
        testing::Values(TCaller::Write, TCaller::Read, TCaller::Drain, TCaller::ModemLineEvent, TCaller::Wait,
                        TCaller::Close, TCaller::SpeedChange, TCaller::TimeoutChange),
        testing::Values<DWORD>(ERROR_INVALID_FUNCTION, ERROR_ACCESS_DENIED, ERROR_BAD_COMMAND, ERROR_GEN_FAILURE,
                               ERROR_DEV_NOT_EXIST, ERROR_INVALID_PARAMETER, kNoSuchDevice,
                               ERROR_OPERATION_ABORTED, ERROR_DEVICE_NOT_CONNECTED, kDeviceRemoved,
                               ERROR_BROKEN_PIPE),  // Wine, when the other end closes
        testing::Bool()),
    [](const testing::TestParamInfo<TGoneCase>& info) {
        return std::string(Name(std::get<0>(info.param))) + "_" + std::to_string(std::get<1>(info.param)) +
               (std::get<2>(info.param) ? "_ProbeFails" : "_ProbeAnswers");
    });

// Each modem-line event reads the modem status; a refusal raises 11 and keeps the port.
TEST_F(TComPortFakeOpen, ModemLineEventsRaiseElevenOnALiveDevice)
{
    for (const DWORD event : {EV_CTS, EV_DSR, EV_RLSD}) {
        SCOPED_TRACE(event);
        handOffFailure.reset();
        ASSERT_TRUE(api.WaitPending());
        api.FailOnce("GetCommModemStatus", ERROR_NOT_SUPPORTED);
        api.Arrive(event);
        ASSERT_TRUE(ServeHandOffs());
        ASSERT_TRUE(handOffFailure);
        EXPECT_STREQ(handOffFailure->what(), "GetCommModemStatus function failed (Error: 50)");
        EXPECT_FALSE(handOffFailure->DeviceGone());
        EXPECT_TRUE(port.Connected());
        EXPECT_TRUE(port.EventThreadRunning());
    }
}

// The next Open after a loss reaches the device afresh.
TEST_F(TComPortFakeOpen, OpenAfterALossOpensAgain)
{
    api.Fail("ClearCommError", ERROR_DEV_NOT_EXIST);
    std::uint8_t buffer[3] = {};
    api.FailOnce("WriteFile", ERROR_DEV_NOT_EXIST);
    EXPECT_THROW(port.Write(buffer, 3), EComPort);
    ASSERT_FALSE(port.Connected());
    api.Heal();
    port.Open();
    EXPECT_TRUE(port.Connected());
    EXPECT_EQ(Count("OpenPort(\\\\.\\COM1)"), 2);
    EXPECT_EQ(port.Write(buffer, 3), 3);
}

}  // namespace
