#include "tests/windows/FakeCommApi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>

struct TFakeCommApi::TPendingRequest {
    TPendingRequest(OVERLAPPED* record, void* readInto, DWORD size)
        : overlapped(record), event(record->hEvent), data(readInto), count(size)
    {
    }

    void End()
    {
        {
            const std::lock_guard lock(mutex);
            done = true;
        }
        ended.notify_all();
    }
    void AwaitEnd()
    {
        std::unique_lock lock(mutex);
        ended.wait(lock, [this] { return done; });
    }

    OVERLAPPED* overlapped;
    HANDLE event;  // the record's, kept apart: the record itself may be gone
    void* data;    // where a read writes
    DWORD count;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
};

namespace {

// Windows holds the end of a thread whose request is still pending until the driver completes
// it; the fake's event waits do the same to the thread that made them, from a fiber-local
// storage callback, which the system runs as the thread ends.
struct TThreadEndHold {
    std::vector<std::shared_ptr<TFakeCommApi::TPendingRequest>> requests;
};

void WINAPI AwaitHeldRequests(void* value)
{
    const auto* hold = static_cast<TThreadEndHold*>(value);
    for (const auto& request : hold->requests)
        request->AwaitEnd();
    delete hold;
}

// The calling thread's hold, made at its first use.
TThreadEndHold& ThreadEndHold()
{
    static const DWORD slot = ::FlsAlloc(AwaitHeldRequests);
    auto* hold = static_cast<TThreadEndHold*>(::FlsGetValue(slot));
    if (hold == nullptr) {
        hold = new TThreadEndHold;
        ::FlsSetValue(slot, hold);
    }
    return *hold;
}

thread_local DWORD lastError = 0;
HANDLE const kFakeHandle = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(0x3070));

std::string Narrow(const wchar_t* text)
{
    std::string narrow;
    for (; *text != 0; ++text)
        narrow += static_cast<char>(*text);
    return narrow;
}

}  // namespace

TFakeCommApi::~TFakeCommApi()
{
    EndHangingCloses();
    std::unique_lock lock(mutex_);
    closing_.wait(lock, [this] { return closesInside_ == 0; });
    if (pendingWaitRequest_)
        pendingWaitRequest_->End();
    for (const auto& transfer : hangingTransfers_)
        transfer->End();
}

void TFakeCommApi::EndHangingCloses()
{
    const std::lock_guard lock(mutex_);
    ending_ = true;
    closing_.notify_all();
}

void TFakeCommApi::Fail(const std::string& function, DWORD code)
{
    const std::lock_guard lock(mutex_);
    failures_[function] = code;
}

void TFakeCommApi::FailOnce(const std::string& function, DWORD code)
{
    const std::lock_guard lock(mutex_);
    failuresOnce_[function] = code;
}

void TFakeCommApi::Heal()
{
    const std::lock_guard lock(mutex_);
    failures_.clear();
    failuresOnce_.clear();
}

void TFakeCommApi::Input(const std::vector<std::uint8_t>& bytes)
{
    const std::lock_guard lock(mutex_);
    input_.insert(input_.end(), bytes.begin(), bytes.end());
}

void TFakeCommApi::Arrive(DWORD events)
{
    const std::lock_guard lock(mutex_);
    if (pendingWait_ == nullptr) {
        // Windows keeps the events and reports them at the next wait.
        keptEvents_ |= events;
        return;
    }
    *pendingMask_ = events & mask_;
    EndPendingWait(TResult{});
}

bool TFakeCommApi::EndWait(DWORD error)
{
    // The event thread makes its wait a moment after Open returns, or after the last one ended.
    for (int tries = 0; tries < 200; ++tries) {
        {
            const std::lock_guard lock(mutex_);
            if (pendingWait_ != nullptr) {
                EndPendingWait(TResult{FALSE, error, 0});
                return true;
            }
        }
        ::Sleep(5);
    }
    return false;
}

bool TFakeCommApi::WaitPending()
{
    for (int tries = 0; tries < 200; ++tries) {
        {
            const std::lock_guard lock(mutex_);
            if (pendingWait_ != nullptr)
                return true;
        }
        ::Sleep(5);
    }
    return false;
}

std::vector<std::string> TFakeCommApi::Calls()
{
    const std::lock_guard lock(mutex_);
    return calls_;
}

DCB TFakeCommApi::LastDcb()
{
    const std::lock_guard lock(mutex_);
    return dcb_;
}

COMMTIMEOUTS TFakeCommApi::LastTimeouts()
{
    const std::lock_guard lock(mutex_);
    return timeouts_;
}

TFakeCommApi::TOpenArguments TFakeCommApi::LastOpen()
{
    const std::lock_guard lock(mutex_);
    return open_;
}

std::size_t TFakeCommApi::InputLeft()
{
    const std::lock_guard lock(mutex_);
    return input_.size();
}

bool TFakeCommApi::Fails(const std::string& call)
{
    calls_.push_back(call);
    const std::string function = call.substr(0, call.find('('));
    if (const auto once = failuresOnce_.find(function); once != failuresOnce_.end()) {
        lastError = once->second;
        failuresOnce_.erase(once);
        return true;
    }
    const auto failure = failures_.find(function);
    if (failure == failures_.end())
        return false;
    lastError = failure->second;
    return true;
}

void TFakeCommApi::EndPendingWait(TResult result)
{
    results_[pendingWait_] = result;
    ::SetEvent(pendingWait_->hEvent);
    pendingWaitRequest_->End();
    pendingWait_ = nullptr;
    pendingWaitRequest_.reset();
}

void TFakeCommApi::CompleteKept(TPendingRequest& request, TResult result)
{
    // A record that was freed has its event closed with it.
    DWORD flags = 0;
    if (!::GetHandleInformation(request.event, &flags)) {
        ADD_FAILURE() << "the driver completed a request whose record had been freed";
    } else {
        results_[request.overlapped] = result;
        ::SetEvent(request.event);
    }
    request.End();
}

BOOL TFakeCommApi::Complete(OVERLAPPED* overlapped, TResult result)
{
    // Windows may answer an overlapped transfer that ends at once like one that ended later,
    // or with its result at once; either way the record is completed and its event set.
    results_[overlapped] = result;
    ::SetEvent(overlapped->hEvent);
    if (completeAtOnce) {
        lastError = result.error;
        return result.ok;
    }
    lastError = ERROR_IO_PENDING;
    return FALSE;
}

HANDLE TFakeCommApi::OpenPort(const wchar_t* device, DWORD access, DWORD shareMode, DWORD disposition, DWORD flags)
{
    const std::lock_guard lock(mutex_);
    open_ = TOpenArguments{access, shareMode, disposition, flags};
    return Fails("OpenPort(" + Narrow(device) + ")") ? INVALID_HANDLE_VALUE : kFakeHandle;
}

BOOL TFakeCommApi::CloseHandle(HANDLE)
{
    std::unique_lock lock(mutex_);
    if (Fails("CloseHandle"))
        return FALSE;
    if (closeHangs) {
        ++closesInside_;
        closing_.wait(lock, [this] { return ending_; });
        --closesInside_;
        closing_.notify_all();
        return TRUE;
    }
    // The driver's clean-up: what is still pending completes, cancelled.
    if (pendingWait_ != nullptr && closeEndsWait) {
        CompleteKept(*pendingWaitRequest_, TResult{FALSE, ERROR_OPERATION_ABORTED, 0});
        pendingWait_ = nullptr;
        pendingWaitRequest_.reset();
    }
    for (const auto& transfer : hangingTransfers_) {
        DWORD flags = 0;
        const DWORD late = std::min<DWORD>(transfer->count, static_cast<DWORD>(lateInput.size()));
        if (transfer->data != nullptr && ::GetHandleInformation(transfer->event, &flags))
            std::copy_n(lateInput.begin(), late, static_cast<std::uint8_t*>(transfer->data));
        CompleteKept(*transfer, TResult{FALSE, ERROR_OPERATION_ABORTED, transfer->data != nullptr ? late : 0});
    }
    hangingTransfers_.clear();
    return TRUE;
}

BOOL TFakeCommApi::SetupComm(HANDLE, DWORD in, DWORD out)
{
    const std::lock_guard lock(mutex_);
    return !Fails("SetupComm(" + std::to_string(in) + "," + std::to_string(out) + ")");
}

BOOL TFakeCommApi::GetCommState(HANDLE, DCB* dcb)
{
    const std::lock_guard lock(mutex_);
    if (Fails("GetCommState"))
        return FALSE;
    *dcb = dcb_;
    return TRUE;
}

BOOL TFakeCommApi::SetCommState(HANDLE, DCB* dcb)
{
    const std::lock_guard lock(mutex_);
    if (Fails("SetCommState(" + std::to_string(dcb->BaudRate) + ")"))
        return FALSE;
    dcb_ = *dcb;
    return TRUE;
}

BOOL TFakeCommApi::SetCommTimeouts(HANDLE, COMMTIMEOUTS* timeouts)
{
    const std::lock_guard lock(mutex_);
    if (Fails("SetCommTimeouts"))
        return FALSE;
    timeouts_ = *timeouts;
    return TRUE;
}

BOOL TFakeCommApi::SetCommMask(HANDLE, DWORD mask)
{
    const std::lock_guard lock(mutex_);
    char text[32];
    std::snprintf(text, sizeof text, "SetCommMask(0x%04lX)", static_cast<unsigned long>(mask));
    if (Fails(text))
        return FALSE;
    mask_ = mask;
    if (pendingWait_ != nullptr && maskEndsWait) {
        // Windows ends a pending wait with success and an empty mask when the mask changes.
        *pendingMask_ = 0;
        EndPendingWait(TResult{});
    }
    return TRUE;
}

BOOL TFakeCommApi::WaitCommEvent(HANDLE, DWORD* mask, OVERLAPPED* overlapped)
{
    const std::lock_guard lock(mutex_);
    if (Fails("WaitCommEvent"))
        return FALSE;
    if ((keptEvents_ & mask_) != 0) {
        *mask = keptEvents_ & mask_;
        keptEvents_ = 0;
        if (!completeAtOnce)
            return Complete(overlapped, TResult{});
        // Done with its result at once: nothing is left to collect.
        ::SetEvent(overlapped->hEvent);
        return TRUE;
    }
    pendingWait_ = overlapped;
    pendingMask_ = mask;
    pendingWaitRequest_ = std::make_shared<TPendingRequest>(overlapped, nullptr, 0);
    auto& held = ThreadEndHold().requests;
    held.erase(std::remove_if(held.begin(), held.end(), [](const auto& request) {
                   const std::lock_guard requestLock(request->mutex);
                   return request->done;
               }),
               held.end());
    held.push_back(pendingWaitRequest_);
    lastError = ERROR_IO_PENDING;
    return FALSE;
}

BOOL TFakeCommApi::Hang(OVERLAPPED* overlapped, void* readInto, DWORD count)
{
    hangingTransfers_.push_back(std::make_shared<TPendingRequest>(overlapped, readInto, count));
    lastError = ERROR_IO_PENDING;
    return FALSE;
}

BOOL TFakeCommApi::WriteFile(HANDLE, const void*, DWORD count, DWORD*, OVERLAPPED* overlapped)
{
    const std::lock_guard lock(mutex_);
    if (Fails("WriteFile(" + std::to_string(count) + ")"))
        return FALSE;
    if (writesHang)
        return Hang(overlapped, nullptr, count);
    return Complete(overlapped, TResult{TRUE, 0, count});
}

BOOL TFakeCommApi::ReadFile(HANDLE, void* data, DWORD count, DWORD*, OVERLAPPED* overlapped)
{
    const std::lock_guard lock(mutex_);
    if (Fails("ReadFile(" + std::to_string(count) + ")"))
        return FALSE;
    if (readsHang)
        return Hang(overlapped, data, count);
    DWORD n = 0;
    for (; n < count && !input_.empty(); ++n) {
        static_cast<std::uint8_t*>(data)[n] = input_.front();
        input_.pop_front();
    }
    if (n < count && timeoutAsWine)
        return Complete(overlapped, TResult{FALSE, ERROR_TIMEOUT, 0});
    return Complete(overlapped, TResult{TRUE, 0, n});
}

BOOL TFakeCommApi::GetOverlappedResult(HANDLE, OVERLAPPED* overlapped, DWORD* transferred, BOOL wait)
{
    if (wait)
        ::WaitForSingleObject(overlapped->hEvent, INFINITE);
    const std::lock_guard lock(mutex_);
    if (Fails("GetOverlappedResult"))
        return FALSE;
    const auto result = results_.find(overlapped);
    if (result == results_.end()) {
        lastError = ERROR_IO_INCOMPLETE;
        return FALSE;
    }
    const TResult done = result->second;
    results_.erase(result);
    *transferred = done.transferred;
    lastError = done.error;
    return done.ok;
}

BOOL TFakeCommApi::ClearCommError(HANDLE, DWORD* errors, COMSTAT* status)
{
    const std::lock_guard lock(mutex_);
    if (Fails("ClearCommError"))
        return FALSE;
    *errors = 0;
    *status = COMSTAT{};
    status->cbInQue = static_cast<DWORD>(input_.size());
    return TRUE;
}

BOOL TFakeCommApi::GetCommModemStatus(HANDLE, DWORD* status)
{
    const std::lock_guard lock(mutex_);
    if (Fails("GetCommModemStatus"))
        return FALSE;
    *status = MS_CTS_ON | MS_DSR_ON;
    return TRUE;
}

BOOL TFakeCommApi::PurgeComm(HANDLE, DWORD flags)
{
    const std::lock_guard lock(mutex_);
    char text[32];
    std::snprintf(text, sizeof text, "PurgeComm(0x%lX)", static_cast<unsigned long>(flags));
    if (Fails(text))
        return FALSE;
    if ((flags & PURGE_RXCLEAR) != 0)
        input_.clear();
    return TRUE;
}

BOOL TFakeCommApi::CancelIoEx(HANDLE, OVERLAPPED* overlapped)
{
    const std::lock_guard lock(mutex_);
    if (Fails("CancelIoEx"))
        return FALSE;
    const auto transfer = std::find_if(hangingTransfers_.begin(), hangingTransfers_.end(),
                                       [&](const auto& request) { return request->overlapped == overlapped; });
    if (transfer != hangingTransfers_.end()) {
        if (cancelEndsTransfer) {
            const DWORD error = cancelledTransferError;
            CompleteKept(**transfer, error != 0 ? TResult{FALSE, error, 0} : TResult{});
            hangingTransfers_.erase(transfer);
        }
        return TRUE;
    }
    if (pendingWait_ == nullptr || pendingWait_ != overlapped) {
        lastError = ERROR_NOT_FOUND;
        return FALSE;
    }
    // A driver that ignores the cancel still has it requested: TRUE either way.
    if (cancelEndsWait)
        EndPendingWait(TResult{FALSE, ERROR_OPERATION_ABORTED, 0});
    return TRUE;
}

DWORD TFakeCommApi::LastError()
{
    return lastError;
}
