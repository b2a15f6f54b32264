#pragma once

#include <CLI/CLI.hpp>

#include "cli/CommandLine.h"

// The options of `ports` that only one platform has: on Linux where the listing reads.
void AddPortsListingOptions(CLI::App& ports, TCommandLine& line);
