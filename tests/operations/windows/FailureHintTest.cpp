// The hint under a failure's message on Windows: by the code of a failed open, and for any other
// call by whether the port found the device gone, never by that call's code alone.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "operations/FailureHint.h"

namespace {

const std::string kBusy = "Port jest zajęty przez inny program (np. program terminalowy, drugą "
                          "kopię tego programu albo usługę modemu lub synchronizacji telefonu): "
                          "zamknij go i spróbuj ponownie.";
const std::string kNoSuchPort = "Nie ma takiego portu: wybierz z listy port swojego adaptera; jego "
                                "numer podaje Menedżer urządzeń w gałęzi „Porty (COM i LPT)”.";
const std::string kDeviceGone = "Urządzenie przestało odpowiadać: sprawdź kabel i adapter, a "
                                "potem ponów odczyt.";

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

}  // namespace
