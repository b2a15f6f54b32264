#pragma once

#include <windows.h>

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "serial/windows/CommApi.h"

// Plays a serial port the way Windows documents it, for what Wine cannot show: any call can be
// made to fail with a chosen code, reads take what `input` holds and end with TRUE and fewer
// bytes at their time-out (or, when asked, with Wine's FALSE and 1460), an event wait stays
// pending until Arrive(), EndWait(), an emptied mask, a cancel or the handle's close ends it.
// Transfers and waits that end at once are reported as pending, or, when asked, with TRUE as
// Windows often does; when asked, transfers hang past their time-outs like a broken driver's.
// As on Windows, a thread that ends with its event wait still pending is held at its end until
// that wait completes. Closing the handle completes what is still pending, as a driver's
// clean-up does, and fails the test when the record it writes has been freed. Every call is
// recorded.
class TFakeCommApi final : public TCommApi {
public:
    TFakeCommApi() = default;
    ~TFakeCommApi() override;  // lets every thread still held at its end, or in a close, go
    TFakeCommApi(const TFakeCommApi&) = delete;
    TFakeCommApi& operator=(const TFakeCommApi&) = delete;

    // What CreateFileW was asked for, beyond the device's name.
    struct TOpenArguments {
        DWORD access = 0;
        DWORD shareMode = 0;
        DWORD disposition = 0;
        DWORD flags = 0;
    };

    bool timeoutAsWine = false;  // a read that gets fewer bytes fails with ERROR_TIMEOUT
    bool completeAtOnce = false;  // what ends at once returns TRUE instead of ERROR_IO_PENDING
    bool maskEndsWait = true;     // SetCommMask ends a pending wait (a driver may not)
    bool cancelEndsWait = true;   // CancelIoEx ends a pending wait with 995 (a driver may not)
    bool closeEndsWait = true;    // CloseHandle ends a pending wait with 995 (the driver's clean-up)
    bool closeHangs = false;      // CloseHandle returns only as the fake goes (a clean-up that hangs)
    bool readsHang = false;       // reads stay pending, whatever their time-outs
    bool writesHang = false;      // writes likewise
    bool cancelEndsTransfer = true;  // CancelIoEx ends a hanging transfer (a driver may not)
    // How a cancelled transfer ends: with this code (0: with success and no bytes).
    DWORD cancelledTransferError = ERROR_OPERATION_ABORTED;
    // Bytes a hanging read gets when the handle's close completes it.
    std::vector<std::uint8_t> lateInput;

    // Function name (as in TCommApi): from now on, every call fails with `code`; or only the
    // next one. Heal() ends all failures.
    void Fail(const std::string& function, DWORD code);
    void FailOnce(const std::string& function, DWORD code);
    void Heal();
    // Lets every hanging close return, as the fake's end does.
    void EndHangingCloses();

    void Input(const std::vector<std::uint8_t>& bytes);
    // Ends the pending event wait with these events, or the next wait when none is pending.
    void Arrive(DWORD events);
    // Waits (up to about a second) for an event wait to be pending and ends it with a failure
    // (Wine: 995 when the line hangs up). False when none came.
    bool EndWait(DWORD error);
    // Whether an event wait is pending, or becomes so within about a second.
    bool WaitPending();
    std::vector<std::string> Calls();
    DCB LastDcb();
    COMMTIMEOUTS LastTimeouts();
    TOpenArguments LastOpen();
    std::size_t InputLeft();

    HANDLE OpenPort(const wchar_t* device, DWORD access, DWORD shareMode, DWORD disposition, DWORD flags) override;
    BOOL CloseHandle(HANDLE handle) override;
    BOOL SetupComm(HANDLE handle, DWORD inQueue, DWORD outQueue) override;
    BOOL GetCommState(HANDLE handle, DCB* dcb) override;
    BOOL SetCommState(HANDLE handle, DCB* dcb) override;
    BOOL SetCommTimeouts(HANDLE handle, COMMTIMEOUTS* timeouts) override;
    BOOL SetCommMask(HANDLE handle, DWORD mask) override;
    BOOL WaitCommEvent(HANDLE handle, DWORD* mask, OVERLAPPED* overlapped) override;
    BOOL WriteFile(HANDLE handle, const void* data, DWORD count, DWORD* written, OVERLAPPED* overlapped) override;
    BOOL ReadFile(HANDLE handle, void* data, DWORD count, DWORD* read, OVERLAPPED* overlapped) override;
    BOOL GetOverlappedResult(HANDLE handle, OVERLAPPED* overlapped, DWORD* transferred, BOOL wait) override;
    BOOL ClearCommError(HANDLE handle, DWORD* errors, COMSTAT* status) override;
    BOOL GetCommModemStatus(HANDLE handle, DWORD* status) override;
    BOOL PurgeComm(HANDLE handle, DWORD flags) override;
    BOOL CancelIoEx(HANDLE handle, OVERLAPPED* overlapped) override;
    DWORD LastError() override;

    // A request the fake keeps pending; shared with the thread that made it, which is held at
    // its end until the request completes.
    struct TPendingRequest;

private:
    struct TResult {
        BOOL ok = TRUE;
        DWORD error = 0;
        DWORD transferred = 0;
    };
    // Completes a kept request with `result`, unless its record is gone (then the test fails).
    void CompleteKept(TPendingRequest& request, TResult result);
    // Records the call; true when it is to fail (its error then set).
    bool Fails(const std::string& call);
    // An overlapped transfer or wait that ended at once, `result` kept for GetOverlappedResult.
    BOOL Complete(OVERLAPPED* overlapped, TResult result);
    // Completes the pending event wait with `result`; under the lock, with a wait pending.
    void EndPendingWait(TResult result);
    // Keeps a transfer pending past its time-outs; `readInto` is a read's buffer.
    BOOL Hang(OVERLAPPED* overlapped, void* readInto, DWORD count);

    std::mutex mutex_;
    std::condition_variable closing_;
    bool ending_ = false;    // the fake is going: hanging closes return
    int closesInside_ = 0;  // hanging closes not yet returned
    std::map<std::string, DWORD> failures_;
    std::map<std::string, DWORD> failuresOnce_;
    std::vector<std::string> calls_;
    std::deque<std::uint8_t> input_;
    std::map<OVERLAPPED*, TResult> results_;
    OVERLAPPED* pendingWait_ = nullptr;
    DWORD* pendingMask_ = nullptr;
    std::shared_ptr<TPendingRequest> pendingWaitRequest_;
    std::vector<std::shared_ptr<TPendingRequest>> hangingTransfers_;
    DWORD mask_ = 0;
    DWORD keptEvents_ = 0;  // arrived while no wait was pending
    DCB dcb_{};
    COMMTIMEOUTS timeouts_{};
    TOpenArguments open_{};
};
