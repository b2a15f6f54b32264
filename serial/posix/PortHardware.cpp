#include "serial/posix/PortHardware.h"

#include <linux/serial.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "serial/SystemCodeMeaning.h"
#include "serial/posix/SystemFailure.h"

namespace {

// PORT_UNKNOWN means "no UART found" only from the kernel's UART layer, whose ports carry a
// `type` attribute in sysfs (the one the port listing reads). USB adapters and ACM modems
// answer the same query with PORT_UNKNOWN while working perfectly.
bool IsUartLayerPort(int fd)
{
    struct stat device {};
    if (::fstat(fd, &device) != 0 || !S_ISCHR(device.st_mode))
        return false;
    const std::string type = "/sys/dev/char/" + std::to_string(major(device.st_rdev)) + ":"
                             + std::to_string(minor(device.st_rdev)) + "/type";
    return ::access(type.c_str(), F_OK) == 0;
}

}  // namespace

TPortHardwareReport QueryPortHardware(int fd)
{
    serial_struct info {};
    if (::ioctl(fd, TIOCGSERIAL, &info) != 0) {
        const int error = errno;
        if (SystemCodeMeaning(error, TSystemCodeOrigin::Opening) == TSystemCodeMeaning::NoSuchRequest)
            return {TPortHardware::NotReported, 0};
        return {TPortHardware::NotReported, error};
    }
    if (info.type == PORT_UNKNOWN && IsUartLayerPort(fd))
        return {TPortHardware::Absent, 0};
    return {TPortHardware::Present, 0};
}

void RequirePortHardware(int fd, const TPortHardwareQuery& query)
{
    const TPortHardwareReport report = query(fd);
    if (report.error != 0)
        RaiseSystemFailure(CE_OpenFailed, report.error);
    if (report.hardware == TPortHardware::Absent)
        RaiseSystemFailure(CE_OpenFailed, ENODEV);
}
