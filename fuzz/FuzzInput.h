#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The fuzz input, taken from the front a byte at a time. Once it is used up it reads as
// zeros, so that every decision still has an answer.
class TFuzzInput {
public:
    TFuzzInput(const std::uint8_t* data, std::size_t size) : rest_(data, size) {}

    bool AtEnd() const { return rest_.empty(); }

    std::uint8_t Byte()
    {
        if (rest_.empty())
            return 0;
        const std::uint8_t byte = rest_.front();
        rest_ = rest_.subspan(1);
        return byte;
    }

    // Up to `count` bytes; fewer when the input ends first.
    std::vector<std::uint8_t> Bytes(std::size_t count)
    {
        const std::size_t taken = count < rest_.size() ? count : rest_.size();
        std::vector<std::uint8_t> bytes(rest_.begin(), rest_.begin() + static_cast<std::ptrdiff_t>(taken));
        rest_ = rest_.subspan(taken);
        return bytes;
    }

private:
    std::span<const std::uint8_t> rest_;
};
