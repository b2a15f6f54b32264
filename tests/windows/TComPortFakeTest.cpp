#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "serial/EComPort.h"
#include "serial/TComPort.h"
#include "serial/TComTransferObserver.h"
#include "tests/windows/ComPortFakeFixture.h"

// The Windows port object over a fake of the comm functions: the error table, and the
// documented Windows behaviours that Wine does not show.
namespace {

struct TFailureCase {
    const char* function;  // the comm function that fails
    DWORD code;            // with this system error
    TComErrorNumber number;
    const char* message;
    bool staysOpen;
};

void PrintTo(const TFailureCase& c, std::ostream* os)
{
    *os << c.function << " failing with " << c.code;
}

class TComPortOpenFailure : public TComPortFake, public testing::WithParamInterface<TFailureCase> {};

TEST_P(TComPortOpenFailure, RaisesItsNumberWithTheSystemCode)
{
    const TFailureCase& c = GetParam();
    api.Fail(c.function, c.code);
    TComPort port;
    try {
        port.Open();
        FAIL() << "Open did not raise";
    } catch (const EComPort& failure) {
        EXPECT_EQ(failure.ErrorNumber(), c.number);
        EXPECT_EQ(failure.SystemCode(), static_cast<int>(c.code));
        EXPECT_STREQ(failure.what(), c.message);
    }
    EXPECT_EQ(port.Connected(), c.staysOpen);
    EXPECT_EQ(port.EventThreadRunning(), c.staysOpen);
    // A handle that was opened is closed again, whatever failed after it.
    if (std::string(c.function) != "OpenPort" && !c.staysOpen) {
        EXPECT_TRUE(Called("CloseHandle"));
    }
}

INSTANTIATE_TEST_SUITE_P(ErrorTable, TComPortOpenFailure, testing::Values(
    // Windows refuses a second open of a busy port with 5; Wine lets it through.
    TFailureCase{"OpenPort", ERROR_ACCESS_DENIED, CE_OpenFailed, "Unable to open com port (Error: 5)", false},
    TFailureCase{"OpenPort", ERROR_FILE_NOT_FOUND, CE_OpenFailed, "Unable to open com port (Error: 2)", false},
    // Wine opens a stub for a vanished device; the state check refuses it.
    TFailureCase{"GetCommState", ERROR_INVALID_FUNCTION, CE_OpenFailed, "Unable to open com port (Error: 1)", false},
    TFailureCase{"SetupComm", ERROR_INVALID_PARAMETER, CE_SetupComFailed, "SetupComm function failed (Error: 87)", false},
    TFailureCase{"SetCommState", ERROR_INVALID_PARAMETER, CE_SetStateFailed, "SetCommState function failed (Error: 87)", false},
    TFailureCase{"SetCommTimeouts", ERROR_GEN_FAILURE, CE_SetTimeoutsFailed, "SetCommTimeouts failed (Error: 31)", false},
    TFailureCase{"SetCommMask", ERROR_INVALID_PARAMETER, CE_OpenFailed, "Unable to open com port (Error: 87)", false},
    // Only listeners would need the modem lines: the port stays open.
    TFailureCase{"GetCommModemStatus", ERROR_NOT_SUPPORTED, CE_ModemStatFailed,
                 "GetCommModemStatus function failed (Error: 50)", true}));

TEST_F(TComPortFake, OpenHandsOverTheStoredSettingsInOrder)
{
    TComPort port;
    port.SetBaudRate(br1200);
    port.Open();
    // Reading and writing, no sharing (so a port another program holds fails), existing
    // devices only, overlapped.
    const TFakeCommApi::TOpenArguments open = api.LastOpen();
    EXPECT_EQ(open.access, static_cast<DWORD>(GENERIC_READ | GENERIC_WRITE));
    EXPECT_EQ(open.shareMode, 0u);
    EXPECT_EQ(open.disposition, static_cast<DWORD>(OPEN_EXISTING));
    EXPECT_EQ(open.flags, static_cast<DWORD>(FILE_FLAG_OVERLAPPED));

    const auto calls = api.Calls();
    const std::vector<std::string> expected = {
        "OpenPort(\\\\.\\COM1)", "GetCommState", "SetupComm(1024,1024)", "SetCommState(1200)",
        "SetCommTimeouts", "SetCommMask(0x05FF)",
    };
    ASSERT_GE(calls.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + expected.size()), expected);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "GetCommModemStatus"), 3);

    const DCB dcb = api.LastDcb();
    EXPECT_EQ(dcb.DCBlength, sizeof(DCB));
    EXPECT_EQ(dcb.ByteSize, 8);
    EXPECT_EQ(dcb.Parity, NOPARITY);
    EXPECT_EQ(dcb.StopBits, ONESTOPBIT);
    EXPECT_TRUE(dcb.fBinary);
    EXPECT_FALSE(dcb.fParity);
    EXPECT_EQ(dcb.fDtrControl, static_cast<DWORD>(DTR_CONTROL_DISABLE));
    EXPECT_EQ(dcb.fRtsControl, static_cast<DWORD>(RTS_CONTROL_DISABLE));
    EXPECT_FALSE(dcb.fOutxCtsFlow || dcb.fOutxDsrFlow || dcb.fOutX || dcb.fInX || dcb.fDsrSensitivity);
    EXPECT_FALSE(dcb.fNull || dcb.fAbortOnError || dcb.fTXContinueOnXoff || dcb.fErrorChar);
    EXPECT_EQ(dcb.XonLim, 256);
    EXPECT_EQ(dcb.XoffLim, 256);
    EXPECT_EQ(dcb.XonChar, 0x11);
    EXPECT_EQ(dcb.XoffChar, 0x13);
    EXPECT_EQ(dcb.EvtChar, 0);

    const COMMTIMEOUTS timeouts = api.LastTimeouts();
    EXPECT_EQ(timeouts.ReadIntervalTimeout, MAXDWORD);
    EXPECT_EQ(timeouts.ReadTotalTimeoutMultiplier, 0u);
    EXPECT_EQ(timeouts.ReadTotalTimeoutConstant, 1000u);
    EXPECT_EQ(timeouts.WriteTotalTimeoutMultiplier, 0u);
    EXPECT_EQ(timeouts.WriteTotalTimeoutConstant, 1000u);
}

TEST_F(TComPortFake, SecondOpenAndSameSpeedMakeNoCall)
{
    TComPort port;
    port.SetBaudRate(br1200);
    port.Open();
    const auto before = api.Calls().size();
    port.Open();
    port.SetBaudRate(br1200);
    EXPECT_EQ(api.Calls().size(), before);
    port.SetBaudRate(br9600);  // a new speed goes to the line at once, DTR and RTS still off
    EXPECT_TRUE(Called("SetCommState(9600)"));
    EXPECT_EQ(api.LastDcb().fDtrControl, static_cast<DWORD>(DTR_CONTROL_DISABLE));
    EXPECT_FALSE(Called("PurgeComm(0xF)"));
}

// Each failing step of a transfer on a device that still answers: its number and code, and
// the port stays open. (Whether a device is gone: TComPortGoneDeviceTest.cpp.)
struct TTransferCase {
    const char* function;
    DWORD code;
    bool write;
    TComErrorNumber number;
};

void PrintTo(const TTransferCase& c, std::ostream* os)
{
    *os << (c.write ? "Write" : "Read") << " with " << c.function << " failing with " << c.code;
}

class TComPortTransferFailure : public TComPortFake, public testing::WithParamInterface<TTransferCase> {};

TEST_P(TComPortTransferFailure, RaisesItsNumberAndKeepsThePort)
{
    const TTransferCase& c = GetParam();
    TComPort port;
    port.Open();
    api.FailOnce(c.function, c.code);
    std::uint8_t buffer[16] = {};
    try {
        if (c.write)
            port.Write(buffer, 3);
        else
            port.Read(buffer, 16);
        FAIL() << "the transfer did not raise";
    } catch (const EComPort& failure) {
        EXPECT_EQ(failure.ErrorNumber(), c.number);
        EXPECT_EQ(failure.SystemCode(), static_cast<int>(c.code));
        EXPECT_FALSE(failure.DeviceGone());
    }
    EXPECT_TRUE(port.Connected());
    EXPECT_TRUE(port.EventThreadRunning());
}

INSTANTIATE_TEST_SUITE_P(ErrorTable, TComPortTransferFailure, testing::Values(
    TTransferCase{"WriteFile", ERROR_INVALID_PARAMETER, true, CE_WriteFailed},
    TTransferCase{"GetOverlappedResult", ERROR_IO_DEVICE, true, CE_WriteFailed},
    TTransferCase{"ReadFile", ERROR_INVALID_PARAMETER, false, CE_ReadFailed},
    TTransferCase{"GetOverlappedResult", ERROR_IO_DEVICE, false, CE_ReadFailed},
    TTransferCase{"ClearCommError", ERROR_INVALID_PARAMETER, false, CE_ClearComFailed}));

TEST_F(TComPortFake, TransfersOnAClosedPortRaisePortNotOpenAndCallNothing)
{
    TComPort port;
    std::uint8_t buffer[4] = {};
    for (const bool write : {true, false}) {
        try {
            write ? port.Write(buffer, 3) : port.Read(buffer, 4);
            FAIL() << "no failure";
        } catch (const EComPort& failure) {
            EXPECT_EQ(failure.ErrorNumber(), CE_PortNotOpen);
            EXPECT_EQ(failure.SystemCode(), -1);
            EXPECT_STREQ(failure.what(), "Port Not Open");
        }
    }
    EXPECT_TRUE(api.Calls().empty());
}

// Windows ends a read at its time-out with TRUE and the bytes so far; Wine with FALSE and
// 1460 and none. Both are a time-out, not a failure, and the buffer past the bytes is untouched.
TEST_F(TComPortFake, ReadTimeOutEitherWayReturnsWhatArrived)
{
    for (const bool asWine : {false, true}) {
        SCOPED_TRACE(asWine ? "Wine" : "Windows");
        api.timeoutAsWine = asWine;
        TComPort port;
        port.Open();
        std::uint8_t buffer[16];
        std::fill(std::begin(buffer), std::end(buffer), 0xAA);
        EXPECT_EQ(port.Read(buffer, 16), 0);
        EXPECT_TRUE(std::all_of(std::begin(buffer), std::end(buffer), [](std::uint8_t b) { return b == 0xAA; }));
        EXPECT_TRUE(port.Connected());
    }
}

// Windows reports an overlapped transfer or wait that is done at once either as pending (its
// event already set) or with TRUE and its result: the port behaves the same either way.
class TComPortCompletion : public TComPortFakeOpen, public testing::WithParamInterface<bool> {
protected:
    TComPortCompletion() { api.completeAtOnce = GetParam(); }
};

TEST_P(TComPortCompletion, WriteAndReadReturnTheirCounts)
{
    api.Input({1, 2, 3, 4, 5});
    std::uint8_t buffer[4] = {};
    EXPECT_EQ(port.Write(buffer, 3), 3);
    EXPECT_EQ(port.Read(buffer, 4), 4);
    EXPECT_EQ(buffer[0], 1);
    EXPECT_EQ(buffer[3], 4);
    EXPECT_EQ(port.Read(buffer, 4), 1);  // the time-out with what arrived
    EXPECT_EQ(buffer[0], 5);
    EXPECT_EQ(buffer[1], 2);
}

TEST_P(TComPortCompletion, IdleDrainReadsAndDiscardsEachArrival)
{
    ASSERT_TRUE(api.WaitPending());
    for (int arrival = 0; arrival < 2; ++arrival) {
        api.Input({9, 9, 9});
        api.Arrive(EV_RXCHAR);
        ASSERT_TRUE(ServeHandOffs());
        EXPECT_EQ(api.InputLeft(), 0u);
    }
    EXPECT_EQ(Count("ReadFile(3)"), 2);
    EXPECT_FALSE(handOffFailure);
    EXPECT_TRUE(port.EventThreadRunning());
}

// An event that came while no wait was pending ends the next wait at once.
TEST_P(TComPortCompletion, EventKeptBetweenWaitsIsHandedOver)
{
    ASSERT_TRUE(api.WaitPending());
    api.Input({7, 7});
    api.Arrive(EV_RXCHAR);  // ends the pending wait: the thread now waits for its hand-off
    api.Arrive(EV_RXCHAR);  // kept for the next wait
    ASSERT_TRUE(ServeHandOffs());
    api.Input({8});
    ASSERT_TRUE(ServeHandOffs());  // the kept event, reported as the next wait starts
    EXPECT_EQ(api.InputLeft(), 0u);
    EXPECT_TRUE(Called("ReadFile(2)"));
    EXPECT_TRUE(Called("ReadFile(1)"));
    EXPECT_TRUE(port.EventThreadRunning());
}

INSTANTIATE_TEST_SUITE_P(EitherWay, TComPortCompletion, testing::Values(false, true),
    [](const testing::TestParamInfo<bool>& info) { return std::string(info.param ? "AtOnce" : "Pending"); });

TComTimeouts ShortRead()
{
    TComTimeouts timeouts;
    timeouts.ReadTotalMultiplier = 3;
    timeouts.ReadTotalConstant = 250;
    return timeouts;
}

// New time-outs reach an open port at once (a scan shortens each try on the same open port),
// and a closed one at its next Open.
TEST_F(TComPortFake, NewTimeoutsReachTheDeviceAtOnceOrAtTheNextOpen)
{
    TComPort port;
    port.SetTimeouts(ShortRead());
    EXPECT_TRUE(api.Calls().empty());
    port.Open();
    EXPECT_EQ(api.LastTimeouts().ReadTotalTimeoutConstant, 250u);

    TComTimeouts longer = ShortRead();
    longer.ReadTotalConstant = 1500;
    port.SetTimeouts(longer);
    EXPECT_EQ(Count("SetCommTimeouts"), 2);
    const COMMTIMEOUTS applied = api.LastTimeouts();
    EXPECT_EQ(applied.ReadIntervalTimeout, MAXDWORD);
    EXPECT_EQ(applied.ReadTotalTimeoutMultiplier, 3u);
    EXPECT_EQ(applied.ReadTotalTimeoutConstant, 1500u);
    EXPECT_EQ(applied.WriteTotalTimeoutConstant, 1000u);

    // A refusal raises 8 with its code; the port stays open and keeps the values for the next
    // Open.
    api.FailOnce("SetCommTimeouts", ERROR_INVALID_PARAMETER);
    try {
        port.SetTimeouts(ShortRead());
        FAIL() << "the refusal did not raise";
    } catch (const EComPort& failure) {
        EXPECT_STREQ(failure.what(), "SetCommTimeouts failed (Error: 87)");
    }
    EXPECT_TRUE(port.Connected());
    EXPECT_EQ(port.Settings().Timeouts.ReadTotalConstant, 250);
    port.Close();
    port.Open();
    EXPECT_EQ(api.LastTimeouts().ReadTotalTimeoutConstant, 250u);
}

// What a trace sees, as text in order.
class TRecordingObserver final : public TComTransferObserver {
public:
    void Sent(const std::uint8_t* bytes, int count) override { Add("sent", bytes, count); }
    void Received(const std::uint8_t* bytes, int count) override { Add("received", bytes, count); }
    void ReadTimedOut(int asked, int received) override
    {
        events.push_back("timed out " + std::to_string(received) + "/" + std::to_string(asked));
    }
    void LineSpeedSet(std::uint32_t bitsPerSecond) override
    {
        events.push_back("speed " + std::to_string(bitsPerSecond));
    }

    std::vector<std::string> events;

private:
    void Add(const char* what, const std::uint8_t* bytes, int count)
    {
        std::string text = what;
        for (int i = 0; i < count; ++i)
            text += " " + std::to_string(bytes[i]);
        events.push_back(text);
    }
};

// Every speed handed over, every byte sent, each chunk received and each read that ended at its
// time-out, whichever way the time-out shows.
TEST_F(TComPortFake, ObserverSeesEveryTransferAndSpeed)
{
    for (const bool asWine : {false, true}) {
        SCOPED_TRACE(asWine ? "Wine" : "Windows");
        api.timeoutAsWine = asWine;
        TRecordingObserver observer;
        TComPort port;
        port.SetTransferObserver(&observer);
        port.SetBaudRate(br1200);
        port.Open();
        const std::uint8_t frame[3] = {0x52, 0x44, 0x0D};
        port.Write(frame, 3);
        api.Input({1, 2, 3, 4, 5});
        std::uint8_t buffer[4] = {};
        port.Read(buffer, 4);
        port.Read(buffer, 4);
        port.Read(buffer, 4);
        port.SetBaudRate(br9600);
        port.Write(frame, 0);  // nothing sent, nothing seen

        std::vector<std::string> expected = {"speed 1200", "sent 82 68 13", "received 1 2 3 4"};
        if (asWine) {
            // Wine ends a read at its time-out with none of what arrived.
            expected.insert(expected.end(), {"timed out 0/4", "timed out 0/4"});
        } else {
            expected.insert(expected.end(), {"received 5", "timed out 1/4", "timed out 0/4"});
        }
        expected.push_back("speed 9600");
        EXPECT_EQ(observer.events, expected);
    }
}

TEST_F(TComPortFake, CloseAbortsTransfersThenTheThreadClearsTheQueues)
{
    TComPort port;
    port.Open();
    ASSERT_TRUE(api.WaitPending());  // a thread stopped before its first wait makes none
    port.Close();
    auto calls = api.Calls();
    calls.erase(calls.begin(), std::find(calls.begin(), calls.end(), "PurgeComm(0x3)"));
    // The thread's last GetOverlappedResult collects the wait that the empty mask ended.
    const std::vector<std::string> expected = {
        "PurgeComm(0x3)", "SetCommMask(0x0000)", "GetOverlappedResult", "SetCommMask(0x0000)", "PurgeComm(0xC)",
        "CloseHandle",
    };
    EXPECT_EQ(calls, expected);
    EXPECT_FALSE(port.Connected());
}

TEST_F(TComPortFake, RefusedPurgeRaisesFiveAndLeavesThePortOpen)
{
    TComPort port;
    port.Open();
    api.FailOnce("PurgeComm", ERROR_INVALID_PARAMETER);
    try {
        port.Close();
        FAIL() << "Close did not raise";
    } catch (const EComPort& failure) {
        EXPECT_EQ(failure.ErrorNumber(), CE_PurgeFailed);
        EXPECT_STREQ(failure.what(), "PurgeComm function failed (Error: 87)");
    }
    EXPECT_TRUE(port.Connected());
    EXPECT_TRUE(port.EventThreadRunning());
}

}  // namespace
