#include "cli/Platform.h"

#include <windows.h>

#include <atomic>

namespace {

// The exit code after Ctrl+C or Ctrl+Break: the 130 a shell reports for a program that SIGINT
// ended on Linux, so that a script tells an interrupted run from any outcome of the tool.
constexpr unsigned kInterruptedExitCode = 130;

// How many Ctrl+C or Ctrl+Break events have come; written by the handler's thread.
std::atomic<int> interruptions{0};

[[noreturn]] void EndAtOnce()
{
    // Not ExitProcess: port threads may still be in an exchange, and the destructors it would
    // run could wait on them. Ending the process closes every handle, ports included.
    ::TerminateProcess(::GetCurrentProcess(), kInterruptedExitCode);
    ::ExitProcess(kInterruptedExitCode);  // not reached
}

BOOL WINAPI OnConsoleEvent(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        if (interruptions.fetch_add(1) > 0)
            EndAtOnce();
        return TRUE;
    case CTRL_CLOSE_EVENT:
        EndAtOnce();
    default:
        return FALSE;
    }
}

}  // namespace

void InstallInterruptionHandler()
{
    // Windows' own handler would end the program at once, with the code 0 under Wine.
    ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

bool InterruptionRequested()
{
    return interruptions.load() > 0;
}

void EndInterruptedRun()
{
    EndAtOnce();
}
