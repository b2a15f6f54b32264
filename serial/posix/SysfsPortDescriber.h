#pragma once

#include <filesystem>
#include <vector>

#include "serial/PortDescription.h"

// The ports of `ttyRoot` (the kernel's /sys/class/tty) in the window's order, each with what
// its sysfs entry and the links in `byIdFolder` tell.
std::vector<TPortDescription> DescribePorts(const std::filesystem::path& ttyRoot,
                                            const std::filesystem::path& byIdFolder);
