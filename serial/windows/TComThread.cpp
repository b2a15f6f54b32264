// The event thread on Windows: it sets the port's event mask, then waits with
// WaitCommEvent for a port event or its stop signal. A failed wait is the device's loss only
// when the device no longer answers a status query either (then evHangUp is handed over and
// the watch ends); on a device that still answers, the wait is made again, but three failures
// within a second end the watch and leave the port open. A stop never waits long for a driver:
// see EndPendingWait. On its way out the thread empties the mask and, when stopped, clears
// both queues; unless it had to leave its wait to the driver: then it touches nothing of the
// port's any more, and the port closes the handle before it waits, a bounded time, for the
// thread's end (Windows holds a thread's exit until the driver completes what it left pending).
// A thread that left its wait frees the wait's record once the driver completes it, most often
// at that close.

#include "serial/TComThread.h"

#include <atomic>
#include <memory>
#include <system_error>

#include "serial/SystemCodeMeaning.h"
#include "serial/windows/CommApi.h"
#include "serial/windows/ComWatchedDevice.h"
#include "serial/windows/SystemFailure.h"

namespace {

// How long a stop waits for the pending wait to end once the mask is emptied, and again once
// it is cancelled. Working drivers end it within a few milliseconds.
constexpr DWORD kStopGraceMilliseconds = 200;

// How long the end of a thread that left its wait to the driver is waited for, once the handle
// is closed (a driver completes what is pending at the close's clean-up).
constexpr DWORD kLeftThreadEndMilliseconds = 500;

// How long a thread that left its wait to the driver waits, on its own, for the driver to
// complete it; a wait still pending by then keeps its record for good.
constexpr DWORD kLeftWaitCompletionMilliseconds = 10000;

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

// What the system writes when a port-event wait ends: the OVERLAPPED, its event and the mask.
// It lives on the heap so that a wait the driver never ends can be left behind with it intact.
struct TWaitRecord {
    OVERLAPPED overlapped{};
    DWORD mask = 0;
    TEvent done;

    void Arm()
    {
        overlapped = OVERLAPPED{};
        overlapped.hEvent = done.Get();
        mask = 0;
        ::ResetEvent(done.Get());
    }
    bool Ended(DWORD milliseconds) const { return ::WaitForSingleObject(done.Get(), milliseconds) == WAIT_OBJECT_0; }
};

// Ends the pending wait for a stop, in bounded time. Emptying the mask ends it (Windows: with
// success, Wine: with 995); a driver that ignores that (a half-removed adapter) is asked to
// cancel it. True when the wait is over; false when the driver ended it neither way, and may
// still write the record at any later time, when it finally completes or the handle closes.
bool EndPendingWait(TCommApi& api, HANDLE device, TWaitRecord& wait)
{
    if (api.SetCommMask(device, 0) && wait.Ended(kStopGraceMilliseconds))
        return true;
    api.CancelIoEx(device, &wait.overlapped);
    return wait.Ended(kStopGraceMilliseconds);
}

// The failed waits of a device that still answers: each is made again, but the third within a
// second ends the watch, so that a driver that fails every wait cannot make the thread spin.
class TFailedWaits {
public:
    // Counts a failure now; false when it is the third within a second.
    bool MayWaitAgain()
    {
        const ULONGLONG now = ::GetTickCount64();
        times_[count_ % kLimit] = now;
        ++count_;
        return count_ < kLimit || now - times_[count_ % kLimit] >= 1000;
    }

private:
    static constexpr unsigned kLimit = 3;
    ULONGLONG times_[kLimit] = {};
    unsigned count_ = 0;
};

bool StopSignalled(HANDLE stopSignal)
{
    return ::WaitForSingleObject(stopSignal, 0) == WAIT_OBJECT_0;
}

// Watches until the port stops the watch or the watch ends by itself; then the wait's record,
// when the wait had to be left to the driver, which may still write it.
std::unique_ptr<TWaitRecord> WatchPort(const TComHandOff& handOff, TCommApi& api, HANDLE device, HANDLE stopSignal)
{
    auto wait = std::make_unique<TWaitRecord>();
    if (wait->done.Get() == nullptr)
        return nullptr;
    TFailedWaits failedWaits;
    for (;;) {
        // A stop that came while a hand-off was served (a drain that let go of a lost device)
        // must not start a wait on the dead handle that the driver may never end.
        if (StopSignalled(stopSignal))
            return nullptr;
        wait->Arm();
        DWORD error = ERROR_SUCCESS;
        if (!api.WaitCommEvent(device, &wait->mask, &wait->overlapped)) {
            error = api.LastError();
            const TSystemCodeMeaning meaning = SystemCodeMeaning(static_cast<int>(error), TSystemCodeOrigin::OpenPort);
            if (meaning == TSystemCodeMeaning::Pending) {
                const HANDLE signals[2] = {stopSignal, wait->done.Get()};
                const DWORD woken = ::WaitForMultipleObjects(2, signals, FALSE, INFINITE);
                DWORD ignored = 0;
                if (woken != WAIT_OBJECT_0 + 1) {
                    // A wait the driver did not end is left to it, record and all, so that
                    // whatever it writes later lands in memory still ours.
                    if (!EndPendingWait(api, device, *wait))
                        return wait;
                    api.GetOverlappedResult(device, &wait->overlapped, &ignored, FALSE);
                    return nullptr;
                }
                error = api.GetOverlappedResult(device, &wait->overlapped, &ignored, FALSE) ? ERROR_SUCCESS
                                                                                           : api.LastError();
            }
        }
        if (StopSignalled(stopSignal))
            return nullptr;
        if (error != ERROR_SUCCESS) {
            if (CommDeviceIsGone(api, device, error)) {
                handOff.HandOver(evHangUp);
                return nullptr;
            }
            if (!failedWaits.MayWaitAgain())
                return nullptr;
            continue;
        }
        const TComEvents events = wait->mask & kAllComEvents;
        if (events != 0 && !handOff.HandOver(events))
            return nullptr;
    }
}

// What the thread and its TComThread share on the heap, so that a thread let go of can still
// reach it: whether the wait was left to the driver, and the thread's own handle, through
// which its end is awaited.
class TThreadEnd {
public:
    ~TThreadEnd()
    {
        if (thread_ != nullptr)
            ::CloseHandle(thread_);
    }

    // On the thread, first thing.
    void KnowCurrentThread()
    {
        HANDLE own = nullptr;
        if (::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(), &own, SYNCHRONIZE,
                              FALSE, 0))
            thread_ = own;
    }
    // Whether the thread has ended within `milliseconds`; false when its handle is unknown.
    bool EndedWithin(DWORD milliseconds) const
    {
        return thread_ != nullptr && ::WaitForSingleObject(thread_, milliseconds) == WAIT_OBJECT_0;
    }

    std::atomic<bool> waitLeftToDriver{false};

private:
    HANDLE thread_ = nullptr;
};

}  // namespace

struct TComThread::TStopSignal {
    TEvent event;
    std::shared_ptr<TThreadEnd> end = std::make_shared<TThreadEnd>();
};

TComThread::TComThread(const TComWatchedDevice& device, TComPort& port, TComSyncTarget* target)
    : handOff_(port, target), stopSignal_(std::make_unique<TStopSignal>())
{
    if (stopSignal_->event.Get() == nullptr)
        RaiseSystemFailure(CE_OpenFailed);
    TCommApi& api = device.api;
    const HANDLE handle = device.handle;
    if (!api.SetCommMask(handle, device.mask))
        RaiseSystemFailure(CE_OpenFailed, api.LastError());
    try {
        // The thread ends before this object does (Stop joins it), or, once it has left its
        // wait to the driver, uses nothing of this object's but `end`, which it shares.
        thread_ = std::thread([&handOff = handOff_, &api, handle, stopSignal = stopSignal_->event.Get(),
                               end = stopSignal_->end] {
            end->KnowCurrentThread();
            if (std::unique_ptr<TWaitRecord> left = WatchPort(handOff, api, handle, stopSignal)) {
                // Not the handle (the next Open may get its value), nor this object, which
                // may be gone before the driver lets the thread end.
                end->waitLeftToDriver = true;
                handOff.ThreadEnded();
                if (!left->Ended(kLeftWaitCompletionMilliseconds))
                    left.release();  // the driver may write it at any later time: leaked on purpose
                return;
            }
            // On the way out: no more events, and when stopped, both queues' contents thrown
            // away. A watch that ended by itself leaves them alone: an operation may be under
            // way, and its frame or the module's answer would go with them.
            api.SetCommMask(handle, 0);
            if (StopSignalled(stopSignal))
                api.PurgeComm(handle, PURGE_RXCLEAR | PURGE_TXCLEAR);
            handOff.ThreadEnded();
        });
    } catch (const std::system_error& error) {
        RaiseSystemFailure(CE_OpenFailed, static_cast<DWORD>(error.code().value()));
    }
}

TComThread::~TComThread()
{
    Stop();
    if (!thread_.joinable())
        return;
    // It left its wait to the driver, and the port has closed the handle since: a working
    // driver completes the wait at that close, and the thread ends at once.
    if (stopSignal_->end->EndedWithin(kLeftThreadEndMilliseconds))
        thread_.join();
    else
        thread_.detach();  // it frees the wait's record if the driver completes the wait in time
}

bool TComThread::LeftAWaitToTheDriver() const
{
    return stopSignal_->end->waitLeftToDriver;
}

void TComThread::SignalStop() noexcept
{
    ::SetEvent(stopSignal_->event.Get());
}
