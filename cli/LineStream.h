#pragma once

#include <mutex>
#include <ostream>
#include <string>

// A stream that several threads write whole lines to, one line at a time, so that the
// trace of ports running at once and the reports of their failures never mix within a line.
class TLineStream {
public:
    explicit TLineStream(std::ostream& out) : out_(out) {}
    void WriteLine(const std::string& line)
    {
        const std::lock_guard lock(mutex_);
        out_ << line << '\n' << std::flush;
    }

private:
    std::mutex mutex_;
    std::ostream& out_;
};
