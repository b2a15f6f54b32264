// The hint under a failure's message on Linux: chosen by the errno alone, except that an
// I/O error is a device gone only when a transfer met it.

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "operations/FailureHint.h"

namespace {

const std::string kPermission = "Brak uprawnień do portu: dodaj swoje konto do grupy dialout "
                                "(sudo usermod -aG dialout $USER) i zaloguj się ponownie.";
const std::string kBusy = "Port jest zajęty przez inny program (np. program terminalowy, "
                          "ModemManager lub brltty): zamknij go i spróbuj ponownie.";
const std::string kNoSuchPort = "Nie ma takiego portu: wybierz z listy port swojego adaptera "
                                "(np. „ttyUSB0” lub „ttyACM0”).";
const std::string kDeviceGone = "Urządzenie przestało odpowiadać: sprawdź kabel i adapter, a "
                                "potem ponów odczyt.";

struct HintCase {
    const char* name;
    TComErrorNumber number;
    int systemCode;
    const std::string* hint;  // nullptr: none
};

class FailureHintTest : public testing::TestWithParam<HintCase> {};

TEST_P(FailureHintTest, FollowsTheSystemCode)
{
    const HintCase& c = GetParam();
    const EComPort failure(c.number, c.systemCode);
    EXPECT_EQ(FailureHint(failure), c.hint ? *c.hint : std::string());
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FailureHintTest,
    testing::Values(HintCase{"OpenNoPermission", CE_OpenFailed, EACCES, &kPermission},
                    HintCase{"OpenNotPermitted", CE_OpenFailed, EPERM, &kPermission},
                    HintCase{"OpenBusy", CE_OpenFailed, EBUSY, &kBusy},
                    HintCase{"OpenNoSuchFile", CE_OpenFailed, ENOENT, &kNoSuchPort},
                    HintCase{"OpenNoDevice", CE_OpenFailed, ENODEV, &kNoSuchPort},
                    HintCase{"OpenNoSuchAddress", CE_OpenFailed, ENXIO, &kNoSuchPort},
                    HintCase{"WriteIoError", CE_WriteFailed, EIO, &kDeviceGone},
                    HintCase{"ReadIoError", CE_ReadFailed, EIO, &kDeviceGone},
                    HintCase{"OpenIoError", CE_OpenFailed, EIO, nullptr},
                    HintCase{"SpeedIoError", CE_SetStateFailed, EIO, nullptr},
                    HintCase{"NotATty", CE_OpenFailed, ENOTTY, nullptr},
                    HintCase{"SpeedRefused", CE_SetStateFailed, EINVAL, nullptr},
                    HintCase{"PortNotOpen", CE_PortNotOpen, -1, nullptr}),
    [](const testing::TestParamInfo<HintCase>& info) { return std::string(info.param.name); });

// Whatever code a transfer met, a failure the port marked as its device gone gets that hint,
// and not the hint of an open that found no such port.
TEST(FailureHint, DeviceFoundGoneByAnyCode)
{
    for (const TComErrorNumber number : {CE_WriteFailed, CE_ReadFailed, CE_SetStateFailed, CE_ClearComFailed})
        for (const int code : {EIO, ENXIO, ENODEV})
            EXPECT_EQ(FailureHint(EComPort(number, code).AsDeviceGone()), kDeviceGone) << number << ' ' << code;
}

}  // namespace
