#pragma once

#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/OptionTable.h"
#include "serial/PortDescription.h"

// What differs between mt307c and mt307c.exe, one file per platform (cli/posix/, cli/windows/).

// The machine's serial ports in the window's order, described without opening any.
std::vector<TPortDescription> MachinePorts(const TCommandLine& line);
// The USB serial adapters the system knows but gives no port, for `ports` only: they are never
// chosen by a filter nor opened.
std::vector<TPortDescription> MachineAdaptersWithoutPort(const TCommandLine& line);

// The listing options only one platform has, for tests, taken by every command that lists ports
// and left out of the options' help: on Linux where the listing reads (--sysfs-root, --by-id-dir,
// --usb-root) and where a listed port's device is (--device-dir); on Windows a file of fake
// devices that stands for the system's (--fake-devices).
std::vector<TOptionRow> PortsListingOptionRows();

// The device file a port's name opens, as the listing and the line say.
std::string DeviceOfPort(const TCommandLine& line, const std::string& name);

// What two names of one device have alike: on Linux the device number of what the name opens
// (the path itself where there is nothing to look at yet), on Windows the name without a
// \\.\ or \\?\ prefix, in upper case. Opens nothing.
std::string DeviceIdentity(const TCommandLine& line, const std::string& name);

// Whether `name` is the terminal the program runs in: /dev/tty, or the terminal of its standard
// input, output or error (the console on Windows). Opens nothing.
bool IsOwnTerminal(const TCommandLine& line, const std::string& name);

// The lines of the help text that tell where ports come from and how they are named.
struct TPlatformUsage {
    std::string portsCommand;         // the `ports` line
    std::string portOption;           // the --port lines
    std::string portsListingOptions;  // a paragraph of `ports` options, with its blank line; may be empty
};
TPlatformUsage PlatformUsage();
