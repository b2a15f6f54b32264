#pragma once

#include <cerrno>

#include "serial/EComPort.h"

// The one place where a failed system call becomes an EComPort. Call it right after the
// failing call, before anything else can overwrite errno.
// As below, with a code chosen by the caller (a refusal that sets no errno, e.g. a busy port).
[[noreturn]] inline void RaiseSystemFailure(TComErrorNumber number, int systemCode)
{
    throw EComPort(number, systemCode);
}

[[noreturn]] inline void RaiseSystemFailure(TComErrorNumber number)
{
    RaiseSystemFailure(number, errno);
}
