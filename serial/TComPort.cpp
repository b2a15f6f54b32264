// What TComPort does the same way on every platform: the rules over the platform's system calls.

#include "serial/TComPort.h"

#include <vector>

#include "serial/ComPortPlatform.h"
#include "serial/EComPort.h"
#include "serial/TComThread.h"
#include "serial/TComTransferObserver.h"

template <typename Transfer>
auto TComPort::RunTransfer(Transfer&& transfer) -> decltype(transfer())
{
    try {
        return transfer();
    } catch (const EComPort& failure) {
        if (!Connected())
            throw;
        if (platform_->DeviceIsGone(failure)) {
            LetGoOfLostDevice();
            throw failure.AsDeviceGone();
        }
        // A driver that let a transfer outlive its time-outs is not trusted with the next one.
        if (platform_->TransferOutlivedItsTimeouts())
            ReleaseDevice();
        throw;
    }
}

TComPort::TComPort() : platform_(std::make_unique<TComPortPlatform>(*this)) {}

TComPort::~TComPort()
{
    try {
        Close();
    } catch (...) {
        // A purge the device refused; it is released below all the same.
    }
    ReleaseDevice();
}

TComPortPlatform& TComPortPlatform::Of(TComPort& port)
{
    return *port.platform_;
}

bool TComPort::Connected() const
{
    return platform_->HasDevice();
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
        throw EComPort(CE_SetStateFailed, TComPortPlatform::InvalidArgumentCode());
    baudRate_ = rate;
    if (Connected())
        RunTransfer([this] { ApplyBaudRate(); });
}

void TComPort::SetTimeouts(const TComTimeouts& timeouts)
{
    settings_.Timeouts = timeouts;
    if (Connected())
        RunTransfer([this] { platform_->SetDeviceTimeouts(); });
}

void TComPort::Open()
{
    if (Connected())
        return;

    try {
        platform_->OpenDevice();
        platform_->PrepareDevice();
        ApplyBaudRate();
        platform_->SetDeviceTimeouts();
        thread_ = platform_->StartEventThread();
    } catch (...) {
        // A failure before the port is open drops the device again: nothing stays held.
        platform_->CloseDevice();
        throw;
    }

    modemStatusFailures_ = {};
    // Only listeners would care about the lines; a failure still leaves the port open.
    ReadModemLines();
}

void TComPort::ReadModemLines()
{
    // A board with floating CTS and DSR pins can fail this read at every line event; past the
    // third failure alike, each would only be another error box.
    if (modemStatusFailures_.count >= kModemStatusFailuresToGiveUp)
        return;
    try {
        platform_->ReadModemLines();
    } catch (const EComPort& failure) {
        if (modemStatusFailures_.count == 0 || failure.SystemCode() != modemStatusFailures_.systemCode)
            modemStatusFailures_ = {failure.SystemCode(), 0};
        ++modemStatusFailures_.count;
        throw;
    }
}

void TComPort::Close()
{
    if (!Connected())
        return;
    // A device that is gone cannot be purged, but must still be let go of.
    try {
        platform_->PurgeDevice();
    } catch (const EComPort& failure) {
        if (!platform_->DeviceIsGone(failure))
            throw;
    }
    ReleaseDevice();
}

void TComPort::ReleaseDevice() noexcept
{
    // Stopping the thread may serve a last hand-off whose drain finds the device gone and
    // asks for the release again: that request is this one, already under way.
    if (releasing_)
        return;
    releasing_ = true;
    if (thread_)
        thread_->Stop();  // may run one last drain, which still needs the device
    // Closed before the thread object goes: a thread that left its wait to the driver ends
    // only once the handle is closed.
    platform_->CloseDevice();
    thread_.reset();
    releasing_ = false;
}

void TComPort::LetGoOfLostDevice() noexcept
{
    platform_->DropUnsentOutput();
    ReleaseDevice();
}

void TComPort::ApplyBaudRate()
{
    const std::uint32_t bitsPerSecond = BaudRateToBitsPerSecond(baudRate_, settings_.CustomBaudRate);
    platform_->SetLine(bitsPerSecond);
    if (observer_ != nullptr)
        observer_->LineSpeedSet(bitsPerSecond);
}

int TComPort::Write(const void* buffer, int count)
{
    if (!Connected())
        throw EComPort(CE_PortNotOpen, -1);
    return RunTransfer([&] {
        const int written = platform_->Send(buffer, count);
        if (observer_ != nullptr && written > 0)
            observer_->Sent(static_cast<const std::uint8_t*>(buffer), written);
        return written;
    });
}

int TComPort::Read(void* buffer, int count)
{
    if (!Connected())
        throw EComPort(CE_PortNotOpen, -1);
    return RunTransfer([&] { return ReceiveWithLineStatus(buffer, count); });
}

int TComPort::ReceiveWithLineStatus(void* buffer, int count)
{
    const int received = platform_->Receive(buffer, count);
    // A read ends early only at its time-out.
    if (observer_ != nullptr && count > 0 && received < count)
        observer_->ReadTimedOut(count, received);
    platform_->QueryLineStatus();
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
    try {
        RunTransfer([&] {
            if ((events & evError) != 0)
                platform_->QueryLineStatus();
            if ((events & evRxChar) != 0)
                DrainInput();
            if ((events & (evCTS | evDSR | evRLSD)) != 0 && Connected())
                ReadModemLines();
        });
    } catch (const EComPort& failure) {
        // The device is let go of either way; nothing was asked of the port.
        if (!failure.DeviceGone() || TComPortPlatform::IdleLossRaises())
            throw;
    }
}

void TComPort::DrainInput()
{
    const int waiting = platform_->InputQueueLength();
    if (waiting > 0) {
        std::vector<std::uint8_t> discarded(static_cast<std::size_t>(waiting));
        ReceiveWithLineStatus(discarded.data(), waiting);
    }
}

bool TComPort::EventThreadRunning() const
{
    return thread_ && thread_->Running();
}

void TComPort::DiscardStaleInput()
{
    if (!Connected() || EventThreadRunning())
        return;
    RunTransfer([this] { DrainInput(); });
}
