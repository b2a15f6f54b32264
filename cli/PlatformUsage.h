#pragma once

#include <string>

// The lines of the help text that tell where ports come from and how they are named.
struct TPlatformUsage {
    std::string portsCommand;         // the `ports` line
    std::string portOption;           // the --port lines
    std::string portsListingOptions;  // a paragraph of `ports` options, with its blank line; may be empty
};

TPlatformUsage PlatformUsage();
