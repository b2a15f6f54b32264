#pragma once

#include <filesystem>
#include <string>
#include <vector>

// What sysfs tells of one serial port, read without opening the device. Empty where sysfs
// says nothing (a built-in port has no USB ids, an adapter may have no serial number).
struct TPortDescription {
    std::string name;    // the kernel's name, as the window lists it
    std::string device;  // the device path the name maps to
    std::string driver;
    std::string vendorId, productId;  // of the USB device, four hex digits each
    std::string manufacturer, product, serial;
    std::string byId;  // the stable /dev/serial/by-id link to it, where there is one
};

// The ports of `ttyRoot` (the kernel's /sys/class/tty) in the window's order, each with what
// its sysfs entry and the links in `byIdFolder` tell.
std::vector<TPortDescription> DescribePorts(const std::filesystem::path& ttyRoot,
                                            const std::filesystem::path& byIdFolder);

// One JSON object on one line; one readable line (a device's own texts with their control
// characters shown as \xNN, so that no adapter can send escape sequences to the terminal).
std::string PortDescriptionJson(const TPortDescription& port);
std::string PortDescriptionLine(const TPortDescription& port);
