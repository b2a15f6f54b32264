#pragma once

#include "cli/PortOutcome.h"
#include "serial/EComPort.h"

// A port failure as an outcome: the message and the hint as the window's error box shows them.
TPortOutcome PortFailureOutcome(const EComPort& failure);
