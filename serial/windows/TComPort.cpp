#include "serial/TComPort.h"

#include <windows.h>

#include <cstdint>
#include <vector>

#include "serial/EComPort.h"
#include "serial/TComPortTransfer.h"
#include "serial/windows/CommApi.h"
#include "serial/windows/CommSettings.h"
#include "serial/windows/ExclusiveDevice.h"
#include "serial/windows/WideText.h"
#include "serial/TComThread.h"
#include "serial/TComTransferObserver.h"
#include "serial/windows/ComWatchedDevice.h"

namespace {

[[noreturn]] void Raise(TComErrorNumber number, DWORD error)
{
    throw EComPort(number, static_cast<int>(error));
}

// Owns the completion signal of one transfer record.
class TTransferRecord {
public:
    explicit TTransferRecord(TComErrorNumber failure)
    {
        overlapped_.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (overlapped_.hEvent == nullptr)
            Raise(failure, ::GetLastError());
    }
    ~TTransferRecord() { ::CloseHandle(overlapped_.hEvent); }
    TTransferRecord(const TTransferRecord&) = delete;
    TTransferRecord& operator=(const TTransferRecord&) = delete;
    OVERLAPPED* Get() { return &overlapped_; }

private:
    OVERLAPPED overlapped_{};
};

// Every transfer goes the same way: start it overlapped, wait with no limit of our own (the
// port's time-outs end it), and take its result. `start` is the ReadFile or WriteFile call.
template <typename Start>
DWORD RunOverlapped(TCommApi& api, HANDLE device, TComErrorNumber failure, Start&& start)
{
    TTransferRecord record(failure);
    DWORD transferred = 0;
    if (!start(record.Get())) {
        const DWORD error = api.LastError();
        if (error != ERROR_IO_PENDING)
            Raise(failure, error);
    }
    if (!api.GetOverlappedResult(device, record.Get(), &transferred, TRUE)) {
        const DWORD error = api.LastError();
        // Wine ends a read at its total time-out with ERROR_TIMEOUT (and no bytes) where
        // Windows reports success with what arrived: both are a time-out, not a failure.
        if (error != ERROR_TIMEOUT)
            Raise(failure, error);
    }
    return transferred;
}

DWORD BytesWaiting(TCommApi& api, HANDLE device)
{
    DWORD errors = 0;
    COMSTAT status{};
    if (!api.ClearCommError(device, &errors, &status))
        Raise(CE_ClearComFailed, api.LastError());
    return status.cbInQue;
}

// The whole line, the speed `rate` included, handed to the device.
void ApplySpeedAndLine(TCommApi& api, HANDLE device, TBaudRate rate, const TComSettings& settings,
                       TComTransferObserver* observer)
{
    const std::uint32_t bitsPerSecond = BaudRateToBitsPerSecond(rate, settings.CustomBaudRate);
    DCB dcb = BuildDcb(settings, bitsPerSecond);
    if (!api.SetCommState(device, &dcb))
        Raise(CE_SetStateFailed, api.LastError());
    if (observer != nullptr)
        observer->LineSpeedSet(bitsPerSecond);
}

void ApplyTimeoutsTo(TCommApi& api, HANDLE device, const TComTimeouts& settings)
{
    COMMTIMEOUTS timeouts = BuildCommTimeouts(settings);
    if (!api.SetCommTimeouts(device, &timeouts))
        Raise(CE_SetTimeoutsFailed, api.LastError());
}

void ReadModemStatus(TCommApi& api, HANDLE device)
{
    DWORD status = 0;
    if (!api.GetCommModemStatus(device, &status))
        Raise(CE_ModemStatFailed, api.LastError());
}

}  // namespace

std::string DevicePathForPort(const std::string& port)
{
    return "\\\\.\\" + port;
}

// Nothing beyond the device so far.
struct TComPort::TPlatform {};

void TComPort::TDropDevice::operator()(TExclusiveDevice* device) const noexcept
{
    delete device;
}

void TComPort::TDropPlatform::operator()(TPlatform* platform) const noexcept
{
    delete platform;
}

TComPort::TComPort() = default;

int TComPort::InvalidArgumentCode()
{
    return ERROR_INVALID_PARAMETER;
}

bool TComPort::DeviceIsGone(const EComPort&)
{
    return CommDeviceIsGone(device_->Api(), device_->Handle());
}

void TComPort::ApplyBaudRate()
{
    ApplySpeedAndLine(device_->Api(), device_->Handle(), baudRate_, settings_, observer_);
}

void TComPort::ApplyTimeouts()
{
    ApplyTimeoutsTo(device_->Api(), device_->Handle(), settings_.Timeouts);
}

void TComPort::Open()
{
    if (Connected())
        return;

    TCommApi& api = CommApi();
    std::unique_ptr<TExclusiveDevice, TDropDevice> device(new TExclusiveDevice(api, Widen(DevicePathForPort(port_))));
    const HANDLE handle = device->Handle();

    if (!api.SetupComm(handle, static_cast<DWORD>(settings_.Buffer.InputSize),
                       static_cast<DWORD>(settings_.Buffer.OutputSize)))
        Raise(CE_SetupComFailed, api.LastError());
    ApplySpeedAndLine(api, handle, baudRate_, settings_, observer_);
    ApplyTimeoutsTo(api, handle, settings_.Timeouts);

    auto thread = std::make_unique<TComThread>(TComWatchedDevice{api, handle, settings_.Events}, *this, syncTarget_);
    device_ = std::move(device);
    thread_ = std::move(thread);

    // Once each for CTS, DSR and carrier detect; only listeners would care, and there are none.
    // A failure leaves the port open with its thread running.
    for (int line = 0; line < 3; ++line)
        ReadModemStatus(api, handle);
}

void TComPort::Close()
{
    if (!Connected())
        return;
    TCommApi& api = device_->Api();
    // A device that is gone cannot be purged, but must still be let go of.
    if (!api.PurgeComm(device_->Handle(), PURGE_TXABORT | PURGE_RXABORT)) {
        const DWORD error = api.LastError();
        if (!CommDeviceIsGone(api, device_->Handle()))
            Raise(CE_PurgeFailed, error);
    }
    ReleaseDevice();
}

void TComPort::LetGoOfLostDevice() noexcept
{
    ReleaseDevice();
}

int TComPort::WriteToDevice(const void* buffer, int count)
{
    TCommApi& api = device_->Api();
    const HANDLE handle = device_->Handle();
    const DWORD size = count > 0 ? static_cast<DWORD>(count) : 0;
    const int written = static_cast<int>(RunOverlapped(api, handle, CE_WriteFailed, [&](OVERLAPPED* overlapped) {
        return api.WriteFile(handle, buffer, size, nullptr, overlapped);
    }));
    if (observer_ != nullptr && written > 0)
        observer_->Sent(static_cast<const std::uint8_t*>(buffer), written);
    return written;
}

int TComPort::ReadFromDevice(void* buffer, int count)
{
    TCommApi& api = device_->Api();
    const HANDLE handle = device_->Handle();
    const DWORD size = count > 0 ? static_cast<DWORD>(count) : 0;
    const DWORD received = RunOverlapped(api, handle, CE_ReadFailed, [&](OVERLAPPED* overlapped) {
        return api.ReadFile(handle, buffer, size, nullptr, overlapped);
    });
    if (observer_ != nullptr) {
        // The device hands the whole transfer over as one chunk; fewer bytes than asked means
        // the read ended at its time-out.
        if (received > 0)
            observer_->Received(static_cast<const std::uint8_t*>(buffer), static_cast<int>(received));
        if (count > 0 && received < size)
            observer_->ReadTimedOut(count, static_cast<int>(received));
    }
    // The line status after the transfer; the query also clears the device's line errors.
    BytesWaiting(api, handle);
    return static_cast<int>(received);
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
            TCommApi& api = device_->Api();
            const HANDLE handle = device_->Handle();
            if ((events & evError) != 0)
                BytesWaiting(api, handle);
            if ((events & evRxChar) != 0)
                DrainInput();
            if ((events & (evCTS | evDSR | evRLSD)) != 0 && Connected())
                ReadModemStatus(device_->Api(), device_->Handle());
        });
    } catch (const EComPort& failure) {
        // Nothing was asked of the port: a device found gone while idle is let go of without a
        // message, as a hang-up the event thread hands over is, whichever of the two sees it first.
        if (!failure.DeviceGone())
            throw;
    }
}

void TComPort::DrainInput()
{
    const DWORD waiting = BytesWaiting(device_->Api(), device_->Handle());
    if (waiting > 0) {
        std::vector<std::uint8_t> discarded(waiting);
        ReadFromDevice(discarded.data(), static_cast<int>(waiting));
    }
}

