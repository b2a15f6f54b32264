/*
 * Takes port names from the registry and has the machine's describer describe them.
 */
#include "cli/MachinePorts.h"

#include "serial/PortListing.h"
#include "serial/windows/RegistryPortSource.h"

std::vector<TPortDescription> MachinePorts(const TCommandLine&)
{
    TRegistryPortSource names;
    return MachinePortDescriber()->Describe(ListPorts(names));
}
