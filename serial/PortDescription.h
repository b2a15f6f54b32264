#pragma once

#include <memory>
#include <string>
#include <vector>

// What the system tells of one serial port without opening it. Empty where the platform has no
// source for a field or says nothing (a built-in port has no USB ids, an adapter may have no
// serial number).
struct TPortDescription {
    std::string name;    // as the window lists it
    std::string device;  // the device path the name maps to
    std::string description;  // Windows: the friendly name; Linux: product and maker
    std::string driver;       // Linux only
    std::string vendorId, productId;  // of the USB device, four hex digits each
    std::string manufacturer, product, serial;
    std::string byId;  // Linux: the stable /dev/serial/by-id link to it, where there is one
    // Where the adapter is plugged in on the USB tree, the same across re-plugs into one socket.
    // Linux: the USB interface's sysfs name (1-1.2:1.0), with ".N" for port N > 0 of a multi-port
    // interface; Windows: the first location path of the nearest USB device node. The forms differ.
    std::string location;
};

// Tells what the system knows of listed ports, reading only the system's own records (sysfs, the
// device manager): no port is opened. One per platform, for the port selector and `mt307c ports`
// alike (serial/posix/SysfsPortDescriber.h, serial/windows/RegistryPortDescriber.h).
class TPortDescriber {
public:
    virtual ~TPortDescriber() = default;
    // One description per name, in the names' order; a port the system tells nothing of has its
    // name and device alone. Never throws.
    virtual std::vector<TPortDescription> Describe(const std::vector<std::string>& names) = 0;
};

// This machine's describer, over the system's records.
std::unique_ptr<TPortDescriber> MachinePortDescriber();
