// What an errno means on POSIX depends on where it came from: the codes of a device that went
// away name no such port when opening, and the codes of a driver without a request are never a
// failure of the device.

#include <gtest/gtest.h>

#include <cerrno>

#include "serial/SystemCodeMeaning.h"

namespace {

using enum TSystemCodeMeaning;

struct MeaningCase {
    int code;
    TSystemCodeMeaning opening;
    TSystemCodeMeaning onOpenPort;
};

TEST(SystemCodeMeaning, DependsOnWhereTheCodeCameFrom)
{
    const MeaningCase cases[] = {
        {EIO, NotAnswering, DeviceGone},
        {ENXIO, NoSuchPort, DeviceGone},
        {ENODEV, NoSuchPort, DeviceGone},
        {ENOENT, NoSuchPort, NoSuchPort},
        {EBUSY, PortBusy, PortBusy},
        {EACCES, NoPermission, NoPermission},
        {ENOTTY, NoSuchRequest, NoSuchRequest},
        {EINVAL, NoSuchRequest, NoSuchRequest},
        {EAGAIN, Other, Other},
    };
    for (const MeaningCase& c : cases) {
        EXPECT_EQ(SystemCodeMeaning(c.code, TSystemCodeOrigin::Opening), c.opening) << c.code;
        EXPECT_EQ(SystemCodeMeaning(c.code, TSystemCodeOrigin::OpenPort), c.onOpenPort) << c.code;
    }
}

// A failure's own number says where its code came from: error 1 is the opening's.
TEST(SystemCodeMeaning, OfAFailureTakesTheOriginFromItsNumber)
{
    EXPECT_EQ(SystemCodeMeaning(EComPort(CE_OpenFailed, ENXIO)), NoSuchPort);
    for (const TComErrorNumber number : {CE_WriteFailed, CE_ReadFailed, CE_PurgeFailed, CE_SetStateFailed,
                                         CE_ClearComFailed, CE_ModemStatFailed})
        EXPECT_EQ(SystemCodeMeaning(EComPort(number, ENXIO)), DeviceGone) << number;
}

}  // namespace
