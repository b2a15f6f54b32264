#pragma once

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "sim/SimulatedModule.h"

// What the mt307c-sim command line asks for.
struct TSimOptions {
    TSimulatedModule::Config config;
    TSimulatedModule::Fault fault = TSimulatedModule::Fault::None;
    int shortLength = 0;
    std::chrono::milliseconds lateDelay{0};
    std::vector<std::uint8_t> extraBytes;
    int garbageBytes = 0;
    std::chrono::milliseconds garbageInterval{0};
    bool help = false;
};

// A command line that cannot be followed; the message names the option and what is wrong.
class TUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// `arguments` without the program name. Throws TUsageError.
TSimOptions ParseSimOptions(const std::vector<std::string>& arguments);
std::string SimUsage(const std::string& program);
