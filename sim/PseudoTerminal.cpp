/*
 * Sets up a pseudo-terminal entirely in the constructor. The order matters: the slave can be
 * opened only after it has been granted and unlocked, and raw mode and speed are set last, through
 * the master. Each step that fails throws a system_error carrying its name.
 */
#include "sim/PseudoTerminal.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>

#include <cerrno>
#include <system_error>

#include "sim/LineSpeed.h"

namespace {

[[noreturn]] void ThrowErrno(const char* step)
{
    throw std::system_error(errno, std::generic_category(), step);
}

}  // namespace

TPseudoTerminal::TPseudoTerminal(std::uint32_t lineSpeed)
    : master_(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK))
{
    if (!master_.IsOpen())
        ThrowErrno("posix_openpt");
    if (grantpt(master_.Get()) != 0)
        ThrowErrno("grantpt");
    if (unlockpt(master_.Get()) != 0)
        ThrowErrno("unlockpt");
    char name[128];
    // ptsname_r returns its error code, so the code is taken from the result instead of errno.
    if (const int error = ptsname_r(master_.Get(), name, sizeof name); error != 0)
        throw std::system_error(error, std::generic_category(), "ptsname_r");
    slavePath_ = name;

    slaveKeeper_ = TFileDescriptor(::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
    if (!slaveKeeper_.IsOpen())
        ThrowErrno("open pty slave");

    // On Linux the master's termios calls act on the slave, the tool's end of the line.
    termios line{};
    if (tcgetattr(master_.Get(), &line) != 0)
        ThrowErrno("tcgetattr");
    cfmakeraw(&line);
    // CLOCAL ignores modem control lines, and CREAD enables receiving.
    line.c_cflag |= CLOCAL | CREAD;
    if (tcsetattr(master_.Get(), TCSANOW, &line) != 0)
        ThrowErrno("tcsetattr");
    if (!WriteLineSpeed(master_.Get(), lineSpeed))
        ThrowErrno("set line speed");
}
