#pragma once

#include <string>

#include "serial/EComPort.h"

// What a technician can do about a failure of the port, in one short Polish sentence (UTF-8): a
// port held by another program, a port that is not there, a device that went away during a
// transfer, and on Linux a missing permission. Each platform keeps its own table, by its own
// system codes (posix/, windows/). Empty for every other failure: a hint that guesses would
// mislead more than the bare message. A failure the port marked as its device gone gets the
// cable hint on every platform, whatever code reported it.
std::string FailureHint(const EComPort& failure);

// The hint of a device that went away, under whatever code a platform's table finds it.
inline constexpr const char* kDeviceGoneHint =
    "Urządzenie przestało odpowiadać: sprawdź kabel i adapter, a potem ponów odczyt.";

// The platform's table (posix/, windows/), for a failure not marked as the device gone.
std::string SystemCodeHint(const EComPort& failure);

// A failure's message as the error box and `mt307c` show it (UTF-8): a full stop is added when
// the last byte sorts after "."; one that ends in ".", "!" or a space keeps its end.
std::string WithFullStop(const std::string& message);
