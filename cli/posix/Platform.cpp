/*
 * Lists the machine's ports from sysfs, registers the options that move the folders the listing
 * reads, and supplies the matching help text. The options write into the TCommandLine that
 * MachinePorts later reads, so parsing must come before listing.
 */
#include "cli/Platform.h"

#include <CLI/CLI.hpp>

#include "serial/PortListing.h"
#include "serial/posix/SysfsPortDescriber.h"
#include "serial/posix/SysfsPortSource.h"

std::vector<TPortDescription> MachinePorts(const TCommandLine& line)
{
    TSysfsPortSource names(line.sysfsTtyRoot);
    TSysfsPortDescriber describer(line.sysfsTtyRoot, line.byIdFolder, line.usbDevicesRoot);
    // The describer serves twice, for the ports named by sysfs and for the adapters without a port
    // that come after them.
    return PortsThenAdaptersWithoutPort(describer, ListPorts(names));
}

// The callbacks keep a reference to `line` and run during parsing, so it must live until then.
// With TakeLast a repeated option is no error: after --sysfs-root a --sysfs-root b the folder is
// b.
void AddPortsListingOptions(CLI::App& command, TCommandLine& line)
{
    command.add_option_function<std::string>("--sysfs-root", [&line](const std::string& folder) {
        line.sysfsTtyRoot = folder;
    })->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    command.add_option_function<std::string>("--by-id-dir", [&line](const std::string& folder) {
        line.byIdFolder = folder;
    })->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    command.add_option_function<std::string>("--usb-root", [&line](const std::string& folder) {
        line.usbDevicesRoot = folder;
    })->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

TPlatformUsage PlatformUsage()
{
    // The pieces are matched to the fields by position. The last alone ends with a blank line, to
    // stand apart from the help text after it.
    return {
        "  ports                      the machine's serial ports, from sysfs, and after them any USB\n"
        "                             serial adapter a program has claimed (no port is opened)",
        "  --port P      a port: COMn (/dev/ttyS<n-1>), a kernel name (ttyUSB0) or a path; give it\n"
        "                several times, or as a list (ttyUSB0,ttyUSB1), to run on every port at once",
        "For tests of ports: --sysfs-root DIR (default /sys/class/tty), --by-id-dir DIR\n"
        "(default /dev/serial/by-id) and --usb-root DIR (default /sys/bus/usb/devices) say\n"
        "where the listing reads.\n\n",
    };
}
