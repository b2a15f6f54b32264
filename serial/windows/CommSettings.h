#pragma once

#include <windows.h>

#include <cstdint>

#include "serial/ComSettings.h"

// The complete line settings handed to SetCommState, rebuilt from the settings each time:
// 8N1 in this tool, binary mode, DTR and RTS disabled, no flow control of any kind.
DCB BuildDcb(const TComSettings& settings, std::uint32_t bitsPerSecond);

// The time-outs handed to SetCommTimeouts; -1 is the largest DWORD (no limit between bytes).
COMMTIMEOUTS BuildCommTimeouts(const TComTimeouts& timeouts);
