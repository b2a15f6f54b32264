#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "serial/PortListing.h"

// The machine's serial ports as the kernel lists them under /sys/class/tty: every entry whose
// `device` has a driver, except 8250-style ports whose `type` reads 0 (no UART behind them).
// Each value's name is the kernel name (ttyS0, ttyUSB0) and its data that name with a NUL.
// Only sysfs is read: no device is opened, so listing disturbs no port in use.
class TSysfsPortSource : public TPortSource {
public:
    explicit TSysfsPortSource(std::filesystem::path root = "/sys/class/tty");

    // false when the root folder cannot be read.
    bool Open() override;
    TPortValueStatus GetValue(std::size_t index, TPortValue& value) override;
    void Close() override;

private:
    std::filesystem::path root_;
    std::vector<std::string> ports_;
    bool readingFailed_ = false;  // the folder could not be read past ports_
};
