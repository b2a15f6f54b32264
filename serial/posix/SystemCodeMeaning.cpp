// What an errno means to the port, and the port's rules that follow from it; the fuzz build's
// port (fuzz/FuzzComPort.cpp) shares them.

#include "serial/SystemCodeMeaning.h"

#include <cerrno>

#include "serial/ComPortPlatform.h"

TSystemCodeMeaning SystemCodeMeaning(int systemCode, TSystemCodeOrigin origin)
{
    const bool opening = origin == TSystemCodeOrigin::Opening;
    switch (systemCode) {
    case EBUSY: return TSystemCodeMeaning::PortBusy;
    case EACCES:
    case EPERM: return TSystemCodeMeaning::NoPermission;
    case ENOENT: return TSystemCodeMeaning::NoSuchPort;
    // No device at that name, or none any more: unplugged, or the other end of a
    // pseudo-terminal closed.
    case ENODEV:
    case ENXIO: return opening ? TSystemCodeMeaning::NoSuchPort : TSystemCodeMeaning::DeviceGone;
    // An open that meets EIO found a device that does not answer, not a missing one.
    case EIO: return opening ? TSystemCodeMeaning::NotAnswering : TSystemCodeMeaning::DeviceGone;
    case ENOTTY:
    case EINVAL: return TSystemCodeMeaning::NoSuchRequest;
    default: return TSystemCodeMeaning::Other;
    }
}

bool TComPortPlatform::DeviceIsGone(const EComPort& failure)
{
    return SystemCodeMeaning(failure) == TSystemCodeMeaning::DeviceGone;
}

int TComPortPlatform::InvalidArgumentCode()
{
    return EINVAL;
}

// A read or write here ends by the port's own poll, never by the driver's time-outs.
bool TComPortPlatform::TransferOutlivedItsTimeouts() const
{
    return false;
}

// Nothing was asked of the port, but a device gone is still reported, as a transfer would.
bool TComPortPlatform::IdleLossRaises()
{
    return true;
}
