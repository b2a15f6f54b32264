/*
 * Installs the interruption handler before anything else, so that an early Ctrl+C is already
 * counted, then hands the arguments, without the program's name, to RunProgram.
 */
#include <iostream>
#include <string>
#include <vector>

#include "cli/Platform.h"
#include "cli/Program.h"

int main(int argc, char** argv)
{
    InstallInterruptionHandler();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return RunProgram(arguments, std::cout, std::cerr);
}
