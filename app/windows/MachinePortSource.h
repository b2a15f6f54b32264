#pragma once

#include <memory>

#include "serial/PortListing.h"

// The system's list of serial ports that the port selector reads at start-up.
std::unique_ptr<TPortSource> MachinePortSource();
