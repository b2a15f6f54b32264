/*
 * Gives the calling process's id as Windows reports it.
 */
#include "cli/RunIdentity.h"

#include <windows.h>

unsigned long ThisProcessId()
{
    return ::GetCurrentProcessId();
}
