#pragma once

#include <string>

// What --help prints: the commands, the options and the exit codes.
std::string UsageText();
// What --version prints.
std::string VersionText();
