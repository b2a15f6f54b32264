#include "cli/MachinePorts.h"

#include "serial/windows/RegistryPortDescriber.h"
#include "serial/windows/RegistryPortSource.h"

std::vector<TPortDescription> MachinePorts(const TCommandLine&)
{
    TRegistryPortSource names;
    TSetupApiPortDevices devices;
    return DescribePorts(names, devices);
}
