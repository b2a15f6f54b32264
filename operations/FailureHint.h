#pragma once

#include <string>

#include "serial/EComPort.h"

// What a technician can do about a failure of the port, in one short Polish sentence (UTF-8),
// chosen by the system's error code: missing permission, a port held by another program, a
// port that is not there, a device that went away during a transfer. Empty for every other
// failure: a hint that guesses would mislead more than the bare message.
std::string FailureHint(const EComPort& failure);
