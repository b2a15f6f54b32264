#pragma once

#include <stdexcept>
#include <string>

// Where the journal's lines go: a file only ever appended to, each line made durable before the
// next. The journal sees this alone, so that a test can watch each write and flush; the
// platform's own file comes from OpenJournalFile (cli/Platform.h).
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
