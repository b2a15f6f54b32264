#include "serial/windows/ExclusiveDevice.h"

#include "serial/windows/CommApi.h"
#include "serial/windows/SystemFailure.h"

TExclusiveDevice::TExclusiveDevice(TCommApi& api, const std::wstring& device)
    // Reading and writing, no sharing (another program holding the port makes this fail),
    // existing devices only, overlapped transfers.
    : api_(api), handle_(api.OpenPort(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING,
                                      FILE_FLAG_OVERLAPPED))
{
    if (handle_ == INVALID_HANDLE_VALUE)
        RaiseSystemFailure(CE_OpenFailed, api_.LastError());
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!api_.GetCommState(handle_, &dcb)) {
        const DWORD error = api_.LastError();
        api_.CloseHandle(handle_);
        RaiseSystemFailure(CE_OpenFailed, error);
    }
}

TExclusiveDevice::~TExclusiveDevice()
{
    if (handle_ != INVALID_HANDLE_VALUE)
        api_.CloseHandle(handle_);
}
