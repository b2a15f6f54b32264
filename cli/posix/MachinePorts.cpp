#include "cli/MachinePorts.h"

#include "serial/posix/SysfsPortDescriber.h"

std::vector<TPortDescription> MachinePorts(const TCommandLine& line)
{
    return DescribePorts(line.sysfsTtyRoot, line.byIdFolder);
}
