#pragma once

#include <string>

#include "cli/PortOutcome.h"
#include "serial/EComPort.h"

// The message as the window's error box shows it: a full stop is added when the last
// character sorts after ".".
std::string WithFullStop(const std::string& message);

// A port failure as an outcome: the window's message and its Linux hint.
TPortOutcome PortFailureOutcome(const EComPort& failure);
