#include "tests/support/PtyPair.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <system_error>

#include "serial/posix/Deadline.h"
#include "tests/support/TtySpeed.h"

namespace {

[[noreturn]] void ThrowErrno(const char* what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

}  // namespace

TPtyPair::TPtyPair()
{
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0)
        ThrowErrno("posix_openpt");
    try {
        char name[PATH_MAX];
        if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0 || ::ptsname_r(master_, name, sizeof name) != 0)
            ThrowErrno("pty slave");
        slavePath_ = name;
        const int flags = ::fcntl(master_, F_GETFL);
        if (flags < 0 || ::fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0)
            ThrowErrno("O_NONBLOCK");
        heldSlave_ = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (heldSlave_ < 0)
            ThrowErrno("open slave");
        // Termios calls on the master act on the slave: give the tool a sane raw line.
        termios line{};
        if (::tcgetattr(master_, &line) != 0)
            ThrowErrno("tcgetattr");
        ::cfmakeraw(&line);
        ::cfsetspeed(&line, B9600);
        if (::tcsetattr(master_, TCSANOW, &line) != 0)
            ThrowErrno("tcsetattr");
    } catch (...) {
        if (heldSlave_ >= 0)
            ::close(heldSlave_);
        ::close(master_);
        throw;
    }
}

TPtyPair::~TPtyPair()
{
    delayed_.clear();  // joins
    HangUp();
    ::close(heldSlave_);
}

TPtyPair::Bytes TPtyPair::ReadSent(std::size_t count, std::chrono::milliseconds timeout)
{
    Bytes received;
    const TDeadline deadline(timeout);
    while (received.size() < count) {
        const std::lock_guard lock(mutex_);
        if (master_ < 0)
            break;
        std::uint8_t chunk[4096];
        const std::size_t wanted = std::min(sizeof chunk, count - received.size());
        const ssize_t n = ::read(master_, chunk, wanted);
        if (n > 0) {
            received.insert(received.end(), chunk, chunk + n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            break;
        if (deadline.Expired())
            break;
        // Short slices: a delayed action may need the master in between.
        pollfd watched{master_, POLLIN, 0};
        ::poll(&watched, 1, std::min(deadline.RemainingMilliseconds(), 20));
    }
    return received;
}

TPtyPair::Bytes TPtyPair::TakeSent()
{
    return ReadSent(SIZE_MAX, std::chrono::milliseconds(0));
}

void TPtyPair::Send(const Bytes& bytes)
{
    const std::lock_guard lock(mutex_);
    std::size_t sent = 0;
    while (master_ >= 0 && sent < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.data() + sent, bytes.size() - sent);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd watched{master_, POLLOUT, 0};
            ::poll(&watched, 1, 100);
        } else {
            ThrowErrno("write to master");
        }
    }
}

void TPtyPair::SendAfter(std::chrono::milliseconds delay, Bytes bytes)
{
    delayed_.emplace_back([this, delay, bytes = std::move(bytes)] {
        std::this_thread::sleep_for(delay);
        Send(bytes);
    });
}

void TPtyPair::HangUp()
{
    const std::lock_guard lock(mutex_);
    if (master_ >= 0) {
        ::close(master_);
        master_ = -1;
    }
}

void TPtyPair::HangUpAfter(std::chrono::milliseconds delay)
{
    delayed_.emplace_back([this, delay] {
        std::this_thread::sleep_for(delay);
        HangUp();
    });
}

std::uint32_t TPtyPair::LineSpeed() const
{
    const std::lock_guard lock(mutex_);
    return TtyOutputSpeed(master_);
}

void TPtyPair::SetLineSpeed(std::uint32_t bitsPerSecond)
{
    const std::lock_guard lock(mutex_);
    SetTtySpeed(master_, bitsPerSecond);
}

termios TPtyPair::LineSettings() const
{
    const std::lock_guard lock(mutex_);
    termios line{};
    if (::tcgetattr(master_, &line) != 0)
        ThrowErrno("tcgetattr");
    return line;
}

std::size_t TPtyPair::WaitingForTool() const
{
    int waiting = 0;
    if (::ioctl(heldSlave_, FIONREAD, &waiting) != 0)
        ThrowErrno("FIONREAD");
    return static_cast<std::size_t>(waiting);
}
