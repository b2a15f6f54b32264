#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "serial/PortDescription.h"

// What the kernel's /sys/class/tty (`ttyRoot`) and the links in `byIdFolder` tell of each port:
// its driver and, for a USB adapter, its ids, maker, product, serial number and location; the
// description is "product (maker)". Only sysfs and the link folder are read.
class TSysfsPortDescriber : public TPortDescriber {
public:
    explicit TSysfsPortDescriber(std::filesystem::path ttyRoot = "/sys/class/tty",
                                 std::filesystem::path byIdFolder = "/dev/serial/by-id");

    std::vector<TPortDescription> Describe(const std::vector<std::string>& names) override;

private:
    std::filesystem::path ttyRoot_;
    std::filesystem::path byIdFolder_;
};
