#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "serial/PortListing.h"
#include "serial/windows/PortDevices.h"

// For tests (mt307c.exe --fake-devices FILE under Wine, whose SetupAPI knows no port devices):
// a UTF-8 file that stands for both the registry's list of ports and the device manager. One
// device a line, its fields separated by tabs, the missing ones at the end empty:
//   PortName  FriendlyName  Manufacturer  HardwareId  InstanceId  Location
// Blank lines and lines starting with '#' are skipped. A file that cannot be read lists nothing.
class TFakeDevicesFile : public TPortDeviceSource, public TPortSource {
public:
    explicit TFakeDevicesFile(const std::filesystem::path& file);

    std::vector<TPortDevice> Devices() override { return devices_; }

    bool Open() override { return true; }
    TPortValueStatus GetValue(std::size_t index, TPortValue& value) override;
    void Close() override {}

private:
    std::vector<TPortDevice> devices_;
};
