/*
 * Lists ports and portless adapters, and settles which names mean the same device. Both listings
 * read the fake devices file when the command line names one, and otherwise ask the machine. Names
 * are compared through DeviceIdentity, which drops a device prefix and then the letter case;
 * IsOwnTerminal builds on it.
 */
#include "cli/Platform.h"

#include <algorithm>
#include <cctype>


#include "cli/windows/FakeDevicesFile.h"
#include "serial/PortListing.h"
#include "serial/TComPort.h"
#include "serial/windows/RegistryPortDescriber.h"
#include "serial/windows/RegistryPortSource.h"

namespace {

// "\\.\COM3" and "\\?\com3" name COM3.
std::string WithoutDevicePrefix(const std::string& name)
{
    // Both prefixes are four characters long once the escapes are read, hence substr(4). Only one
    // is removed, and a name without either comes back unchanged.
    for (const char* prefix : {"\\\\.\\", "\\\\?\\"}) {
        if (name.starts_with(prefix))
            return name.substr(4);
    }
    return name;
}

std::string UpperCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

}  // namespace

std::vector<TPortDescription> MachinePorts(const TCommandLine& line)
{
    if (!line.fakeDevicesFile.empty()) {
        // One object serves as both the source of names and the describer's data, so names and
        // details come from the same file.
        TFakeDevicesFile fake(line.fakeDevicesFile);
        return TRegistryPortDescriber(fake).Describe(ListPorts(fake));
    }
    TRegistryPortSource names;
    return MachinePortDescriber()->Describe(ListPorts(names));
}

std::vector<TPortDescription> MachineAdaptersWithoutPort(const TCommandLine& line)
{
    if (!line.fakeDevicesFile.empty()) {
        TFakeDevicesFile fake(line.fakeDevicesFile);
        return TRegistryPortDescriber(fake).AdaptersWithoutPort();
    }
    return MachinePortDescriber()->AdaptersWithoutPort();
}

std::vector<TOptionRow> PortsListingOptionRows()
{
    return {{"--fake-devices", TOptionKind::Value, "",
             [](const TGivenOption& given, TCommandLine& line) { line.fakeDevicesFile = given.Last(); }}};
}

std::string DeviceOfPort(const TCommandLine&, const std::string& name)
{
    return DevicePathForPort(name);
}

std::string DeviceIdentity(const TCommandLine&, const std::string& name)
{
    // "\\.\com3" loses its prefix to become "com3", then "COM3", the same identity that plain
    // "Com3" gets.
    return UpperCase(WithoutDevicePrefix(name));
}

bool IsOwnTerminal(const TCommandLine& line, const std::string& name)
{
    // Going through the identity lets "con" and "\\.\CON" match as well; the comparison is with
    // whole names, so "CON1" does not.
    const std::string device = DeviceIdentity(line, name);
    return device == "CON" || device == "CONIN$" || device == "CONOUT$";
}

TPlatformUsage PlatformUsage()
{
    return {
        "  ports                      the machine's serial ports, from the registry, with what the\n"
        "                             device manager knows of each, and after them any USB serial\n"
        "                             adapter its driver gives no port (no port is opened); each with\n"
        "                             its location, the USB node's first location path\n"
        "                             (PCIROOT(0)#PCI(1400)#USBROOT(0)#USB(2))",
        "  --port P      a port: COM1, COM10 and so on, in any letter case; give it several times,\n"
        "                or as a list (COM3,COM4), to run on every port at once",
        "For tests of ports (every command that lists them): --fake-devices FILE names a file of\n"
        "fake devices (tab-separated: PortName, FriendlyName, Manufacturer, HardwareId, InstanceId,\n"
        "Location) that stands for the registry and the device manager.\n\n",
    };
}
