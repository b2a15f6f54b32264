/*
 * Sends failure text to the debugger's output, not a console window.
 */
#include "ui/FailureConsole.h"

#include <windows.h>

void ReportToConsole(const std::string& text) noexcept
{
    ::OutputDebugStringA(text.c_str());
}
