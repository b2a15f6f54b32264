#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

// The Windows serial probe (serial_probe.exe) running under Wine, through the session's
// wine-run, talked to line by line over pipes: one command out, one answer back. The program
// and its Wine process group end when this goes. Where the programs are comes from the
// environment the Wine test session sets: MT_WINE_RUN and MT_SERIAL_PROBE.
class TWineProbe {
public:
    // `environment` entries ("NAME=value") are added to the probe's environment.
    explicit TWineProbe(const std::vector<std::string>& environment = {});
    ~TWineProbe();
    TWineProbe(const TWineProbe&) = delete;
    TWineProbe& operator=(const TWineProbe&) = delete;

    // Sends one command and returns its answer line; "timeout" when none came within
    // `timeout`, "ended" when the probe went away.
    std::string Ask(const std::string& command, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Asks "quit" and waits for the program's exit code; -1 when it did not end in time.
    int Quit();

    // Whether the programs are there: false outside a Wine test session.
    static bool Available();

private:
    pid_t pid_ = -1;
    int toProbe_ = -1;
    int fromProbe_ = -1;
    std::string pending_;  // read past the last answer
};

// Splits an answer into its words.
std::vector<std::string> Words(const std::string& answer);
