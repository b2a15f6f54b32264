#pragma once

#include <windows.h>

#include "serial/EComPort.h"

// The one place where a failed system call becomes an EComPort on Windows (POSIX:
// serial/posix/SystemFailure.h).

// Raises `number` with the code the caller read right after the failing call (GetLastError(),
// or TCommApi::LastError() for the comm functions).
[[noreturn]] inline void RaiseSystemFailure(TComErrorNumber number, DWORD systemCode)
{
    throw EComPort(number, static_cast<int>(systemCode));
}

// Raises `number` with GetLastError(); call it right after the failing call.
[[noreturn]] inline void RaiseSystemFailure(TComErrorNumber number)
{
    RaiseSystemFailure(number, ::GetLastError());
}
