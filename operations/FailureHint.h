#pragma once

#include <string>

#include "serial/EComPort.h"

// What a technician can do about a failure of the port, in one short Polish sentence (UTF-8): a
// port held by another program, a port that is not there, a device that went away during a
// transfer, and on Linux a missing permission. Each platform keeps its own table, by its own
// system codes (posix/, windows/). Empty for every other failure: a hint that guesses would
// mislead more than the bare message.
std::string FailureHint(const EComPort& failure);
