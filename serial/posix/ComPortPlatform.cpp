#include "serial/ComPortPlatform.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <utility>

#include "serial/TComPort.h"
#include "serial/posix/Deadline.h"
#include "serial/posix/ExclusiveDevice.h"
#include "serial/posix/LineSettings.h"
#include "serial/posix/PortHardware.h"
#include "serial/posix/SystemFailure.h"
#include "serial/TComThread.h"
#include "serial/TComTransferObserver.h"
#include "serial/posix/ComWatchedDevice.h"

namespace {

std::chrono::milliseconds TotalTimeout(int multiplier, int constant, int count)
{
    const long long total = static_cast<long long>(multiplier) * count + constant;
    return std::chrono::milliseconds(total > 0 ? total : 0);
}

// Waits until the device is ready for `events`. False when the deadline passes first.
// A device that reports hang-up or error without being ready is gone: `failure` with EIO.
bool WaitUntilReady(int fd, short events, const TDeadline& deadline, TComErrorNumber failure)
{
    for (;;) {
        const int timeout = deadline.RemainingMilliseconds();
        if (timeout == 0)
            return false;
        pollfd watched{fd, events, 0};
        const int ready = ::poll(&watched, 1, timeout);
        if (ready < 0) {
            if (errno == EINTR)
                continue;  // with the time left, not the whole time-out again
            RaiseSystemFailure(failure);
        }
        if (ready == 0)
            continue;  // the next pass sees the deadline passed
        if ((watched.revents & events) != 0)
            return true;
        RaiseSystemFailure(failure, EIO);
    }
}

bool EqualsIgnoringAsciiCase(std::string_view text, std::string_view expected)
{
    if (text.size() != expected.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i] >= 'a' && text[i] <= 'z' ? static_cast<char>(text[i] - 'a' + 'A') : text[i];
        if (c != expected[i])
            return false;
    }
    return true;
}

}  // namespace

std::string DevicePathForPort(const std::string& port)
{
    if (!port.empty() && port.front() == '/')
        return port;

    const std::string_view name(port);
    if (name.size() > 3 && EqualsIgnoringAsciiCase(name.substr(0, 3), "COM") && name[3] != '0') {
        const std::string_view digits = name.substr(3);
        unsigned number = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        if (error == std::errc() && end == digits.data() + digits.size() && number >= 1)
            return "/dev/ttyS" + std::to_string(number - 1);
    }
    return "/dev/" + port;
}

struct TComPortPlatform::TState {
    TPortHardwareQuery hardwareQuery = QueryPortHardware;  // a test may set another
};

// The exclusively opened device, under the name the shared header gives it.
struct TComPortPlatform::TDevice : TExclusiveDevice {
    using TExclusiveDevice::TExclusiveDevice;
};

TComPortPlatform::TComPortPlatform(TComPort& port) : port_(port), state_(std::make_unique<TState>()) {}

TComPortPlatform::~TComPortPlatform() = default;

void TComPortPlatformAccess::SetPortHardwareQuery(TComPort& port, TPortHardwareQuery query)
{
    TComPortPlatform::Of(port).state_->hardwareQuery = std::move(query);
}

void TComPortPlatform::OpenDevice()
{
    const std::string path = DevicePathForPort(port_.Port());
    try {
        device_ = std::make_unique<TDevice>(path);
    } catch (const EComPort& failure) {
        throw failure.OnDevice(path);  // the permission hint reads the file's owner and mode
    }
}

void TComPortPlatform::PrepareDevice()
{
    // An 8250 port with no UART behind it opens, then fails every later call with EIO; say
    // what it is before anything touches the line.
    RequirePortHardware(device_->Fd(), state_->hardwareQuery);
    // Lower DTR and RTS at once (open raised them), before the whole line is handed over.
    ClearDtrAndRts(device_->Fd());
}

void TComPortPlatform::SetLine(std::uint32_t bitsPerSecond)
{
    ApplyLineSettings(device_->Fd(), bitsPerSecond);
}

// Queue sizes and time-outs need no kernel call: the transfers take the stored time-outs as
// they start.
void TComPortPlatform::SetDeviceTimeouts() {}

std::unique_ptr<TComThread> TComPortPlatform::StartEventThread()
{
    return std::make_unique<TComThread>(TComWatchedDevice{device_->Fd()}, port_, port_.syncTarget_);
}

void TComPortPlatform::ReadModemLines()
{
    ReadModemStatus(device_->Fd());
}

void TComPortPlatform::PurgeDevice()
{
    // Throwing the unsent output away also keeps close() from waiting for it to drain.
    if (::tcflush(device_->Fd(), TCIOFLUSH) != 0)
        RaiseSystemFailure(CE_PurgeFailed);
}

void TComPortPlatform::DropUnsentOutput() noexcept
{
    // Should the device answer the close after all, close() does not wait for this output.
    ::tcflush(device_->Fd(), TCIOFLUSH);
}

void TComPortPlatform::CloseDevice() noexcept
{
    device_.reset();
}

int TComPortPlatform::Send(const void* buffer, int count)
{
    if (count <= 0)
        return 0;
    const TComTimeouts& timeouts = port_.Settings().Timeouts;
    const TDeadline deadline(TotalTimeout(timeouts.WriteTotalMultiplier, timeouts.WriteTotalConstant, count));
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    int written = 0;
    while (written < count) {
        const ssize_t n = ::write(device_->Fd(), bytes + written, static_cast<std::size_t>(count - written));
        if (n > 0) {
            written += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            RaiseSystemFailure(CE_WriteFailed);
        if (!WaitUntilReady(device_->Fd(), POLLOUT, deadline, CE_WriteFailed))
            break;  // the write time-out: fewer bytes, no failure
    }
    return written;
}

int TComPortPlatform::Receive(void* buffer, int count)
{
    if (count <= 0)
        return 0;
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    int received = 0;
    const TComTimeouts& timeouts = port_.Settings().Timeouts;
    const TDeadline deadline(TotalTimeout(timeouts.ReadTotalMultiplier, timeouts.ReadTotalConstant, count));
    TComTransferObserver* const observer = port_.observer_;
    while (received < count) {
        const ssize_t n = ::read(device_->Fd(), bytes + received, static_cast<std::size_t>(count - received));
        if (n > 0) {
            if (observer != nullptr)
                observer->Received(bytes + received, static_cast<int>(n));
            received += static_cast<int>(n);
            continue;
        }
        // With VMIN 1 an empty queue answers EAGAIN; 0 bytes means the tty hung up (a
        // pseudo-terminal whose master closed reads 0 for ever). That is a dead line, not a
        // silent one: report it as the I/O error it is instead of waiting out the time-out.
        if (n == 0)
            RaiseSystemFailure(CE_ReadFailed, EIO);
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            RaiseSystemFailure(CE_ReadFailed);
        if (!WaitUntilReady(device_->Fd(), POLLIN, deadline, CE_ReadFailed))
            break;  // the read time-out: what arrived so far, no failure
    }
    return received;
}

int TComPortPlatform::InputQueueLength()
{
    int waiting = 0;
    if (::ioctl(device_->Fd(), FIONREAD, &waiting) != 0)
        RaiseSystemFailure(CE_ClearComFailed);
    return waiting;
}

void TComPortPlatform::QueryLineStatus()
{
    InputQueueLength();
}
