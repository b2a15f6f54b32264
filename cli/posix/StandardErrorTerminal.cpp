/*
 * Asks isatty; standard error sent to a file or pipe gives false.
 */
#include <unistd.h>

#include "cli/PlanProgress.h"

bool StandardErrorIsTerminal()
{
    return ::isatty(STDERR_FILENO) == 1;
}
