// `ports` on Windows over a fake of the device manager playing what Windows returns: Wine's
// SetupAPI knows no port devices.
#include "serial/windows/RegistryPortDescriber.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "cli/PortDescriptionFormat.h"
#include "tests/support/FixedPortSource.h"

namespace {

class TFakePortDevices : public TPortDeviceSource {
public:
    explicit TFakePortDevices(std::vector<TPortDevice> devices) : devices_(std::move(devices)) {}
    std::vector<TPortDevice> Devices() override { return devices_; }

private:
    std::vector<TPortDevice> devices_;
};

// As `mt307c ports` describes the machine's ports: in the window's order.
std::vector<TPortDescription> DescribePorts(TPortSource& names, TPortDeviceSource& devices)
{
    return TRegistryPortDescriber(devices).Describe(ListPorts(names));
}

TEST(RegistryPortDescriber, MatchesEachListedPortToItsDeviceInTheWindowsOrder)
{
    TFixedPortSource names({"COM5", "COM1", "COM10", "COM7"});
    TFakePortDevices devices({
        {"com5", "USB-SERIAL CH340 (COM5)", "wch.cn", "USB\\VID_1A86&PID_7523&REV_0263",
         "USB\\VID_1A86&PID_7523\\5&2C3A5B7&0&2", "PCIROOT(0)#PCI(1400)#USBROOT(0)#USB(2)"},
        {"COM10", "USB Serial Port (COM10)", "FTDI", "FTDIBUS\\COMPORT&VID_0403&PID_6001",
         "USB\\VID_0403&PID_6001\\A50285BI", "PCIROOT(0)#PCI(1400)#USBROOT(0)#USB(3)#USB(1)"},
        {"COM1", "Communications Port (COM1)", "(Standard port types)", "ACPI\\PNP0501", "ACPI\\PNP0501\\0", ""},
        {"COM9", "Not listed (COM9)", "x", "USB\\VID_1111&PID_2222", "USB\\VID_1111&PID_2222\\S9", "X"},
    });

    const std::vector<TPortDescription> ports = DescribePorts(names, devices);
    ASSERT_EQ(ports.size(), 4u);
    EXPECT_EQ(ports[0].name, "COM1");
    EXPECT_EQ(ports[0].device, "\\\\.\\COM1");
    EXPECT_EQ(ports[0].description, "Communications Port (COM1)");
    EXPECT_EQ(ports[0].vendorId, "");  // not a USB device
    EXPECT_EQ(ports[0].serial, "");

    EXPECT_EQ(ports[1].name, "COM10");
    EXPECT_EQ(ports[1].vendorId, "0403");
    EXPECT_EQ(ports[1].productId, "6001");
    EXPECT_EQ(ports[1].serial, "A50285BI");
    EXPECT_EQ(ports[1].manufacturer, "FTDI");
    EXPECT_EQ(ports[1].location, "PCIROOT(0)#PCI(1400)#USBROOT(0)#USB(3)#USB(1)");
    EXPECT_EQ(ports[0].location, "");

    // Matched whatever the letter case of its device key; its serial number made up by Windows.
    EXPECT_EQ(ports[2].name, "COM5");
    EXPECT_EQ(ports[2].description, "USB-SERIAL CH340 (COM5)");
    EXPECT_EQ(ports[2].manufacturer, "wch.cn");
    EXPECT_EQ(ports[2].vendorId, "1a86");
    EXPECT_EQ(ports[2].productId, "7523");
    EXPECT_EQ(ports[2].serial, "");
    EXPECT_EQ(ports[2].location, "PCIROOT(0)#PCI(1400)#USBROOT(0)#USB(2)");

    // A port no device names keeps its name alone; no source for driver and product.
    EXPECT_EQ(ports[3].name, "COM7");
    EXPECT_EQ(ports[3].description, "");
    for (const TPortDescription& port : ports) {
        EXPECT_EQ(port.driver, "");
        EXPECT_EQ(port.byId, "");
        EXPECT_EQ(port.product, "");
    }
}

TEST(RegistryPortDescriber, NoDevicesLeavesTheNames)
{
    TFixedPortSource names({"COM2", "COM1"});
    TFakePortDevices devices({});
    const std::vector<TPortDescription> ports = DescribePorts(names, devices);
    ASSERT_EQ(ports.size(), 2u);
    EXPECT_EQ(ports[0].name, "COM1");
    EXPECT_EQ(ports[1].description, "");
}

// Under Wine the system's SetupAPI has no port devices; it answers, empty, without failing.
TEST(RegistryPortDescriber, SystemDeviceManagerAnswers)
{
    TSetupApiPortDevices devices;
    for (const TPortDevice& device : devices.Devices())
        EXPECT_FALSE(device.portName.empty());
}

// What `mt307c ports` prints of such a port: the friendly name first in the readable line, and
// in JSON the fields of Linux, those without a source on Windows null.
TEST(RegistryPortDescriber, PrintedWithTheFriendlyName)
{
    TFixedPortSource names({"COM5"});
    TFakePortDevices devices({{"COM5", "USB-SERIAL CH340 (COM5)", "wch.cn", "USB\\VID_1A86&PID_7523&REV_0263",
                               "USB\\VID_1A86&PID_7523\\5&2C3A5B7&0&2", "PCIROOT(0)#PCI(1400)#USBROOT(0)#USB(2)"}});
    const TPortDescription port = DescribePorts(names, devices).at(0);

    EXPECT_EQ(PortDescriptionLine(port),
              "COM5  \\\\.\\COM5  description=\"USB-SERIAL CH340 (COM5)\"  usb=1a86:7523  manufacturer=wch.cn"
              "  location=PCIROOT(0)#PCI(1400)#USBROOT(0)#USB(2)");
    const auto json = nlohmann::ordered_json::parse(PortDescriptionJson(port));
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"port", "device", "driver", "vendor_id", "product_id", "manufacturer",
                                              "product", "serial", "by_id", "location", "description"}));
    EXPECT_EQ(json["location"], "PCIROOT(0)#PCI(1400)#USBROOT(0)#USB(2)");
    EXPECT_EQ(json["description"], "USB-SERIAL CH340 (COM5)");
    EXPECT_EQ(json["vendor_id"], "1a86");
    EXPECT_TRUE(json["driver"].is_null());
    EXPECT_TRUE(json["by_id"].is_null());
    EXPECT_TRUE(json["serial"].is_null());
}

}  // namespace
