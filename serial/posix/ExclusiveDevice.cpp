#include "serial/posix/ExclusiveDevice.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "serial/posix/SystemFailure.h"

TExclusiveDevice::TExclusiveDevice(const std::string& path)
    : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC))
{
    if (!fd_)
        RaiseSystemFailure(CE_OpenFailed);
    const int fd = fd_.Get();

    if (!::isatty(fd))
        RaiseSystemFailure(CE_OpenFailed, errno != 0 ? errno : ENOTTY);

    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // "Resource temporarily unavailable" would mislead: the port is in use.
        const int error = errno;
        RaiseSystemFailure(CE_OpenFailed, error == EWOULDBLOCK ? EBUSY : error);
    }

    int exclusive = 0;
    if (::ioctl(fd, TIOCGEXCL, &exclusive) != 0)
        RaiseSystemFailure(CE_OpenFailed);
    if (exclusive != 0)
        RaiseSystemFailure(CE_OpenFailed, EBUSY);
    // Last step: nothing after it can fail, so a failed open never leaves the tty exclusive.
    if (::ioctl(fd, TIOCEXCL) != 0)
        RaiseSystemFailure(CE_OpenFailed);
}

TExclusiveDevice::~TExclusiveDevice()
{
    // The exclusive mode belongs to the tty, not to our descriptor: it would outlive close().
    // Errors are of no use here (a device that is gone has nothing left to release).
    ::ioctl(fd_.Get(), TIOCNXCL);
    ::flock(fd_.Get(), LOCK_UN);
}
