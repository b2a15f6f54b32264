#pragma once

#include <string>
#include <vector>

// What the device manager holds of one device of the Ports class, read without opening it.
struct TPortDevice {
    std::string portName;      // the PortName of its device key: COM5
    std::string friendlyName;  // USB-SERIAL CH340 (COM5)
    std::string manufacturer;  // wch.cn
    std::string hardwareId;    // the first of its hardware ids: USB\VID_1A86&PID_7523&REV_0263
    std::string instanceId;    // USB\VID_1A86&PID_7523\5&2C3A5B7&0&2
    // The first location path of the nearest USB device node (its own, or its parent's where it
    // has none): PCIROOT(0)#PCI(1400)#USBROOT(0)#USB(2); empty where there is none.
    std::string location;
};

// The Ports class's present devices; a seam, since Wine's SetupAPI knows no port devices.
class TPortDeviceSource {
public:
    virtual ~TPortDeviceSource() = default;
    // Empty when the system tells nothing; never throws.
    virtual std::vector<TPortDevice> Devices() = 0;
};

// The system's: SetupAPI, no port opened.
class TSetupApiPortDevices : public TPortDeviceSource {
public:
    std::vector<TPortDevice> Devices() override;
};
