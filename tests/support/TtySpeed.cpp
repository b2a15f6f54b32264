#include "tests/support/TtySpeed.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <system_error>

std::uint32_t TtyOutputSpeed(int fd)
{
    struct termios2 line {};
    if (::ioctl(fd, TCGETS2, &line) != 0)
        throw std::system_error(errno, std::generic_category(), "TCGETS2");
    return line.c_ospeed;
}

void SetTtySpeed(int fd, std::uint32_t bitsPerSecond)
{
    struct termios2 line {};
    if (::ioctl(fd, TCGETS2, &line) != 0)
        throw std::system_error(errno, std::generic_category(), "TCGETS2");
    line.c_cflag &= ~(CBAUD | CIBAUD);
    line.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    line.c_ospeed = bitsPerSecond;
    line.c_ispeed = bitsPerSecond;
    if (::ioctl(fd, TCSETS2, &line) != 0)
        throw std::system_error(errno, std::generic_category(), "TCSETS2");
}
