/*
 * Registers the options that redirect the listing's folders; each callback writes into `line`
 * during parsing, so `line` must outlive it, and the last value given wins.
 */
#include "cli/PortsListingOptions.h"

#include <CLI/CLI.hpp>

void AddPortsListingOptions(CLI::App& ports, TCommandLine& line)
{
    ports.add_option_function<std::string>("--sysfs-root", [&line](const std::string& folder) {
        line.sysfsTtyRoot = folder;
    })->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    ports.add_option_function<std::string>("--by-id-dir", [&line](const std::string& folder) {
        line.byIdFolder = folder;
    })->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}
