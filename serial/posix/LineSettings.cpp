#include "serial/posix/LineSettings.h"

#include <sys/ioctl.h>
#include <termios.h>

#include <array>
#include <cerrno>
#include <optional>
#include <utility>

#include "serial/SystemCodeMeaning.h"
#include "serial/posix/SystemFailure.h"

namespace {

std::optional<speed_t> SpeedConstant(std::uint32_t bitsPerSecond)
{
    static constexpr std::array<std::pair<std::uint32_t, speed_t>, 24> kConstants{{
        {50, B50}, {75, B75}, {110, B110}, {134, B134}, {150, B150}, {200, B200},
        {300, B300}, {600, B600}, {1200, B1200}, {1800, B1800}, {2400, B2400}, {4800, B4800},
        {9600, B9600}, {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200},
        {230400, B230400}, {460800, B460800}, {500000, B500000}, {576000, B576000},
        {921600, B921600}, {1000000, B1000000}, {1152000, B1152000},
    }};
    for (const auto& [rate, constant] : kConstants) {
        if (rate == bitsPerSecond)
            return constant;
    }
    return std::nullopt;
}

void MakeRawEightNoneOne(termios& line)
{
    // Turn off every termios nicety: each byte value passes unchanged, none ends the input.
    cfmakeraw(&line);
    line.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK | IGNPAR);
    line.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS | HUPCL);
    line.c_cflag |= CS8 | CLOCAL | CREAD;
    line.c_cc[VSTART] = 0x11;
    line.c_cc[VSTOP] = 0x13;
    // One byte minimum: on our non-blocking descriptor an empty queue then answers EAGAIN,
    // and a read of 0 bytes can only mean the device hung up.
    line.c_cc[VMIN] = 1;
    line.c_cc[VTIME] = 0;
}

}  // namespace

void ApplyLineSettings(int fd, std::uint32_t bitsPerSecond)
{
    if (bitsPerSecond == 0)  // B0 would hang the line up
        RaiseSystemFailure(CE_SetStateFailed, EINVAL);

    termios line{};
    if (::tcgetattr(fd, &line) != 0)
        RaiseSystemFailure(CE_SetStateFailed);
    MakeRawEightNoneOne(line);

    const std::optional<speed_t> constant = SpeedConstant(bitsPerSecond);
    if (constant && ::cfsetspeed(&line, *constant) != 0)
        RaiseSystemFailure(CE_SetStateFailed);
    // Without a constant the speed field stays as it was here and is replaced right after.
    if (::tcsetattr(fd, TCSANOW, &line) != 0)
        RaiseSystemFailure(CE_SetStateFailed);

    if (constant) {
        // tcsetattr succeeds when any part was taken; check the part that matters.
        termios check{};
        if (::tcgetattr(fd, &check) != 0)
            RaiseSystemFailure(CE_SetStateFailed);
        if (::cfgetospeed(&check) != *constant)
            RaiseSystemFailure(CE_SetStateFailed, EINVAL);
    } else {
        SetArbitrarySpeed(fd, bitsPerSecond);
    }

    // The kernel raises DTR and RTS whenever the speed leaves 0; lower them after each change.
    ClearDtrAndRts(fd);
}

void ClearDtrAndRts(int fd)
{
    int lines = TIOCM_DTR | TIOCM_RTS;
    if (::ioctl(fd, TIOCMBIC, &lines) != 0
        && SystemCodeMeaning(errno, TSystemCodeOrigin::OpenPort) != TSystemCodeMeaning::NoSuchRequest)
        RaiseSystemFailure(CE_SetStateFailed);
}

int ReadModemStatus(int fd)
{
    int lines = 0;
    if (::ioctl(fd, TIOCMGET, &lines) != 0) {
        if (SystemCodeMeaning(errno, TSystemCodeOrigin::OpenPort) == TSystemCodeMeaning::NoSuchRequest)
            return 0;
        RaiseSystemFailure(CE_ModemStatFailed);
    }
    return lines;
}
