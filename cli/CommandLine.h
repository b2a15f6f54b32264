#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

enum class TCommand { Help, Version, Ports, Read, Write, Scan };

// What one run of mt307c is asked to do. Rates are rate-table indexes (0-3), the channel an
// index (0-80); the parser has already refused anything outside them.
struct TCommandLine {
    TCommand command = TCommand::Help;
    std::vector<std::string> ports;  // in the order given; the JSON output keeps this order
    std::optional<int> rateIndex;     // --rate
    std::optional<int> newRateIndex;  // --new-rate
    std::optional<int> channelIndex;  // --channel
    bool verify = false;
    bool json = false;
    bool trace = false;
    // Where `ports` reads the kernel's list and the stable links; tests hand it a fake tree.
    std::filesystem::path sysfsTtyRoot = "/sys/class/tty";
    std::filesystem::path byIdFolder = "/dev/serial/by-id";
};

// An argument that cannot be followed; the message is one line naming it.
class TCommandLineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// `arguments` without the program name. Throws TCommandLineError; opens nothing.
TCommandLine ParseCommandLine(const std::vector<std::string>& arguments);
