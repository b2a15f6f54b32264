#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class TComPort;
class TOperationView;
struct TModuleState;

// What the three write exchanges brought back.
struct TWriteResult {
    bool frequencyAcknowledged = false;
    bool pairedRateAcknowledged = false;        // also false when no rate was selected: not sent
    std::vector<std::uint8_t> serialRateReply;  // the third answer as it arrived, never judged
    bool succeeded = false;                     // the failure flag clear: both judged answers matched
};

// The write without a window: the selected channel, then the paired and serial rates of
// `rateIndex`, at the port's present speed; then the port switched to that rate.
// `betweenFirstAndSecond` runs once the first answer is in, before the second frame.
// EComPort ends it at the failing step and reaches the caller.
TWriteResult WriteModule(TComPort& port, TModuleState& state, int channelIndex, int rateIndex,
                         const std::function<void()>& betweenFirstAndSecond = {});

// The window's write: WriteModule with the selected channel and rate, its outcome shown
// through `view`, and returned. EComPort leaves the view at "Proszę czekać...".
TWriteResult WriteOperation(TComPort& port, TOperationView& view, TModuleState& state);
