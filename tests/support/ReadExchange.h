#pragma once

#include "protocol/Frames.h"
#include "serial/TComPort.h"

// The read operation's exchange over `port`, into the tool's buffer `io`: the read frame out, the
// configuration reply in. Returns the bytes received.
inline int ReadConfiguration(TComPort& port, TIOBuffer& io)
{
    BuildReadFrame(io);
    port.Write(io.data(), kReadFrameLength);
    return port.Read(io.data(), kConfigReplyLength);
}
