#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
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
    // The probe went away unasked: says on stderr how it ended, for the test's log.
    std::string Ended();

    pid_t pid_ = -1;
    int toProbe_ = -1;
    int fromProbe_ = -1;
    std::string pending_;  // read past the last answer
};

// Splits an answer into its words.
std::vector<std::string> Words(const std::string& answer);

// An answer is a success only when its first word is "ok"; "fail ...", "timeout" and "ended"
// are not, whatever numbers follow.
bool IsOk(const std::string& answer);
// The words after "ok"; throws std::runtime_error naming the answer for any other answer, so
// that a test taking a value from a failure fails there.
std::vector<std::string> OkWords(const std::string& answer);
// OkWords(answer)[position] as a whole number; throws as OkWords does, and when that word is
// missing or not a number.
long OkNumber(const std::string& answer, std::size_t position = 0);
