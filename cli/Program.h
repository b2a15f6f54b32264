#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/CommandLine.h"

// The whole of mt307c: `arguments` without the program name; returns the exit code.
int RunProgram(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& errors);
// The same by another table (a test's, whose jobs are fakes).
int RunProgram(const TCommandTable& table, const std::vector<std::string>& arguments, std::ostream& out,
               std::ostream& errors);
// The job of the parsed line's row; a command without a row or a job is a logic_error.
int RunCommand(const TCommandTable& table, const TCommandLine& line, std::ostream& out, std::ostream& errors);
