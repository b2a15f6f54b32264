#pragma once

#include <string>
#include <vector>

#include "cli/OptionTable.h"

namespace CLI {
class App;
}

// CLI11 2.1 as the parser uses it: options registered by their kind, the arguments handed over
// in the order CLI11's vector parse wants, and its refusals made ours (TCommandLineError), so
// that nothing outside this file depends on how CLI11 words or orders anything.

void RegisterOption(CLI::App& command, const TOptionRow& row);

// Parses `arguments` (without the program name). Throws TCommandLineError, or CLI::CallForHelp.
void ParseWithCli11(CLI::App& app, const std::vector<std::string>& arguments);

// The texts `name` was given on `command`, one a time it was given; empty for a flag or an
// option not given.
std::vector<std::string> GivenTexts(const CLI::App& command, const std::string& name);
bool WasGiven(const CLI::App& command, const std::string& name);

// The option an argument names: "--rate" of "--rate=1200"; anything else as it stands.
std::string OptionOf(const std::string& argument);

// The option registered under `name` on the program or any of its commands.
bool AnyCommandTakes(const CLI::App& app, const std::string& name);
