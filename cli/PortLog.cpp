/*
 * Keeps a log file for each port of a run. TPortLogFolder proves the folder writable and builds
 * the file names, TPortLog appends whole lines under its mutex, and TRunLogs holds the open logs
 * by task index until Close adds the outcome.
 */
#include "cli/PortLog.h"

#include <system_error>
#include <utility>

namespace {

bool KeptInFileName(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
}

}  // namespace

TPortLog::TPortLog(const std::filesystem::path& path) : file_(path, std::ios::out | std::ios::app | std::ios::binary) {}

void TPortLog::Line(const std::string& line)
{
    const std::lock_guard lock(mutex_);
    // The flush hands each line to the system at once, so it outlasts an abrupt end of the
    // process.
    file_ << line << '\n' << std::flush;
}

TPortLogFolder::TPortLogFolder(const std::filesystem::path& folder, const TRunIdentity& run)
    : folder_(std::filesystem::absolute(folder)), runSuffix_("-" + run.Id() + ".log")
{
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    if (error)
        throw EPortLogFolder("cannot be made: " + error.message());
    if (!std::filesystem::is_directory(folder_, error))
        throw EPortLogFolder("is not a folder");
    // The only sure way to know a folder takes files is to make one.
    const std::filesystem::path probe = folder_ / (".mt307c-probe" + runSuffix_);
    {
        std::ofstream file(probe, std::ios::out | std::ios::binary);
        if (!file)
            throw EPortLogFolder("cannot be written");
    }
    // The inner block has closed the probe by now, as Windows needs before it can be removed.
    std::filesystem::remove(probe, error);
}

std::filesystem::path TPortLogFolder::PathFor(const std::string& port) const
{
    std::string name = port;
    for (char& c : name) {
        // /dev/ttyUSB0 becomes _dev_ttyUSB0, so the name cannot lead into another folder.
        if (!KeptInFileName(c))
            c = '_';
    }
    return folder_ / (name + runSuffix_);
}

std::unique_ptr<TPortLog> TPortLogFolder::Open(const std::string& port) const
{
    return std::make_unique<TPortLog>(PathFor(port));
}

std::shared_ptr<TPortLog> TRunLogs::Open(std::size_t index, const std::string& port)
{
    open_[index] = folder_.Open(port);
    return open_[index];
}

void TRunLogs::Close(std::size_t index, const std::string& outcomeLine)
{
    // The exchange empties the slot, so a second Close writes nothing; the file closes when its
    // last holder lets go.
    if (const std::shared_ptr<TPortLog> log = std::exchange(open_[index], nullptr))
        log->Line(outcomeLine);
}
