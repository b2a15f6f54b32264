#include "operations/WriteOperation.h"

#include "operations/ModuleState.h"
#include "operations/OperationView.h"
#include "operations/StatusTexts.h"
#include "protocol/ChannelPlan.h"
#include "protocol/Frames.h"
#include "protocol/RateTable.h"
#include "serial/TComPort.h"

namespace {

// One write frame and its acknowledgement; returns whether the acknowledgement matched.
bool Exchange(TComPort& port, TModuleState& state, std::uint8_t command, std::uint32_t value)
{
    BuildWriteFrame(state.IOBuffer, command, value);
    port.Write(state.IOBuffer.data(), kWriteFrameLength);
    state.AckBuffer.fill(0);  // bytes that do not arrive read as zero
    port.Read(state.AckBuffer.data(), kAckLength);
    return IsAcknowledgement(state.AckBuffer);
}

}  // namespace

void WriteOperation(TComPort& port, TOperationView& view, TModuleState& state)
{
    state.Failure = false;
    view.SetStatusText(kStatusWait);
    view.RepaintNow();

    port.DiscardStaleInput();  // a late byte must not pass for an acknowledgement
    const std::uint32_t frequency = FrequencyFromChannelIndex(view.ChannelIndex());
    const bool frequencyAcknowledged = Exchange(port, state, cmdWriteFrequency, frequency);
    view.RepaintNow();
    if (!frequencyAcknowledged)
        state.Failure = true;

    // The window enables writing only with a rate selected; without one there is nothing to send.
    const auto row = RateTableRow(view.RateIndex());
    if (!row) {
        state.Failure = true;
    } else {
        if (!Exchange(port, state, cmdWritePairedRate, row->pairedRate))
            state.Failure = true;
        Exchange(port, state, cmdWriteSerialRate, row->serialRate);  // read, never judged
        port.SetBaudRate(row->portSetting);
    }

    view.SetStatusText(state.Failure ? kStatusWriteFailed : kStatusWriteOk);
    view.RepaintNow();
}
