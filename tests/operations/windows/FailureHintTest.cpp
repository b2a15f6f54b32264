// The hint under a failure's message on Windows: by the code of a failed open, by a code that is
// certain only from the call that failed (a driver refusing the line settings, a stalled
// transfer), and otherwise by whether the port found the device gone.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "operations/FailureHint.h"
#include "serial/TComPort.h"
#include "tests/support/ManualSyncTarget.h"
#include "tests/windows/FakeCommApi.h"

namespace {

const std::string kBusy = "Port jest zajęty przez inny program (np. program terminalowy, drugą "
                          "kopię tego programu albo usługę modemu lub synchronizacji telefonu): "
                          "zamknij go i spróbuj ponownie.";
const std::string kNoSuchPort = "Nie ma takiego portu: wybierz z listy port swojego adaptera; jego "
                                "numer podaje Menedżer urządzeń w gałęzi „Porty (COM i LPT)”.";
const std::string kDeviceGone = "Urządzenie przestało odpowiadać: sprawdź kabel i adapter, a "
                                "potem ponów odczyt.";
const std::string kDriverRefusedSettings = "Sterownik adaptera odrzucił ustawienia linii (zdarza się to "
                                           "klonom CH340 i niektórym wersjom sterowników): zainstaluj "
                                           "inną wersję sterownika albo użyj innego adaptera.";
const std::string kAdapterStalled = "Adapter albo jego sterownik przestał odpowiadać w trakcie "
                                    "przesyłania: odłącz adapter, podłącz go ponownie i ponów operację.";

struct HintCase {
    const char* name;
    TComErrorNumber number;
    int systemCode;
    bool deviceGone;          // the port's probe found the device gone
    const std::string* hint;  // nullptr: none
};

class FailureHintTest : public testing::TestWithParam<HintCase> {};

TEST_P(FailureHintTest, FollowsTheOpenCodeOrTheDeviceGone)
{
    const HintCase& c = GetParam();
    const EComPort failure(c.number, c.systemCode);
    EXPECT_EQ(FailureHint(c.deviceGone ? failure.AsDeviceGone() : failure), c.hint ? *c.hint : std::string());
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FailureHintTest,
    testing::Values(
        HintCase{"OpenAccessDenied", CE_OpenFailed, ERROR_ACCESS_DENIED, false, &kBusy},
        HintCase{"OpenFileNotFound", CE_OpenFailed, ERROR_FILE_NOT_FOUND, false, &kNoSuchPort},
        HintCase{"OpenPathNotFound", CE_OpenFailed, ERROR_PATH_NOT_FOUND, false, &kNoSuchPort},
        HintCase{"ReadDeviceGone", CE_ReadFailed, ERROR_DEVICE_NOT_CONNECTED, true, &kDeviceGone},
        HintCase{"WriteDeviceGone", CE_WriteFailed, ERROR_GEN_FAILURE, true, &kDeviceGone},
        HintCase{"LineStatusDeviceGone", CE_ClearComFailed, ERROR_BAD_COMMAND, true, &kDeviceGone},
        HintCase{"ReadOnALiveDevice", CE_ReadFailed, ERROR_DEVICE_NOT_CONNECTED, false, nullptr},
        HintCase{"ReadAccessDenied", CE_ReadFailed, ERROR_ACCESS_DENIED, false, nullptr},
        HintCase{"SpeedFileNotFound", CE_SetStateFailed, ERROR_FILE_NOT_FOUND, false, nullptr},
        HintCase{"OpenInvalidParameter", CE_OpenFailed, ERROR_INVALID_PARAMETER, false, nullptr},
        HintCase{"OpenGeneralFailure", CE_OpenFailed, ERROR_GEN_FAILURE, false, nullptr},
        HintCase{"PortNotOpen", CE_PortNotOpen, -1, false, nullptr}),
    [](const testing::TestParamInfo<HintCase>& info) { return std::string(info.param.name); });

// The same hints as the port raises them over the fake of the comm functions: the call that
// fails decides, so a code from the wrong call gets none.
enum class TStep { Open, SpeedChange, Write, Read };

struct FakeHintCase {
    const char* name;
    TStep step;            // what the port is asked to do
    const char* function;  // the comm function that fails, as TCommApi names it
    DWORD code;
    bool probeFails;          // the status query after it fails too: the device is gone
    const std::string* hint;  // nullptr: none
};

class FailureHintThroughThePort : public testing::TestWithParam<FakeHintCase> {
protected:
    // Runs the step with the function failing; the failure the port raised.
    EComPort Raised(const FakeHintCase& c)
    {
        port.SetSyncTarget(&target);
        if (c.step != TStep::Open)
            port.Open();
        if (c.probeFails)
            api.Fail("ClearCommError", c.code);
        api.FailOnce(c.function, c.code);
        std::uint8_t buffer[8] = {};
        try {
            switch (c.step) {
            case TStep::Open: port.Open(); break;
            case TStep::SpeedChange: port.SetBaudRate(br2400); break;
            case TStep::Write: port.Write(buffer, 3); break;
            case TStep::Read: port.Read(buffer, 8); break;
            }
        } catch (const EComPort& failure) {
            return failure;
        }
        ADD_FAILURE() << "nothing raised";
        return EComPort(CE_PortNotOpen, -1);
    }

    TFakeCommApi api;
    TCommApiOverride useFake{api};
    TManualSyncTarget target;  // outlives the port
    TComPort port;
};

TEST_P(FailureHintThroughThePort, FollowsTheFailingCallAndItsCode)
{
    const FakeHintCase& c = GetParam();
    const EComPort failure = Raised(c);
    EXPECT_EQ(failure.SystemCode(), static_cast<int>(c.code));
    EXPECT_EQ(FailureHint(failure), c.hint ? *c.hint : std::string()) << failure.what();
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FailureHintThroughThePort,
    testing::Values(
        FakeHintCase{"OpenLineSettingsRefused", TStep::Open, "SetCommState", ERROR_GEN_FAILURE, false,
                     &kDriverRefusedSettings},
        FakeHintCase{"SpeedChangeRefused", TStep::SpeedChange, "SetCommState", ERROR_GEN_FAILURE, false,
                     &kDriverRefusedSettings},
        FakeHintCase{"SpeedChangeOnAGoneDevice", TStep::SpeedChange, "SetCommState", ERROR_GEN_FAILURE, true,
                     &kDeviceGone},
        FakeHintCase{"OpenLineSettingsInvalid", TStep::Open, "SetCommState", ERROR_INVALID_PARAMETER, false,
                     nullptr},
        FakeHintCase{"OpenTimeoutsRefused", TStep::Open, "SetCommTimeouts", ERROR_GEN_FAILURE, false, nullptr},
        FakeHintCase{"OpenQueuesRefused", TStep::Open, "SetupComm", ERROR_GEN_FAILURE, false, nullptr},
        FakeHintCase{"WriteStalled", TStep::Write, "WriteFile", ERROR_SEM_TIMEOUT, false, &kAdapterStalled},
        FakeHintCase{"ReadStalled", TStep::Read, "GetOverlappedResult", ERROR_SEM_TIMEOUT, false,
                     &kAdapterStalled},
        FakeHintCase{"ReadStalledOnAGoneDevice", TStep::Read, "GetOverlappedResult", ERROR_SEM_TIMEOUT, true,
                     &kDeviceGone},
        FakeHintCase{"ReadGeneralFailure", TStep::Read, "GetOverlappedResult", ERROR_GEN_FAILURE, false, nullptr},
        FakeHintCase{"SpeedChangeSemaphoreTimeout", TStep::SpeedChange, "SetCommState", ERROR_SEM_TIMEOUT, false,
                     nullptr},
        FakeHintCase{"OpenSemaphoreTimeout", TStep::Open, "OpenPort", ERROR_SEM_TIMEOUT, false, nullptr},
        FakeHintCase{"OpenBusy", TStep::Open, "OpenPort", ERROR_ACCESS_DENIED, false, &kBusy}),
    [](const testing::TestParamInfo<FakeHintCase>& info) { return std::string(info.param.name); });

}  // namespace
