#include "cli/windows/CtrlC.h"

#include <windows.h>

namespace {

BOOL WINAPI EndAtOnce(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
        // Not ExitProcess: the port threads are still running, and the destructors it would
        // run could wait on them. Ending the process closes every handle, ports included.
        ::TerminateProcess(::GetCurrentProcess(), kInterruptedExitCode);
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

void EndAtOnceOnCtrlC()
{
    ::SetConsoleCtrlHandler(EndAtOnce, TRUE);
}
