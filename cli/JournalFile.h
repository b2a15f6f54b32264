#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

// Where the journal's lines go: a file only ever appended to, each line made durable before the
// next. The journal sees this alone, so that a test can watch each write and flush.
class TJournalFile {
public:
    virtual ~TJournalFile() = default;
    // Whether the file holds anything and its last byte is not a line end.
    virtual bool EndsInsideALine() const = 0;
    // One write of all of `bytes` at the end of the file, whatever another writer did meanwhile.
    virtual void Append(const std::string& bytes) = 0;
    // Down to the device (fsync, FlushFileBuffers).
    virtual void Flush() = 0;
};

// The file cannot be opened, written or flushed; the message names the system's reason.
class EJournalFile : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The platform's file at `path`, opened for appending only (O_APPEND, FILE_APPEND_DATA) and made
// if missing; on Linux its folder is synced when the file is made, so that the new name survives
// a power loss as the lines do. One file per platform (cli/posix/, cli/windows/).
std::unique_ptr<TJournalFile> OpenJournalFile(const std::filesystem::path& path);
