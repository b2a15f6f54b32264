// The event thread on Windows: it sets the port's event mask, then waits with
// WaitCommEvent for a port event or its stop signal. Any failure of the wait ends it; one that
// says the device is gone is handed over first as evHangUp. On its way out it empties the mask
// and clears both queues.

#include "serial/TComThread.h"

#include <system_error>

#include "serial/EComPort.h"
#include "serial/windows/CommApi.h"
#include "serial/windows/ComWatchedDevice.h"

namespace {

// Owns one manual-reset event.
class TEvent {
public:
    TEvent() : handle_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~TEvent()
    {
        if (handle_ != nullptr)
            ::CloseHandle(handle_);
    }
    TEvent(const TEvent&) = delete;
    TEvent& operator=(const TEvent&) = delete;
    HANDLE Get() const { return handle_; }

private:
    HANDLE handle_;
};

// The code a status query of the device fails with; ERROR_SUCCESS while it answers.
DWORD DeviceFailure(TCommApi& api, HANDLE device)
{
    DWORD errors = 0;
    COMSTAT status{};
    return api.ClearCommError(device, &errors, &status) ? ERROR_SUCCESS : api.LastError();
}

void WatchPort(const TComHandOff& handOff, TCommApi& api, HANDLE device, HANDLE stopSignal)
{
    TEvent waitDone;
    if (waitDone.Get() == nullptr)
        return;
    for (;;) {
        OVERLAPPED overlapped{};
        overlapped.hEvent = waitDone.Get();
        ::ResetEvent(waitDone.Get());
        DWORD mask = 0;
        DWORD error = ERROR_SUCCESS;
        if (!api.WaitCommEvent(device, &mask, &overlapped)) {
            error = api.LastError();
            if (error == ERROR_IO_PENDING) {
                const HANDLE signals[2] = {stopSignal, waitDone.Get()};
                const DWORD woken = ::WaitForMultipleObjects(2, signals, FALSE, INFINITE);
                if (woken != WAIT_OBJECT_0 + 1) {
                    // Stop: emptying the mask ends the pending wait (Windows: success, Wine:
                    // 995), which must be over before its OVERLAPPED goes away.
                    api.SetCommMask(device, 0);
                    DWORD ignored = 0;
                    api.GetOverlappedResult(device, &overlapped, &ignored, TRUE);
                    return;
                }
                DWORD ignored = 0;
                error = api.GetOverlappedResult(device, &overlapped, &ignored, FALSE) ? ERROR_SUCCESS
                                                                                      : api.LastError();
            }
        }
        if (error == ERROR_OPERATION_ABORTED) {
            // Not our stop (that took the branch above): Wine ends the wait so when the line
            // hangs up, and Windows may when the device goes. Whether it is gone, the device
            // itself tells.
            error = DeviceFailure(api, device);
            if (error == ERROR_SUCCESS)
                return;  // still there, yet nothing more to watch
        }
        if (error != ERROR_SUCCESS) {
            if (CommDeviceIsGone(error))
                handOff.HandOver(evHangUp);
            return;
        }
        if (::WaitForSingleObject(stopSignal, 0) == WAIT_OBJECT_0)
            return;
        const TComEvents events = mask & kAllComEvents;
        if (events != 0 && !handOff.HandOver(events))
            return;
    }
}

}  // namespace

struct TComThread::TStopSignal {
    TEvent event;
};

TComThread::TComThread(const TComWatchedDevice& device, TComPort& port, TComSyncTarget* target)
    : handOff_(port, target), stopSignal_(std::make_unique<TStopSignal>())
{
    if (stopSignal_->event.Get() == nullptr)
        throw EComPort(CE_OpenFailed, static_cast<int>(::GetLastError()));
    TCommApi& api = device.api;
    const HANDLE handle = device.handle;
    if (!api.SetCommMask(handle, device.mask))
        throw EComPort(CE_OpenFailed, static_cast<int>(api.LastError()));
    try {
        // The thread ends before this object does: Stop joins it.
        thread_ = std::thread([&handOff = handOff_, &api, handle, stopSignal = stopSignal_->event.Get()] {
            WatchPort(handOff, api, handle, stopSignal);
            // On the way out: no more events, and both queues' contents thrown away.
            api.SetCommMask(handle, 0);
            api.PurgeComm(handle, PURGE_RXCLEAR | PURGE_TXCLEAR);
            handOff.ThreadEnded();
        });
    } catch (const std::system_error& error) {
        throw EComPort(CE_OpenFailed, error.code().value());
    }
}

TComThread::~TComThread()
{
    Stop();
}

void TComThread::SignalStop() noexcept
{
    ::SetEvent(stopSignal_->event.Get());
}
