#pragma once

#include <cerrno>

#include "serial/EComPort.h"

// The one place where a failed system call becomes an EComPort on POSIX (Windows:
// serial/windows/SystemFailure.h).

// Raises `number` with a code chosen by the caller: a refusal that sets no errno (a busy port),
// or an errno saved before other calls could overwrite it.
[[noreturn]] inline void RaiseSystemFailure(TComErrorNumber number, int systemCode)
{
    throw EComPort(number, systemCode);
}

// Raises `number` with errno; call it right after the failing call, before anything else can
// overwrite errno.
[[noreturn]] inline void RaiseSystemFailure(TComErrorNumber number)
{
    RaiseSystemFailure(number, errno);
}
