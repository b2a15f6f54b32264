/*
 * Throws failures as EComPort, reading errno before anything else runs.
 */
#include "serial/SystemFailure.h"

#include <cerrno>

void RaiseSystemFailure(TComErrorNumber number)
{
    RaiseSystemFailure(number, errno);
}

void RaiseSystemFailure(TComErrorNumber number, int systemCode)
{
    throw EComPort(number, systemCode);
}
