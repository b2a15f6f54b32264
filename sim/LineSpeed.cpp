#include "sim/LineSpeed.h"

// The kernel's termios2 carries the speed as a number (BOTHER), which glibc's termios does
// not; its header clashes with <termios.h>, so this file includes only the kernel's.
#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<unsigned, std::uint32_t>, 31> kStandardSpeeds = {{
    {B50, 50}, {B75, 75}, {B110, 110}, {B134, 134}, {B150, 150}, {B200, 200}, {B300, 300},
    {B600, 600}, {B1200, 1200}, {B1800, 1800}, {B2400, 2400}, {B4800, 4800}, {B9600, 9600},
    {B19200, 19200}, {B38400, 38400}, {B57600, 57600}, {B115200, 115200}, {B230400, 230400},
    {B460800, 460800}, {B500000, 500000}, {B576000, 576000}, {B921600, 921600},
    {B1000000, 1000000}, {B1152000, 1152000}, {B1500000, 1500000}, {B2000000, 2000000},
    {B2500000, 2500000}, {B3000000, 3000000}, {B3500000, 3500000}, {B4000000, 4000000},
    {B0, 0},
}};

}  // namespace

std::uint32_t ReadLineSpeed(int fd)
{
    termios2 t{};
    if (ioctl(fd, TCGETS2, &t) != 0)
        return 0;
    const unsigned code = t.c_cflag & CBAUD;
    if (code == BOTHER)
        return t.c_ospeed;
    for (const auto& [constant, rate] : kStandardSpeeds)
        if (constant == code)
            return rate;
    return t.c_ospeed;
}

bool WriteLineSpeed(int fd, std::uint32_t bitsPerSecond)
{
    termios2 t{};
    if (ioctl(fd, TCGETS2, &t) != 0)
        return false;
    // A standard rate keeps its B constant, so that programs reading the speed with
    // cfgetospeed() see it; any other rate goes as a number.
    unsigned code = BOTHER;
    for (const auto& [constant, rate] : kStandardSpeeds)
        if (rate == bitsPerSecond)
            code = constant;
    // Input bits at zero: the input speed follows the output speed.
    t.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    t.c_cflag |= code;
    t.c_ispeed = bitsPerSecond;
    t.c_ospeed = bitsPerSecond;
    return ioctl(fd, TCSETS2, &t) == 0;
}
