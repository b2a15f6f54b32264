#include "serial/TComPort.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <vector>

#include "serial/Deadline.h"
#include "serial/ExclusiveDevice.h"
#include "serial/LineSettings.h"
#include "serial/ModemLines.h"
#include "serial/SystemFailure.h"
#include "serial/TComThread.h"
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

int BytesWaiting(int fd)
{
    int waiting = 0;
    if (::ioctl(fd, FIONREAD, &waiting) != 0)
        RaiseSystemFailure(CE_ClearComFailed);
    return waiting;
}

// The device is gone (unplugged, or the other end of a pseudo-terminal closed): nothing on
// it can be purged, but it must still be let go of.
bool DeviceIsGone(int error)
{
    return error == EIO || error == ENXIO || error == ENODEV;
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

TComPort::TComPort() : hardwareQuery_(QueryPortHardware) {}

template <typename Transfer>
auto TComPort::RunTransfer(Transfer&& transfer) -> decltype(transfer())
{
    try {
        return transfer();
    } catch (const EComPort& failure) {
        if (Connected() && DeviceIsGone(failure.SystemCode()))
            LetGoOfLostDevice();
        throw;
    }
}

TComPort::~TComPort()
{
    try {
        Close();
    } catch (...) {
        // A purge the device refused; it is released below all the same.
    }
    ReleaseDevice();
}

int TComPort::Fd() const
{
    return device_->Fd();
}

void TComPort::SetPort(const std::string& port)
{
    if (port == port_)
        return;
    port_ = port;
    if (Connected()) {
        Close();
        Open();
    }
}

void TComPort::SetBaudRate(TBaudRate rate)
{
    if (rate == baudRate_)
        return;
    if (rate < brCustom || rate >= kBaudRateCount)
        RaiseSystemFailure(CE_SetStateFailed, EINVAL);
    baudRate_ = rate;
    if (Connected())
        RunTransfer([this] { ApplyLineSettings(Fd()); });
}

void TComPort::ApplyLineSettings(int fd) const
{
    ::ApplyLineSettings(fd, BaudRateToBitsPerSecond(baudRate_, settings_.CustomBaudRate));
}

void TComPort::Open()
{
    if (Connected())
        return;

    auto device = std::make_unique<TExclusiveDevice>(DevicePathForPort(port_));
    // An 8250 port with no UART behind it opens, then fails every later call with EIO; say
    // what it is before anything touches the line.
    RequirePortHardware(device->Fd(), hardwareQuery_);
    // Lower DTR and RTS at once (open raised them), then hand over the whole line.
    ClearDtrAndRts(device->Fd());
    ApplyLineSettings(device->Fd());
    // Queue sizes and time-outs need no kernel call: Read and Write keep the time-outs.
    auto thread = std::make_unique<TComThread>(TComWatchedDevice{device->Fd()}, *this, syncTarget_);

    device_ = std::move(device);
    thread_ = std::move(thread);

    // Only listeners would care about the lines; a failure still leaves the port open.
    ReadModemStatus(Fd());
}

void TComPort::Close()
{
    if (!Connected())
        return;
    // Throwing the unsent output away also keeps close() from waiting for it to drain.
    if (::tcflush(Fd(), TCIOFLUSH) != 0) {
        const int error = errno;
        if (!DeviceIsGone(error))
            RaiseSystemFailure(CE_PurgeFailed, error);
    }
    ReleaseDevice();
}

void TComPort::LetGoOfLostDevice() noexcept
{
    // Throwing unsent output away keeps close() from waiting for it, should the device answer
    // the close after all.
    ::tcflush(Fd(), TCIOFLUSH);
    ReleaseDevice();
}

void TComPort::ReleaseDevice() noexcept
{
    // Stopping the thread may serve a last hand-off whose drain finds the device gone and
    // asks for the release again: that request is this one, already under way.
    if (releasing_)
        return;
    releasing_ = true;
    if (thread_) {
        thread_->Stop();  // may run one last drain, which still needs the device
        thread_.reset();
    }
    device_.reset();
    releasing_ = false;
}

int TComPort::Write(const void* buffer, int count)
{
    if (!Connected())
        throw EComPort(CE_PortNotOpen, -1);
    if (count <= 0)
        return 0;
    return RunTransfer([&] { return WriteToDevice(buffer, count); });
}

int TComPort::WriteToDevice(const void* buffer, int count)
{
    const TDeadline deadline(
        TotalTimeout(settings_.Timeouts.WriteTotalMultiplier, settings_.Timeouts.WriteTotalConstant, count));
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    int written = 0;
    while (written < count) {
        const ssize_t n = ::write(Fd(), bytes + written, static_cast<std::size_t>(count - written));
        if (n > 0) {
            written += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            RaiseSystemFailure(CE_WriteFailed);
        if (!WaitUntilReady(Fd(), POLLOUT, deadline, CE_WriteFailed))
            break;  // the write time-out: fewer bytes, no failure
    }
    return written;
}

int TComPort::Read(void* buffer, int count)
{
    if (!Connected())
        throw EComPort(CE_PortNotOpen, -1);
    return RunTransfer([&] { return ReadFromDevice(buffer, count); });
}

int TComPort::ReadFromDevice(void* buffer, int count)
{
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    int received = 0;
    if (count > 0) {
        const TDeadline deadline(
            TotalTimeout(settings_.Timeouts.ReadTotalMultiplier, settings_.Timeouts.ReadTotalConstant, count));
        while (received < count) {
            const ssize_t n = ::read(Fd(), bytes + received, static_cast<std::size_t>(count - received));
            if (n > 0) {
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
            if (!WaitUntilReady(Fd(), POLLIN, deadline, CE_ReadFailed))
                break;  // the read time-out: what arrived so far, no failure
        }
    }
    // The line status after the transfer; nothing follows from the count itself.
    BytesWaiting(Fd());
    return received;
}

void TComPort::HandleEvents(TComEvents events)
{
    if (!Connected())
        return;
    if ((events & evHangUp) != 0) {
        LetGoOfLostDevice();
        return;
    }
    if ((events & evRxChar) == 0)
        return;
    RunTransfer([this] {
        const int waiting = BytesWaiting(Fd());
        if (waiting > 0) {
            std::vector<std::uint8_t> discarded(static_cast<std::size_t>(waiting));
            ReadFromDevice(discarded.data(), waiting);
        }
    });
}

bool TComPort::EventThreadRunning() const
{
    return thread_ && thread_->Running();
}
