/*
 * Answers from getpid and isatty, asked afresh at each call.
 */
#include "cli/Platform.h"

#include <unistd.h>

unsigned long ThisProcessId()
{
    return static_cast<unsigned long>(::getpid());
}

bool StandardErrorIsTerminal()
{
    return ::isatty(STDERR_FILENO) == 1;
}
