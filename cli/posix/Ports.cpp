/*
 * Lists ports and claimed adapters from sysfs, maps a port's name to its device path, and tells
 * when two names mean one device or the program's own terminal. DeviceOfPort is the common step:
 * the listing, DeviceIdentity and IsOwnTerminal all take their path from it, so --device-dir moves
 * them together. The folders come from the TCommandLine, which must be parsed first.
 */
#include "cli/Platform.h"

#include <sys/stat.h>
#include <unistd.h>


#include "serial/PortListing.h"
#include "serial/TComPort.h"
#include "serial/posix/SysfsPortDescriber.h"
#include "serial/posix/SysfsPortSource.h"

namespace {

// stat follows links, so a by-id link and the ttyUSB0 it points to give the same number. st_rdev
// is the device a node stands for; st_dev would be the file system that holds the node.
std::optional<dev_t> CharacterDevice(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISCHR(status.st_mode))
        return std::nullopt;
    return status.st_rdev;
}

}  // namespace

std::vector<TPortDescription> MachinePorts(const TCommandLine& line)
{
    TSysfsPortSource names(line.sysfsTtyRoot);
    TSysfsPortDescriber describer(line.sysfsTtyRoot, line.byIdFolder, line.usbDevicesRoot);
    std::vector<TPortDescription> ports = describer.Describe(ListPorts(names));
    for (TPortDescription& port : ports)
        port.device = DeviceOfPort(line, port.name);
    return ports;
}

// Only adapters that have no port are returned, so nothing here repeats an entry of MachinePorts.
std::vector<TPortDescription> MachineAdaptersWithoutPort(const TCommandLine& line)
{
    return TSysfsPortDescriber(line.sysfsTtyRoot, line.byIdFolder, line.usbDevicesRoot).AdaptersWithoutPort();
}

std::vector<TOptionRow> PortsListingOptionRows()
{
    using G = const TGivenOption&;
    using L = TCommandLine&;
    // The handlers capture nothing and get the command line as an argument; Last makes the final
    // one of repeated options count.
    return {
        {"--sysfs-root", TOptionKind::Value, "", [](G given, L line) { line.sysfsTtyRoot = given.Last(); }},
        {"--by-id-dir", TOptionKind::Value, "", [](G given, L line) { line.byIdFolder = given.Last(); }},
        {"--device-dir", TOptionKind::Value, "", [](G given, L line) { line.deviceFolder = given.Last(); }},
        {"--usb-root", TOptionKind::Value, "", [](G given, L line) { line.usbDevicesRoot = given.Last(); }},
    };
}

// Only a bare name is moved to the device folder; a name with a slash is a path the user chose and
// stays. With the folder /tmp/dev, COM3 becomes /dev/ttyS2 and then /tmp/dev/ttyS2.
std::string DeviceOfPort(const TCommandLine& line, const std::string& name)
{
    const std::string path = DevicePathForPort(name);
    const std::string dev = "/dev/";
    if (line.deviceFolder.empty() || name.find('/') != std::string::npos || !path.starts_with(dev))
        return path;
    // The whole "/dev/" is cut off, slash included, because joining an absolute path to a folder
    // would discard the folder.
    return (line.deviceFolder / path.substr(dev.size())).string();
}

// Equal strings mean the same device, however it was named. The words "device" and "path" keep the
// two forms from ever matching each other.
std::string DeviceIdentity(const TCommandLine& line, const std::string& name)
{
    const std::string path = DeviceOfPort(line, name);
    if (const auto device = CharacterDevice(path))
        return "device " + std::to_string(static_cast<unsigned long long>(*device));
    // Without a device to ask, only the spelling is evened out: /dev/./x becomes /dev/x, but links
    // are not followed.
    return "path " + std::filesystem::path(path).lexically_normal().string();
}

bool IsOwnTerminal(const TCommandLine& line, const std::string& name)
{
    const std::string path = DeviceOfPort(line, name);
    // Compared by name first, so that /dev/tty is recognised even where it cannot be examined.
    if (std::filesystem::path(path).lexically_normal() == "/dev/tty")
        return true;
    const auto device = CharacterDevice(path);
    if (!device)
        return false;
    // /dev/tty has a device number of its own, different from that of the terminal behind it, so
    // this finds other names of /dev/tty and the loop below finds the terminal itself. If /dev/tty
    // is absent the empty optional cannot equal a present device.
    if (device == CharacterDevice("/dev/tty"))
        return true;
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        struct stat status {};
        // A stream sent to a file or a pipe is passed over; another of the three may still be the
        // terminal.
        if (::isatty(fd) == 1 && ::fstat(fd, &status) == 0 && status.st_rdev == *device)
            return true;
    }
    return false;
}

TPlatformUsage PlatformUsage()
{
    return {
        "  ports                      the machine's serial ports, from sysfs, and after them any USB\n"
        "                             serial adapter a program has claimed (no port is opened); each\n"
        "                             with its location, the USB interface's sysfs name (1-1.2:1.0)",
        "  --port P      a port: COMn (/dev/ttyS<n-1>), a kernel name (ttyUSB0) or a path; give it\n"
        "                several times, or as a list (ttyUSB0,ttyUSB1), to run on every port at once",
        "For tests of ports (every command that lists them): --sysfs-root DIR (default\n"
        "/sys/class/tty), --by-id-dir DIR (default /dev/serial/by-id) and --usb-root DIR (default\n"
        "/sys/bus/usb/devices) say where the listing reads, --device-dir DIR where a listed port's\n"
        "device is (default /dev).\n\n",
    };
}
