#include "serial/ComPortPlatform.h"

#include <windows.h>

#include <cstdint>

#include "serial/EComPort.h"
#include "serial/SystemCodeMeaning.h"
#include "serial/TComPort.h"
#include "serial/windows/CommApi.h"
#include "serial/windows/CommSettings.h"
#include "serial/windows/ExclusiveDevice.h"
#include "serial/windows/SystemFailure.h"
#include "serial/windows/WideText.h"
#include "serial/TComThread.h"
#include "serial/TComTransferObserver.h"
#include "serial/windows/ComWatchedDevice.h"

namespace {

// Owns the completion signal of one transfer record.
class TTransferRecord {
public:
    explicit TTransferRecord(TComErrorNumber failure)
    {
        overlapped_.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (overlapped_.hEvent == nullptr)
            RaiseSystemFailure(failure, ::GetLastError());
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
        if (SystemCodeMeaning(static_cast<int>(error), TSystemCodeOrigin::OpenPort) != TSystemCodeMeaning::Pending)
            RaiseSystemFailure(failure, error);
    }
    if (!api.GetOverlappedResult(device, record.Get(), &transferred, TRUE)) {
        const DWORD error = api.LastError();
        // Wine ends a read at its total time-out this way (and with no bytes) where Windows
        // reports success with what arrived: both are a time-out, not a failure.
        if (SystemCodeMeaning(static_cast<int>(error), TSystemCodeOrigin::OpenPort) != TSystemCodeMeaning::TimedOut)
            RaiseSystemFailure(failure, error);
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
struct TComPortPlatform::TState {};

// The exclusively opened device, under the name the shared header gives it.
struct TComPortPlatform::TDevice : TExclusiveDevice {
    using TExclusiveDevice::TExclusiveDevice;
};

TComPortPlatform::TComPortPlatform(TComPort& port) : port_(port), state_(std::make_unique<TState>()) {}

TComPortPlatform::~TComPortPlatform() = default;

bool TComPortPlatform::DeviceIsGone(const EComPort&)
{
    return CommDeviceIsGone(device_->Api(), device_->Handle());
}

void TComPortPlatform::OpenDevice()
{
    device_ = std::make_unique<TDevice>(CommApi(), Widen(DevicePathForPort(port_.Port())));
}

void TComPortPlatform::PrepareDevice()
{
    const TComBuffer& queues = port_.Settings().Buffer;
    if (!device_->Api().SetupComm(device_->Handle(), static_cast<DWORD>(queues.InputSize),
                                  static_cast<DWORD>(queues.OutputSize)))
        RaiseSystemFailure(CE_SetupComFailed, device_->Api().LastError());
}

void TComPortPlatform::SetLine(std::uint32_t bitsPerSecond)
{
    DCB dcb = BuildDcb(port_.Settings(), bitsPerSecond);
    if (!device_->Api().SetCommState(device_->Handle(), &dcb))
        RaiseSystemFailure(CE_SetStateFailed, device_->Api().LastError());
}

void TComPortPlatform::SetDeviceTimeouts()
{
    COMMTIMEOUTS timeouts = BuildCommTimeouts(port_.Settings().Timeouts);
    if (!device_->Api().SetCommTimeouts(device_->Handle(), &timeouts))
        RaiseSystemFailure(CE_SetTimeoutsFailed, device_->Api().LastError());
}

std::unique_ptr<TComThread> TComPortPlatform::StartEventThread()
{
    const TComWatchedDevice watched{device_->Api(), device_->Handle(), port_.Settings().Events};
    return std::make_unique<TComThread>(watched, port_, port_.syncTarget_);
}

void TComPortPlatform::ReadModemLines()
{
    // Once each for CTS, DSR and carrier detect.
    for (int line = 0; line < 3; ++line) {
        DWORD status = 0;
        if (!device_->Api().GetCommModemStatus(device_->Handle(), &status))
            RaiseSystemFailure(CE_ModemStatFailed, device_->Api().LastError());
    }
}

void TComPortPlatform::PurgeDevice()
{
    if (!device_->Api().PurgeComm(device_->Handle(), PURGE_TXABORT | PURGE_RXABORT))
        RaiseSystemFailure(CE_PurgeFailed, device_->Api().LastError());
}

// The purge of Close would fail on a device that is gone; nothing waits for unsent output.
void TComPortPlatform::DropUnsentOutput() noexcept {}

void TComPortPlatform::CloseDevice() noexcept
{
    device_.reset();
}

int TComPortPlatform::Send(const void* buffer, int count)
{
    TCommApi& api = device_->Api();
    const HANDLE handle = device_->Handle();
    const DWORD size = count > 0 ? static_cast<DWORD>(count) : 0;
    return static_cast<int>(RunOverlapped(api, handle, CE_WriteFailed, [&](OVERLAPPED* overlapped) {
        return api.WriteFile(handle, buffer, size, nullptr, overlapped);
    }));
}

int TComPortPlatform::Receive(void* buffer, int count)
{
    TCommApi& api = device_->Api();
    const HANDLE handle = device_->Handle();
    const DWORD size = count > 0 ? static_cast<DWORD>(count) : 0;
    const DWORD received = RunOverlapped(api, handle, CE_ReadFailed, [&](OVERLAPPED* overlapped) {
        return api.ReadFile(handle, buffer, size, nullptr, overlapped);
    });
    // The device hands the whole transfer over as one chunk.
    if (port_.observer_ != nullptr && received > 0)
        port_.observer_->Received(static_cast<const std::uint8_t*>(buffer), static_cast<int>(received));
    return static_cast<int>(received);
}

int TComPortPlatform::InputQueueLength()
{
    DWORD errors = 0;
    COMSTAT status{};
    if (!device_->Api().ClearCommError(device_->Handle(), &errors, &status))
        RaiseSystemFailure(CE_ClearComFailed, device_->Api().LastError());
    return static_cast<int>(status.cbInQue);
}

// The same call as the queue's length: ClearCommError reports and clears the line errors.
void TComPortPlatform::QueryLineStatus()
{
    InputQueueLength();
}
