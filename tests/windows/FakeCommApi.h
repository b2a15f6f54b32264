#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "serial/windows/CommApi.h"

// Plays a serial port the way Windows documents it, for what Wine cannot show: any call can be
// made to fail with a chosen code, reads take what `input` holds and end with TRUE and fewer
// bytes at their time-out (or, when asked, with Wine's FALSE and 1460), an event wait stays
// pending until Arrive() or an emptied mask ends it with success. Every call is recorded.
class TFakeCommApi final : public TCommApi {
public:
    // Function name (as in TCommApi) -> the error code it fails with. Read under the lock.
    std::map<std::string, DWORD> failures;
    bool timeoutAsWine = false;  // a read that gets fewer bytes fails with ERROR_TIMEOUT

    void Input(const std::vector<std::uint8_t>& bytes);
    // Ends the pending event wait with these events, or the next wait when none is pending.
    void Arrive(DWORD events);
    // Ends the pending event wait with a failure (Wine: 995 when the line hangs up).
    void EndWait(DWORD error);
    std::vector<std::string> Calls();
    DCB LastDcb();
    COMMTIMEOUTS LastTimeouts();
    std::size_t InputLeft();

    HANDLE OpenPort(const wchar_t* device) override;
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
    DWORD LastError() override;

private:
    struct TResult {
        BOOL ok = TRUE;
        DWORD error = 0;
        DWORD transferred = 0;
    };
    // Records the call; true when it is to fail (its error then set).
    bool Fails(const std::string& call);
    BOOL Complete(OVERLAPPED* overlapped, TResult result);
    // Completes the pending event wait with `result`; under the lock, with a wait pending.
    void EndPendingWait(TResult result);

    std::mutex mutex_;
    std::vector<std::string> calls_;
    std::deque<std::uint8_t> input_;
    std::map<OVERLAPPED*, TResult> results_;
    OVERLAPPED* pendingWait_ = nullptr;
    DWORD* pendingMask_ = nullptr;
    DWORD mask_ = 0;
    DWORD keptEvents_ = 0;  // arrived while no wait was pending
    DCB dcb_{};
    COMMTIMEOUTS timeouts_{};
};
