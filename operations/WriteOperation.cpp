#include "operations/WriteOperation.h"

#include "operations/ModuleState.h"
#include "operations/OperationView.h"
#include "operations/StatusTexts.h"
#include "protocol/ChannelPlan.h"
#include "protocol/Frames.h"
#include "protocol/RateTable.h"
#include "serial/TComPort.h"

namespace {

// One write frame and its answer, read into the cleared acknowledgement buffer; returns how
// many bytes arrived.
int Exchange(TComPort& port, TModuleState& state, std::uint8_t command, std::uint32_t value)
{
    BuildWriteFrame(state.IOBuffer, command, value);
    port.Write(state.IOBuffer.data(), kWriteFrameLength);
    state.AckBuffer.fill(0);  // bytes that do not arrive read as zero
    return port.Read(state.AckBuffer.data(), kAckLength);
}

}  // namespace

TWriteResult WriteModule(TComPort& port, TModuleState& state, int channelIndex, int rateIndex,
                         const std::function<void()>& betweenFirstAndSecond)
{
    state.Failure = false;
    TWriteResult result;

    port.DiscardStaleInput();  // a late byte must not pass for an acknowledgement
    Exchange(port, state, cmdWriteFrequency, FrequencyFromChannelIndex(channelIndex));
    result.frequencyAcknowledged = IsAcknowledgement(state.AckBuffer);
    if (betweenFirstAndSecond)
        betweenFirstAndSecond();
    if (!result.frequencyAcknowledged)
        state.Failure = true;

    // The window enables writing only with a rate selected; without one there is nothing to send.
    const auto row = RateTableRow(rateIndex);
    if (!row) {
        state.Failure = true;
    } else {
        Exchange(port, state, cmdWritePairedRate, row->pairedRate);
        result.pairedRateAcknowledged = IsAcknowledgement(state.AckBuffer);
        if (!result.pairedRateAcknowledged)
            state.Failure = true;
        const int received = Exchange(port, state, cmdWriteSerialRate, row->serialRate);
        result.serialRateReply.assign(state.AckBuffer.begin(), state.AckBuffer.begin() + received);
        port.SetBaudRate(row->portSetting);
    }

    result.succeeded = !state.Failure;
    return result;
}

TWriteResult WriteOperation(TComPort& port, TOperationView& view, TModuleState& state)
{
    view.SetStatusText(kStatusWait);
    view.RepaintNow();

    const TWriteResult result =
        WriteModule(port, state, view.ChannelIndex(), view.RateIndex(), [&view] { view.RepaintNow(); });

    view.SetStatusText(result.succeeded ? kStatusWriteOk : kStatusWriteFailed);
    view.RepaintNow();
    return result;
}
