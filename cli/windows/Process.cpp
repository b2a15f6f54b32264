#include "cli/Platform.h"

#include <windows.h>

unsigned long ThisProcessId()
{
    return ::GetCurrentProcessId();
}

bool StandardErrorIsTerminal()
{
    // A console answers for its mode; a pipe, a file or NUL does not.
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}
