#include "cli/MachinePorts.h"

#include "serial/PortListing.h"
#include "serial/TComPort.h"
#include "serial/windows/RegistryPortSource.h"

std::vector<TPortDescription> MachinePorts(const TCommandLine&)
{
    TRegistryPortSource source;
    std::vector<TPortDescription> ports;
    for (const std::string& name : ListPorts(source))
    {
        TPortDescription port;
        port.name = name;
        port.device = DevicePathForPort(name);
        ports.push_back(std::move(port));
    }
    return ports;
}
