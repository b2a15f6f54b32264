#include <cstdlib>
#include <stdexcept>

#include "tests/cli/Mt307cProcess.h"

// mt307c.exe under Wine, through the session's wine-run: where both are comes from the
// environment the Windows test session sets.
std::vector<std::string> Mt307cCommand()
{
    const char* run = std::getenv("MT_WINE_RUN");
    const char* exe = std::getenv("MT_CLI_EXE");
    if (run == nullptr || exe == nullptr)
        throw std::runtime_error("runs inside the Windows test session only: scripts/test windows");
    return {run, exe};
}
