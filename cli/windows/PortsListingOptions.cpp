#include "cli/PortsListingOptions.h"

// Windows lists what the registry and the device manager know: there is nowhere else to read.
void AddPortsListingOptions(CLI::App&, TCommandLine&) {}
