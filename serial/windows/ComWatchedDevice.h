#pragma once

#include <windows.h>

#include "serial/ComSettings.h"

class TCommApi;

// What the Windows event thread watches: the port's handle, through the port's functions, for
// the events of `mask`.
struct TComWatchedDevice {
    TCommApi& api;
    HANDLE handle;
    TComEvents mask;
};
