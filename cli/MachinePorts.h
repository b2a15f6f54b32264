#pragma once

#include <vector>

#include "cli/CommandLine.h"
#include "serial/PortDescription.h"

// The machine's serial ports in the window's order, described without opening any.
std::vector<TPortDescription> MachinePorts(const TCommandLine& line);
