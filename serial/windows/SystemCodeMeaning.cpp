#include "serial/SystemCodeMeaning.h"

#include <windows.h>

// Whether a device is gone is never read from a code here: see CommDeviceIsGone
// (serial/windows/CommApi.h).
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
