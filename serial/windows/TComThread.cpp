#include "serial/windows/TComThread.h"

#include <condition_variable>
#include <mutex>
#include <system_error>

#include "serial/EComPort.h"
#include "serial/TComPort.h"
#include "serial/TComSyncTarget.h"
#include "serial/windows/CommApi.h"

struct TComThread::THandOff {
    explicit THandOff(TComPort& owner) : port(owner) {}

    TComPort& port;
    std::mutex mutex;
    std::condition_variable changed;
    bool pending = false;   // the thread waits for `events` to be handled
    bool finished = false;  // the thread function has returned
    TComEvents events = 0;
    std::thread::id server;  // the thread running HandleEvents for the pending events, if any
};

bool CommDeviceIsGone(DWORD error)
{
    switch (error) {
    case ERROR_INVALID_FUNCTION:      // Wine's stub of a vanished device
    case ERROR_ACCESS_DENIED:         // a USB adapter pulled while open
    case ERROR_INVALID_HANDLE:
    case ERROR_NOT_READY:
    case ERROR_BAD_COMMAND:
    case ERROR_GEN_FAILURE:
    case ERROR_BROKEN_PIPE:           // the other end of Wine's pseudo-terminal closed
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_DEVICE_REMOVED:
        return true;
    default:
        return false;
    }
}

namespace {

using THandOff = TComThread::THandOff;

// Runs on the user-interface thread: handles the pending events, if any, and releases the
// event thread, also when handling throws (the exception then goes on to the caller).
void ServeHandOff(THandOff& handOff)
{
    TComEvents events = 0;
    {
        const std::lock_guard lock(handOff.mutex);
        if (!handOff.pending || handOff.server != std::thread::id())
            return;
        events = handOff.events;
        handOff.server = std::this_thread::get_id();
    }
    struct TRelease {
        THandOff& handOff;
        ~TRelease()
        {
            {
                const std::lock_guard lock(handOff.mutex);
                handOff.pending = false;
                handOff.server = std::thread::id();
            }
            handOff.changed.notify_all();
        }
    } release{handOff};
    handOff.port.HandleEvents(events);
}

bool HandOver(const std::shared_ptr<THandOff>& handOff, TComEvents events, TComSyncTarget* target)
{
    {
        const std::lock_guard lock(handOff->mutex);
        handOff->pending = true;
        handOff->events = events;
    }
    handOff->changed.notify_all();  // a Stop() already waiting serves it
    if (target != nullptr) {
        try {
            target->Post([weak = std::weak_ptr<THandOff>(handOff)] {
                if (const auto alive = weak.lock())
                    ServeHandOff(*alive);
            });
        } catch (...) {
            const std::lock_guard lock(handOff->mutex);
            handOff->pending = false;
            return false;
        }
    }
    std::unique_lock lock(handOff->mutex);
    handOff->changed.wait(lock, [&] { return !handOff->pending; });
    return true;
}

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

void WatchPort(const std::shared_ptr<THandOff>& handOff, TCommApi& api, HANDLE device, HANDLE stopSignal,
               TComSyncTarget* target)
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
        if (error != ERROR_SUCCESS) {
            if (CommDeviceIsGone(error))
                HandOver(handOff, evHangUp, target);
            return;  // 995 among others: the wait was ended for us, nothing more to watch
        }
        if (::WaitForSingleObject(stopSignal, 0) == WAIT_OBJECT_0)
            return;
        const TComEvents events = mask & kAllComEvents;
        if (events != 0 && !HandOver(handOff, events, target))
            return;
    }
}

}  // namespace

TComThread::TComThread(TCommApi& api, HANDLE device, TComEvents mask, TComPort& port, TComSyncTarget* target)
    : handOff_(std::make_shared<THandOff>(port)), stopSignal_(::CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
    if (stopSignal_ == nullptr)
        throw EComPort(CE_OpenFailed, static_cast<int>(::GetLastError()));
    if (!api.SetCommMask(device, mask)) {
        const DWORD error = api.LastError();
        ::CloseHandle(stopSignal_);
        throw EComPort(CE_OpenFailed, static_cast<int>(error));
    }
    try {
        thread_ = std::thread([handOff = handOff_, &api, device, stopSignal = stopSignal_, target] {
            WatchPort(handOff, api, device, stopSignal, target);
            // On the way out: no more events, and both queues' contents thrown away.
            api.SetCommMask(device, 0);
            api.PurgeComm(device, PURGE_RXCLEAR | PURGE_TXCLEAR);
            {
                const std::lock_guard lock(handOff->mutex);
                handOff->finished = true;
            }
            handOff->changed.notify_all();
        });
    } catch (const std::system_error& error) {
        ::CloseHandle(stopSignal_);
        throw EComPort(CE_OpenFailed, error.code().value());
    }
}

TComThread::~TComThread()
{
    Stop();
    if (stopSignal_ != nullptr)
        ::CloseHandle(stopSignal_);
}

void TComThread::Stop() noexcept
{
    if (!thread_.joinable())
        return;
    ::SetEvent(stopSignal_);

    std::unique_lock lock(handOff_->mutex);
    if (handOff_->server == std::this_thread::get_id()) {
        // Called from inside the hand-off being served: let the thread go now; the next thing
        // it sees is the stop signal.
        handOff_->pending = false;
        handOff_->changed.notify_all();
    }
    while (!handOff_->finished) {
        if (handOff_->pending && handOff_->server == std::thread::id()) {
            lock.unlock();
            try {
                ServeHandOff(*handOff_);
            } catch (...) {
                // The port is being released; a failed last drain changes nothing.
            }
            lock.lock();
            continue;
        }
        handOff_->changed.wait(lock);
    }
    lock.unlock();
    thread_.join();
}

bool TComThread::Running() const
{
    const std::lock_guard lock(handOff_->mutex);
    return !handOff_->finished;
}
