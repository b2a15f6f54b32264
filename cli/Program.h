#pragma once

#include <ostream>
#include <string>
#include <vector>

// The whole of mt307c: `arguments` without the program name; returns the exit code.
int RunProgram(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& errors);
