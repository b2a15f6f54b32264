#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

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

// The logs of one run's tasks by their index, each open from its task's start, so that the trace
// writes into it while the port runs, until its outcome line goes in last. Used on the run's
// thread alone.
class TRunLogs {
public:
    TRunLogs(const TPortLogFolder& folder, std::size_t tasks) : folder_(folder), open_(tasks) {}

    std::shared_ptr<TPortLog> Open(std::size_t index, const std::string& port);
    // Nothing for a task that never started.
    void Close(std::size_t index, const std::string& outcomeLine);

private:
    const TPortLogFolder& folder_;
    std::vector<std::shared_ptr<TPortLog>> open_;
};

class EPortLogFolder : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
