#include <windows.h>

#include <ostream>
#include <string>
#include <vector>

#include "cli/Program.h"
#include "cli/windows/Utf8Output.h"
#include "serial/windows/WideText.h"

namespace {

// The exit code after Ctrl+C or Ctrl+Break: the 130 a shell reports for a program that SIGINT
// ended on Linux, so that a script tells an interrupted run from any outcome of the tool.
constexpr unsigned kInterruptedExitCode = 130;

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

// Arguments come as UTF-16 and become the UTF-8 the program works in; its output goes out as
// UTF-8 bytes, or as UTF-16 to a console.
int wmain(int argc, wchar_t** argv)
{
    // Windows' own handler would end the program too, but with the code 0 under Wine.
    ::SetConsoleCtrlHandler(EndAtOnce, TRUE);
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(Narrow(argv[i]));
    TUtf8StreamBuf outBuffer = TUtf8StreamBuf::ForStandardHandle(STD_OUTPUT_HANDLE);
    TUtf8StreamBuf errorBuffer = TUtf8StreamBuf::ForStandardHandle(STD_ERROR_HANDLE);
    std::ostream out(&outBuffer);
    std::ostream errors(&errorBuffer);
    const int code = RunProgram(arguments, out, errors);
    out.flush();
    errors.flush();
    return code;
}
