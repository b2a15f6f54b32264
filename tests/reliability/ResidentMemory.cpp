#include "tests/reliability/ResidentMemory.h"

#include <fstream>
#include <sstream>
#include <string>

std::size_t ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) != 0)
            continue;
        std::istringstream fields(line.substr(6));
        std::size_t kib = 0;
        fields >> kib;
        return kib;
    }
    return 0;
}
