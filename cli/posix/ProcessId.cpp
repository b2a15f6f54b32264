/*
 * Gives getpid's answer as an unsigned long, without POSIX's own pid_t.
 */
#include "cli/RunIdentity.h"

#include <unistd.h>

unsigned long ThisProcessId()
{
    return static_cast<unsigned long>(::getpid());
}
