#pragma once

#include "serial/EComPort.h"

// The one place where a failed system call becomes an EComPort. Call it right after the
// failing call, before anything else can overwrite errno.
[[noreturn]] void RaiseSystemFailure(TComErrorNumber number);

// As above, with a code chosen by the caller (a refusal that sets no errno, e.g. a busy port).
[[noreturn]] void RaiseSystemFailure(TComErrorNumber number, int systemCode);
