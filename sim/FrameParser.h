#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// Cuts the byte stream the tool sends into configuration frames: AA FA, a command code and,
// for the write commands, a 4-byte value. Bytes that cannot begin or continue a frame are
// stray; after them the parser looks for the next AA.
class TFrameParser {
public:
    using Clock = std::chrono::steady_clock;

    struct TFrame {
        std::vector<std::uint8_t> bytes;
        Clock::time_point firstByteAt;  // when the frame's first byte was read
    };

    // One byte, read at `at`. Returns the frame this byte completes, if any.
    std::optional<TFrame> Feed(std::uint8_t byte, Clock::time_point at);
    // Drops a partly received frame (the line went away); its bytes count as stray.
    void Reset();
    // Stray bytes since the last call.
    std::size_t TakeStrayCount();

private:
    // Frame length for a command code; 0 for a code that is not one.
    static std::size_t FrameLength(std::uint8_t command);

    std::vector<std::uint8_t> pending_;
    Clock::time_point pendingSince_{};
    std::size_t stray_ = 0;
};
