#include "SlaveLine.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace {

speed_t SpeedConstant(std::uint32_t speed)
{
    switch (speed) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 115200: return B115200;
    default: throw std::invalid_argument("no B constant for " + std::to_string(speed));
    }
}

}  // namespace

TSlaveLine::TSlaveLine(const std::string& path, std::uint32_t speed)
    : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC))
{
    if (fd_ < 0)
        throw std::system_error(errno, std::generic_category(), "open " + path);
    termios line{};
    tcgetattr(fd_, &line);
    cfmakeraw(&line);
    cfsetspeed(&line, SpeedConstant(speed));
    if (tcsetattr(fd_, TCSANOW, &line) != 0) {
        ::close(fd_);
        throw std::system_error(errno, std::generic_category(), "tcsetattr " + path);
    }
}

TSlaveLine::~TSlaveLine()
{
    ::close(fd_);
}

void TSlaveLine::SetSpeed(std::uint32_t speed)
{
    termios line{};
    tcgetattr(fd_, &line);
    cfsetspeed(&line, SpeedConstant(speed));
    if (tcsetattr(fd_, TCSANOW, &line) != 0)
        throw std::system_error(errno, std::generic_category(), "tcsetattr");
}

void TSlaveLine::Write(const Bytes& bytes)
{
    if (::write(fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        throw std::system_error(errno, std::generic_category(), "write");
}

TSlaveLine::Bytes TSlaveLine::Read(std::size_t count, std::chrono::milliseconds timeout)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timeout;
    Bytes bytes;
    while (bytes.size() < count) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            break;
        pollfd fd{fd_, POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(left.count())) <= 0)
            continue;
        std::uint8_t buffer[64];
        const ssize_t n = ::read(fd_, buffer, std::min(sizeof buffer, count - bytes.size()));
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
            break;
        if (n > 0)
            bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
}

TSlaveLine::TEnd TSlaveLine::ReadOnce(std::chrono::milliseconds timeout)
{
    pollfd fd{fd_, POLLIN, 0};
    poll(&fd, 1, static_cast<int>(timeout.count()));
    std::uint8_t byte;
    const ssize_t n = ::read(fd_, &byte, 1);
    return {static_cast<long>(n), n < 0 ? errno : 0};
}
