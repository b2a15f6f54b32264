#include "serial/SystemCodeMeaning.h"

#include <cerrno>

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
    // An open that meets EIO found a failing device, not a missing one.
    case EIO: return opening ? TSystemCodeMeaning::Other : TSystemCodeMeaning::DeviceGone;
    case ENOTTY:
    case EINVAL: return TSystemCodeMeaning::NoSuchRequest;
    default: return TSystemCodeMeaning::Other;
    }
}
