#include "sim/FrameParser.h"

#include "protocol/Frames.h"

std::size_t TFrameParser::FrameLength(std::uint8_t command)
{
    switch (command) {
    case cmdReadConfig:
        return kReadFrameLength;
    case cmdWriteFrequency:
    case cmdWritePairedRate:
    case cmdWriteSerialRate:
        return kWriteFrameLength;
    default:
        return 0;
    }
}

std::optional<TFrameParser::TFrame> TFrameParser::Feed(std::uint8_t byte, Clock::time_point at)
{
    const bool acceptable = [&] {
        switch (pending_.size()) {
        case 0:
            return byte == kSync1;
        case 1:
            return byte == kSync2;
        case 2:
            return FrameLength(byte) != 0;
        default:
            return true;  // value bytes may be anything, AA included
        }
    }();
    if (!acceptable) {
        stray_ += pending_.size();
        pending_.clear();
        // The byte that broke a frame may itself begin the next one.
        if (byte != kSync1) {
            ++stray_;
            return std::nullopt;
        }
    }
    if (pending_.empty())
        pendingSince_ = at;
    pending_.push_back(byte);
    if (pending_.size() < 3 || pending_.size() < FrameLength(pending_[2]))
        return std::nullopt;
    TFrame frame{std::move(pending_), pendingSince_};
    pending_.clear();
    return frame;
}

void TFrameParser::Reset()
{
    stray_ += pending_.size();
    pending_.clear();
}

std::size_t TFrameParser::TakeStrayCount()
{
    const std::size_t count = stray_;
    stray_ = 0;
    return count;
}
