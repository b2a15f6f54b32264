#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "serial/PortDescription.h"

// What the kernel's /sys/class/tty (`ttyRoot`) and the links in `byIdFolder` tell of each port:
// its driver and, for a USB adapter, its ids, maker, product, serial number and
// location; the
// description is "product (maker)". Only sysfs and the link folder are read. Adapters without a
// port are the USB devices in `usbRoot` (/sys/bus/usb/devices) of a known serial chip with an
// interface bound to usbfs: a program (brltty, as a rule) has claimed it, and no tty exists.
class TSysfsPortDescriber : public TPortDescriber {
public:
    explicit TSysfsPortDescriber(std::filesystem::path ttyRoot = "/sys/class/tty",
                                 std::filesystem::path byIdFolder = "/dev/serial/by-id",
                                 std::filesystem::path usbRoot = "/sys/bus/usb/devices");

    std::vector<TPortDescription> Describe(const std::vector<std::string>& names) override;
    std::vector<TPortDescription> AdaptersWithoutPort() override;

private:
    std::filesystem::path ttyRoot_;
    std::filesystem::path byIdFolder_;
    std::filesystem::path usbRoot_;
};
