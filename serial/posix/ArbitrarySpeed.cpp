#include "serial/posix/LineSettings.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cerrno>

#include "serial/posix/SystemFailure.h"

void SetArbitrarySpeed(int fd, std::uint32_t bitsPerSecond)
{
    struct termios2 line {};
    if (::ioctl(fd, TCGETS2, &line) != 0)
        RaiseSystemFailure(CE_SetStateFailed);
    line.c_cflag &= ~(CBAUD | CIBAUD);
    line.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    line.c_ospeed = bitsPerSecond;
    line.c_ispeed = bitsPerSecond;
    // TCSETS2 is the TCSANOW form: it takes effect at once and purges nothing.
    if (::ioctl(fd, TCSETS2, &line) != 0)
        RaiseSystemFailure(CE_SetStateFailed);

    struct termios2 check {};
    if (::ioctl(fd, TCGETS2, &check) != 0)
        RaiseSystemFailure(CE_SetStateFailed);
    if (!SpeedMatches(bitsPerSecond, check.c_ospeed) || !SpeedMatches(bitsPerSecond, check.c_ispeed))
        RaiseSystemFailure(CE_SetStateFailed, EINVAL);
}

bool SpeedMatches(std::uint32_t asked, std::uint32_t reported)
{
    // A 10-bit frame survives a few percent of clock difference between the two ends; allow
    // 2 % on our side so that the other end keeps its share.
    const std::uint64_t difference = asked > reported ? asked - reported : reported - asked;
    return difference * 50 <= asked;
}
