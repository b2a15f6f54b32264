#pragma once

#include "protocol/Frames.h"

// What the read and write operations share for the whole run. Zero at start; the I/O buffer
// is never cleared, so a short reply leaves the frame's and older bytes in place.
struct TModuleState {
    TIOBuffer IOBuffer{};
    TAckBuffer AckBuffer{};
    bool Failure = false;
};
