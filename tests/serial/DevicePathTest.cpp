#include <gtest/gtest.h>

#include <string>

#include "serial/TComPort.h"

namespace {

struct PathCase {
    const char* port;
    const char* path;
};

class DevicePath : public testing::TestWithParam<PathCase> {};

TEST_P(DevicePath, OfPortName)
{
    EXPECT_EQ(DevicePathForPort(GetParam().port), GetParam().path);
}

INSTANTIATE_TEST_SUITE_P(Names, DevicePath,
    testing::Values(
        // COMn, any letter case, is the n-th standard port.
        PathCase{"COM1", "/dev/ttyS0"},
        PathCase{"com1", "/dev/ttyS0"},
        PathCase{"cOm2", "/dev/ttyS1"},
        PathCase{"COM10", "/dev/ttyS9"},
        PathCase{"COM256", "/dev/ttyS255"},
        // Not of the COMn form: a device under /dev by that name.
        PathCase{"COM0", "/dev/COM0"},
        PathCase{"COM01", "/dev/COM01"},
        PathCase{"COM", "/dev/COM"},
        PathCase{"COM1a", "/dev/COM1a"},
        PathCase{"COM-1", "/dev/COM-1"},
        PathCase{"COM+1", "/dev/COM+1"},
        PathCase{"COM99999999999999999999", "/dev/COM99999999999999999999"},
        PathCase{"ttyUSB0", "/dev/ttyUSB0"},
        PathCase{"ttyS0", "/dev/ttyS0"},
        PathCase{"", "/dev/"},
        // A path stands as it is.
        PathCase{"/dev/pts/3", "/dev/pts/3"},
        PathCase{"/dev/serial/by-id/usb-FTDI-if00-port0", "/dev/serial/by-id/usb-FTDI-if00-port0"},
        PathCase{"/COM1", "/COM1"}));

}  // namespace
