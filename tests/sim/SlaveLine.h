#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// The tool's end of the simulator's line, as plainly as a test can have it: the slave
// opened O_NOCTTY, raw, at a chosen speed.
class TSlaveLine {
public:
    using Bytes = std::vector<std::uint8_t>;

    TSlaveLine(const std::string& path, std::uint32_t speed);
    ~TSlaveLine();
    TSlaveLine(const TSlaveLine&) = delete;
    TSlaveLine& operator=(const TSlaveLine&) = delete;

    int Fd() const { return fd_; }
    void SetSpeed(std::uint32_t speed);
    void Write(const Bytes& bytes);
    // Up to `count` bytes, or fewer when `timeout` passes first, or the line ends.
    Bytes Read(std::size_t count, std::chrono::milliseconds timeout);

    struct TEnd {
        long result;  // what read() returned
        int error;    // its errno when it returned -1
    };
    // One read() once the line is readable (or ended), for seeing how a hung-up line reads.
    TEnd ReadOnce(std::chrono::milliseconds timeout);

private:
    int fd_ = -1;
};
