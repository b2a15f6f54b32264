#pragma once

#include <windows.h>

// The Windows functions the port object calls on its device, behind one small interface, so
// that tests can play what Wine cannot show (a busy port, TRUE with 0 bytes at a time-out, the
// errors of a vanished device). Each call returns what the Windows function returns; after a
// failure, LastError() gives its error code. Events, threads and waits are not behind it.
class TCommApi {
public:
    virtual ~TCommApi() = default;
    // CreateFileW with these arguments, no security attributes and no template.
    // INVALID_HANDLE_VALUE on failure.
    virtual HANDLE OpenPort(const wchar_t* device, DWORD access, DWORD shareMode, DWORD disposition,
                            DWORD flags) = 0;
    virtual BOOL CloseHandle(HANDLE handle) = 0;
    virtual BOOL SetupComm(HANDLE handle, DWORD inQueue, DWORD outQueue) = 0;
    virtual BOOL GetCommState(HANDLE handle, DCB* dcb) = 0;
    virtual BOOL SetCommState(HANDLE handle, DCB* dcb) = 0;
    virtual BOOL SetCommTimeouts(HANDLE handle, COMMTIMEOUTS* timeouts) = 0;
    virtual BOOL SetCommMask(HANDLE handle, DWORD mask) = 0;
    virtual BOOL WaitCommEvent(HANDLE handle, DWORD* mask, OVERLAPPED* overlapped) = 0;
    virtual BOOL WriteFile(HANDLE handle, const void* data, DWORD count, DWORD* written, OVERLAPPED* overlapped) = 0;
    virtual BOOL ReadFile(HANDLE handle, void* data, DWORD count, DWORD* read, OVERLAPPED* overlapped) = 0;
    virtual BOOL GetOverlappedResult(HANDLE handle, OVERLAPPED* overlapped, DWORD* transferred, BOOL wait) = 0;
    virtual BOOL ClearCommError(HANDLE handle, DWORD* errors, COMSTAT* status) = 0;
    virtual BOOL GetCommModemStatus(HANDLE handle, DWORD* status) = 0;
    virtual BOOL PurgeComm(HANDLE handle, DWORD flags) = 0;
    virtual BOOL CancelIoEx(HANDLE handle, OVERLAPPED* overlapped) = 0;
    virtual DWORD LastError() = 0;
};

// The one the port objects use: the system's, unless a test put another in its place.
TCommApi& CommApi();

// For tests: ports opened while it lives use `api`. Not thread-safe; one at a time.
class TCommApiOverride {
public:
    explicit TCommApiOverride(TCommApi& api);
    ~TCommApiOverride();
    TCommApiOverride(const TCommApiOverride&) = delete;
    TCommApiOverride& operator=(const TCommApiOverride&) = delete;

private:
    TCommApi* previous_;
};

// Whether the device behind `handle`, on which a call has just failed with `failureCode`, is
// gone (unplugged, the other end hung up, or the stub Wine keeps for a vanished device). Most
// codes cannot tell: working drivers answer 1, 5, 22, 31, 87 or 995 too, so the same handle is
// asked for its status, and only when that fails too is the device gone. The codes that mean
// nothing but a removed device (55, 433, 1167, 1617) are believed without asking: a driver may
// answer the status query from memory after a surprise removal.
bool CommDeviceIsGone(TCommApi& api, HANDLE handle, DWORD failureCode);
