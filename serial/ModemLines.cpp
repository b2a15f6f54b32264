/*
 * Lowers and reads the modem lines by ioctl, taking a device without them as no failure.
 */
#include "serial/ModemLines.h"

#include <sys/ioctl.h>

#include <cerrno>

#include "serial/SystemFailure.h"

namespace {

bool HasNoModemLines(int error)
{
    return error == ENOTTY || error == EINVAL;
}

}  // namespace

void ClearDtrAndRts(int fd)
{
    // TIOCMBIC clears just the bits set here, so the other lines keep their state.
    int lines = TIOCM_DTR | TIOCM_RTS;
    if (::ioctl(fd, TIOCMBIC, &lines) != 0 && !HasNoModemLines(errno))
        RaiseSystemFailure(CE_SetStateFailed);
}

int ReadModemStatus(int fd)
{
    int lines = 0;
    if (::ioctl(fd, TIOCMGET, &lines) != 0) {
        if (HasNoModemLines(errno))
            return 0;
        RaiseSystemFailure(CE_ModemStatFailed);
    }
    return lines;
}
