#pragma once

#include <vector>

#include "serial/PortDescription.h"
#include "serial/PortListing.h"
#include "serial/windows/PortDevices.h"

// The ports of `names` (the registry's SERIALCOMM) in the window's order, each with what
// `devices` tells of the device behind it: the friendly name as the description, the maker,
// the USB vendor and product ids (four lower-case hex digits, as on Linux) and the serial
// number where the device has one. A port no device names keeps its name alone.
std::vector<TPortDescription> DescribePorts(TPortSource& names, TPortDeviceSource& devices);
