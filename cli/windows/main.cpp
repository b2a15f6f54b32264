#include <windows.h>

#include <ostream>
#include <string>
#include <vector>

#include "cli/Platform.h"
#include "cli/Program.h"
#include "cli/windows/Utf8Output.h"
#include "serial/windows/WideText.h"

// Arguments come as UTF-16 and become the UTF-8 the program works in; its output goes out as
// UTF-8 bytes, or as UTF-16 to a console.
int wmain(int argc, wchar_t** argv)
{
    InstallInterruptionHandler();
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
