#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Why the system gives a USB serial adapter it knows no port: on Windows the device manager's
// problem code (Code 10: its driver refused to start it; Code 28: it has no driver), on Linux
// an interface bound to usbfs, which is how a program such as brltty takes an adapter.
struct TAdapterProblem {
    std::optional<unsigned long> code;  // Windows: the device manager's problem code
    std::string text;                   // a few words of what the code says
};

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
    // Set only on an adapter the system gives no port: its name and device are then empty, and
    // nothing may open it.
    std::optional<TAdapterProblem> problem;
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
    // The USB serial adapters the system knows but gives no port, each with its problem, for
    // `mt307c ports` only (the window lists ports it can open). Never throws.
    virtual std::vector<TPortDescription> AdaptersWithoutPort() { return {}; }
};

// This machine's describer, over the system's records.
std::unique_ptr<TPortDescriber> MachinePortDescriber();
