/*
 * Starts the program at MT307C_PATH, with no arguments put before the test's.
 */
#include "tests/cli/Mt307cProcess.h"

std::vector<std::string> Mt307cCommand()
{
    return {MT307C_PATH};
}
