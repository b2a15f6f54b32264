/*
 * Lists the port names found under the sysfs folder, then has the describer add details from the
 * same folder and the by-id links.
 */
#include "cli/MachinePorts.h"

#include "serial/PortListing.h"
#include "serial/posix/SysfsPortSource.h"
#include "serial/posix/SysfsPortDescriber.h"

std::vector<TPortDescription> MachinePorts(const TCommandLine& line)
{
    TSysfsPortSource names(line.sysfsTtyRoot);
    TSysfsPortDescriber describer(line.sysfsTtyRoot, line.byIdFolder);
    return describer.Describe(ListPorts(names));
}
