// What a GetLastError() code means to the port, and the port's rules that follow from it.

#include "serial/SystemCodeMeaning.h"

#include <windows.h>

#include "serial/ComPortPlatform.h"

// Whether a device is gone is not read from a code here: see CommDeviceIsGone
// (serial/windows/CommApi.h), which also asks the device.
TSystemCodeMeaning SystemCodeMeaning(int systemCode, TSystemCodeOrigin origin)
{
    switch (static_cast<DWORD>(systemCode)) {
    case ERROR_IO_PENDING: return TSystemCodeMeaning::Pending;
    case ERROR_TIMEOUT: return TSystemCodeMeaning::TimedOut;
    default: break;
    }
    // The same codes from a call on the open port say nothing certain about it.
    if (origin != TSystemCodeOrigin::Opening)
        return TSystemCodeMeaning::Other;
    switch (static_cast<DWORD>(systemCode)) {
    case ERROR_ACCESS_DENIED: return TSystemCodeMeaning::PortBusy;  // a port opens for one program at a time
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return TSystemCodeMeaning::NoSuchPort;
    default: return TSystemCodeMeaning::Other;
    }
}

int TComPortPlatform::InvalidArgumentCode()
{
    return ERROR_INVALID_PARAMETER;
}

// Under Wine the idle drain often meets a hang-up before the event thread does: letting go
// without a message keeps the two ways of finding it the same.
bool TComPortPlatform::IdleLossRaises()
{
    return false;
}
