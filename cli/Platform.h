#pragma once

#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "serial/PortDescription.h"

namespace CLI {
class App;
}

// What differs between mt307c and mt307c.exe, one file per platform (cli/posix/, cli/windows/).

// The machine's serial ports in the window's order, described without opening any.
std::vector<TPortDescription> MachinePorts(const TCommandLine& line);

// Registers on `command` the listing options only one platform has: on Linux where the listing
// reads (--sysfs-root, --by-id-dir); on Windows none.
void AddPortsListingOptions(CLI::App& command, TCommandLine& line);

// The lines of the help text that tell where ports come from and how they are named.
struct TPlatformUsage {
    std::string portsCommand;         // the `ports` line
    std::string portOption;           // the --port lines
    std::string portsListingOptions;  // a paragraph of `ports` options, with its blank line; may be empty
};
TPlatformUsage PlatformUsage();
