// The hint under a failure's message on Linux: chosen by the errno, except that an I/O error
// is a device gone only when a transfer or the open met it, and that a missing permission
// names what the device's own owner and mode allow.

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>

#include "operations/FailureHint.h"
#include "serial/TComPort.h"
#include "tests/support/TemporaryFolder.h"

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
                    HintCase{"OpenIoError", CE_OpenFailed, EIO, &kDeviceGone},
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

// A fake device file with the mode and group of a case; as root it is given the "tty" group, so
// a hint that always said "dialout" fails.
class PermissionHint : public testing::Test {
protected:
    void SetUp() override
    {
        group_ = ::getegid();
        if (::geteuid() == 0) {
            const group* tty = ::getgrnam("tty");
            ASSERT_NE(tty, nullptr);
            group_ = tty->gr_gid;
        }
        device_ = (folder_.Path() / "ttyUSB0").string();
        std::ofstream(device_).put('\n');
        ASSERT_EQ(::chown(device_.c_str(), static_cast<uid_t>(-1), group_), 0);
    }

    std::string HintFor(mode_t mode)
    {
        EXPECT_EQ(::chmod(device_.c_str(), mode), 0);
        return FailureHint(EComPort(CE_OpenFailed, EACCES).OnDevice(device_));
    }

    static std::string JoinGroup(const std::string& name)
    {
        return "Brak uprawnień do portu: dodaj swoje konto do grupy " + name + " (sudo usermod -aG " + name +
               " $USER) i zaloguj się ponownie.";
    }

    TTemporaryFolder folder_;
    std::string device_;
    gid_t group_ = 0;
};

TEST_F(PermissionHint, NamesTheDevicesGroupOrItsOwner)
{
    const std::string groupName = ::getgrgid(group_)->gr_name;
    const std::string ownerOnly = std::string("Brak uprawnień do portu: otworzyć go może tylko jego właściciel (") +
                                  ::getpwuid(::geteuid())->pw_name + "); poproś administratora o dostęp.";
    const struct {
        mode_t mode;
        std::string hint;
    } cases[] = {
        {0660, JoinGroup(groupName)},
        {0664, JoinGroup(groupName)},
        {0600, ownerOnly},
        {0640, ownerOnly},  // the group may read but not write: joining it would not help
        {0620, ownerOnly},
        {0000, ownerOnly},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HintFor(c.mode), c.hint) << std::oct << c.mode;
}

// A failure that names no device, or one that is no longer there, keeps the usual serial group.
TEST_F(PermissionHint, WithoutADeviceToLookAtNamesDialout)
{
    EXPECT_EQ(FailureHint(EComPort(CE_OpenFailed, EACCES)), JoinGroup("dialout"));
    EXPECT_EQ(FailureHint(EComPort(CE_OpenFailed, EACCES).OnDevice(device_ + "-gone")), JoinGroup("dialout"));
}

// The port's failed open names the device file it tried, whatever the port's name was, so the
// hint looks at the right file.
TEST(FailureHint, FailedOpenNamesItsDevice)
{
    const TTemporaryFolder folder;
    const std::string notATty = (folder.Path() / "plain-file").string();
    std::ofstream(notATty).put('\n');
    for (const std::string& device : {notATty, (folder.Path() / "missing").string()}) {
        TComPort port;
        port.SetPort(device);
        try {
            port.Open();
            ADD_FAILURE() << device << " opened";
        } catch (const EComPort& failure) {
            EXPECT_EQ(failure.ErrorNumber(), CE_OpenFailed);
            EXPECT_EQ(failure.Device(), device);
        }
    }
    EXPECT_EQ(EComPort(CE_OpenFailed, EACCES).Device(), "");
}

}  // namespace
