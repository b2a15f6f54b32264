#include "serial/windows/CommApi.h"

namespace {

class TSystemCommApi final : public TCommApi {
public:
    HANDLE OpenPort(const wchar_t* device, DWORD access, DWORD shareMode, DWORD disposition, DWORD flags) override
    {
        return ::CreateFileW(device, access, shareMode, nullptr, disposition, flags, nullptr);
    }
    BOOL CloseHandle(HANDLE handle) override { return ::CloseHandle(handle); }
    BOOL SetupComm(HANDLE handle, DWORD in, DWORD out) override { return ::SetupComm(handle, in, out); }
    BOOL GetCommState(HANDLE handle, DCB* dcb) override { return ::GetCommState(handle, dcb); }
    BOOL SetCommState(HANDLE handle, DCB* dcb) override { return ::SetCommState(handle, dcb); }
    BOOL SetCommTimeouts(HANDLE handle, COMMTIMEOUTS* timeouts) override
    {
        return ::SetCommTimeouts(handle, timeouts);
    }
    BOOL SetCommMask(HANDLE handle, DWORD mask) override { return ::SetCommMask(handle, mask); }
    BOOL WaitCommEvent(HANDLE handle, DWORD* mask, OVERLAPPED* overlapped) override
    {
        return ::WaitCommEvent(handle, mask, overlapped);
    }
    BOOL WriteFile(HANDLE handle, const void* data, DWORD count, DWORD* written, OVERLAPPED* overlapped) override
    {
        return ::WriteFile(handle, data, count, written, overlapped);
    }
    BOOL ReadFile(HANDLE handle, void* data, DWORD count, DWORD* read, OVERLAPPED* overlapped) override
    {
        return ::ReadFile(handle, data, count, read, overlapped);
    }
    BOOL GetOverlappedResult(HANDLE handle, OVERLAPPED* overlapped, DWORD* transferred, BOOL wait) override
    {
        return ::GetOverlappedResult(handle, overlapped, transferred, wait);
    }
    BOOL ClearCommError(HANDLE handle, DWORD* errors, COMSTAT* status) override
    {
        return ::ClearCommError(handle, errors, status);
    }
    BOOL GetCommModemStatus(HANDLE handle, DWORD* status) override { return ::GetCommModemStatus(handle, status); }
    BOOL PurgeComm(HANDLE handle, DWORD flags) override { return ::PurgeComm(handle, flags); }
    BOOL CancelIoEx(HANDLE handle, OVERLAPPED* overlapped) override { return ::CancelIoEx(handle, overlapped); }
    DWORD LastError() override { return ::GetLastError(); }
};

TSystemCommApi systemApi;
TCommApi* current = &systemApi;

}  // namespace

TCommApi& CommApi()
{
    return *current;
}

TCommApiOverride::TCommApiOverride(TCommApi& api) : previous_(current)
{
    current = &api;
}

TCommApiOverride::~TCommApiOverride()
{
    current = previous_;
}

namespace {

bool SaysRemoved(DWORD code)
{
    // ERROR_NO_SUCH_DEVICE and ERROR_DEVICE_REMOVED, which MinGW's headers may lack.
    constexpr DWORD kNoSuchDevice = 433;
    constexpr DWORD kDeviceRemoved = 1617;
    return code == ERROR_DEV_NOT_EXIST || code == kNoSuchDevice || code == ERROR_DEVICE_NOT_CONNECTED ||
           code == kDeviceRemoved;
}

}  // namespace

bool CommDeviceIsGone(TCommApi& api, HANDLE handle, DWORD failureCode)
{
    if (SaysRemoved(failureCode))
        return true;
    DWORD errors = 0;
    COMSTAT status{};
    return !api.ClearCommError(handle, &errors, &status);
}
