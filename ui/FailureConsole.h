#pragma once

#include <string>

// The last place a failure can be told when no display can show it: the platform's console
// (Qt's warning output; the debugger's output on Windows). Never throws.
void ReportToConsole(const std::string& text) noexcept;
