#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "protocol/Frames.h"

class TComPort;
class TOperationView;
struct TModuleState;

// What one read exchange brought back.
struct TReadResult {
    std::vector<std::uint8_t> received;      // the reply's bytes as they arrived, 0 to 16
    std::optional<std::uint32_t> frequency;  // Hz; none when fewer than its four bytes arrived
    std::optional<int> channelIndex;         // 0 to 80; none when the frequency is missing or out of band

    bool Succeeded() const { return channelIndex.has_value(); }
};

// The reply's `received` bytes at the start of `buffer` judged as the window judges them.
TReadResult JudgeReply(const TIOBuffer& buffer, int received);

// The read frame out and the reply in, at the port's present speed. The frame is built in
// `buffer` and the reply lands over it. EComPort from the port reaches the caller.
TReadResult ReadExchange(TComPort& port, TIOBuffer& buffer);

// The read without a window: opens the port if it is closed, sets the speed of `rateIndex`
// (any other index leaves it as it is) and runs the exchange on the state's I/O buffer.
TReadResult ReadModule(TComPort& port, TModuleState& state, int rateIndex);

// The window's read: ReadModule at the selected rate, its outcome shown through `view`, and
// returned. EComPort ends it at the failing step, with the view left at "Proszę czekać...".
TReadResult ReadOperation(TComPort& port, TOperationView& view, TModuleState& state);
