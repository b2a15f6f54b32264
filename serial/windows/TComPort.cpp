#include "serial/TComPort.h"

#include <windows.h>

#include <cstdint>

#include "serial/EComPort.h"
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

}  // namespace

std::string DevicePathForPort(const std::string& port)
{
    // A name already in the device namespace (\\.\COM10, as technicians type for ports above
    // COM9) is a path: prefixing it again would name nothing.
    if (port.rfind("\\\\", 0) == 0)
        return port;
    return "\\\\.\\" + port;
}

// Nothing beyond the device so far.
struct TComPort::TPlatform {};

// The exclusively opened device, under the name the shared header gives it.
struct TComPort::TDevice : TExclusiveDevice {
    using TExclusiveDevice::TExclusiveDevice;
};

void TComPort::TDropDevice::operator()(TDevice* device) const noexcept
{
    delete device;
}

void TComPort::TDropPlatform::operator()(TPlatform* platform) const noexcept
{
    delete platform;
}

TComPort::TComPort() = default;

// Under Wine the idle drain meets a hang-up before the event thread does about every other
// time: letting go without a message keeps the two ways of finding it the same.
bool TComPort::IdleLossRaises()
{
    return false;
}

int TComPort::InvalidArgumentCode()
{
    return ERROR_INVALID_PARAMETER;
}

bool TComPort::DeviceIsGone(const EComPort&)
{
    return CommDeviceIsGone(device_->Api(), device_->Handle());
}

TComPort::TDevicePointer TComPort::OpenDevice()
{
    return TDevicePointer(new TDevice(CommApi(), Widen(DevicePathForPort(port_))));
}

void TComPort::PrepareDevice(TDevice& device)
{
    if (!device.Api().SetupComm(device.Handle(), static_cast<DWORD>(settings_.Buffer.InputSize),
                                static_cast<DWORD>(settings_.Buffer.OutputSize)))
        Raise(CE_SetupComFailed, device.Api().LastError());
}

void TComPort::SetLine(TDevice& device, std::uint32_t bitsPerSecond)
{
    DCB dcb = BuildDcb(settings_, bitsPerSecond);
    if (!device.Api().SetCommState(device.Handle(), &dcb))
        Raise(CE_SetStateFailed, device.Api().LastError());
}

void TComPort::SetDeviceTimeouts(TDevice& device)
{
    COMMTIMEOUTS timeouts = BuildCommTimeouts(settings_.Timeouts);
    if (!device.Api().SetCommTimeouts(device.Handle(), &timeouts))
        Raise(CE_SetTimeoutsFailed, device.Api().LastError());
}

std::unique_ptr<TComThread> TComPort::StartWatching(TDevice& device)
{
    return std::make_unique<TComThread>(TComWatchedDevice{device.Api(), device.Handle(), settings_.Events}, *this,
                                        syncTarget_);
}

void TComPort::ReadModemStatus()
{
    // Once each for CTS, DSR and carrier detect.
    for (int line = 0; line < 3; ++line) {
        DWORD status = 0;
        if (!device_->Api().GetCommModemStatus(device_->Handle(), &status))
            Raise(CE_ModemStatFailed, device_->Api().LastError());
    }
}

void TComPort::PurgeDevice()
{
    if (!device_->Api().PurgeComm(device_->Handle(), PURGE_TXABORT | PURGE_RXABORT))
        Raise(CE_PurgeFailed, device_->Api().LastError());
}

// The purge of Close would fail on a device that is gone; nothing waits for unsent output.
void TComPort::DropUnsentOutput() noexcept {}

int TComPort::SendToDevice(const void* buffer, int count)
{
    TCommApi& api = device_->Api();
    const HANDLE handle = device_->Handle();
    const DWORD size = count > 0 ? static_cast<DWORD>(count) : 0;
    return static_cast<int>(RunOverlapped(api, handle, CE_WriteFailed, [&](OVERLAPPED* overlapped) {
        return api.WriteFile(handle, buffer, size, nullptr, overlapped);
    }));
}

int TComPort::ReceiveFromDevice(void* buffer, int count)
{
    TCommApi& api = device_->Api();
    const HANDLE handle = device_->Handle();
    const DWORD size = count > 0 ? static_cast<DWORD>(count) : 0;
    const DWORD received = RunOverlapped(api, handle, CE_ReadFailed, [&](OVERLAPPED* overlapped) {
        return api.ReadFile(handle, buffer, size, nullptr, overlapped);
    });
    // The device hands the whole transfer over as one chunk.
    if (observer_ != nullptr && received > 0)
        observer_->Received(static_cast<const std::uint8_t*>(buffer), static_cast<int>(received));
    return static_cast<int>(received);
}

int TComPort::BytesWaiting()
{
    DWORD errors = 0;
    COMSTAT status{};
    if (!device_->Api().ClearCommError(device_->Handle(), &errors, &status))
        Raise(CE_ClearComFailed, device_->Api().LastError());
    return static_cast<int>(status.cbInQue);
}
