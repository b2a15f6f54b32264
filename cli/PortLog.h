#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>

#include "cli/RunIdentity.h"

// One port's file of a run under --log-dir: its trace lines as --trace prints them, then its
// outcome line. The port's thread writes the trace and the run's thread the outcome, so each
// line goes in whole under a lock.
class TPortLog {
public:
    explicit TPortLog(const std::filesystem::path& path);
    void Line(const std::string& line);

private:
    std::mutex mutex_;
    std::ofstream file_;
};

// The folder of --log-dir for one run: made when missing and tried for writing before any port
// is opened, so that a folder that cannot take the logs is found out as wrong usage.
class TPortLogFolder {
public:
    // Throws EPortLogFolder naming the reason.
    TPortLogFolder(const std::filesystem::path& folder, const TRunIdentity& run);

    // DIR/<port>-<UTC start>-<process id>.log, every character of the name outside
    // A-Z a-z 0-9 . _ - made `_`.
    std::filesystem::path PathFor(const std::string& port) const;
    std::unique_ptr<TPortLog> Open(const std::string& port) const;

private:
    std::filesystem::path folder_;
    std::string runSuffix_;
};

class EPortLogFolder : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
