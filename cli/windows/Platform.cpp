/*
 * Answers for Windows what the port commands ask of the platform: the described ports followed by
 * adapters that have no port, no additional listing options, and the usage text. The command line
 * has no influence on the listing.
 */
#include "cli/Platform.h"

#include "serial/PortListing.h"
#include "serial/windows/RegistryPortSource.h"

std::vector<TPortDescription> MachinePorts(const TCommandLine&)
{
    TRegistryPortSource names;
    // The pointer that MachinePortDescriber returns lives until this whole expression ends, so the
    // dereferenced describer stays valid throughout the call.
    return PortsThenAdaptersWithoutPort(*MachinePortDescriber(), ListPorts(names));
}

// Windows lists what the registry and the device manager know: there is nowhere else to read.
void AddPortsListingOptions(CLI::App&, TCommandLine&) {}

TPlatformUsage PlatformUsage()
{
    return {
        "  ports                      the machine's serial ports, from the registry, with what the\n"
        "                             device manager knows of each, and after them any USB serial\n"
        "                             adapter its driver gives no port (no port is opened)",
        "  --port P      a port: COM1, COM10 and so on, in any letter case; give it several times,\n"
        "                or as a list (COM3,COM4), to run on every port at once",
        "",
    };
}
