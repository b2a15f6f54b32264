#include "operations/ReadOperation.h"

#include "operations/ModuleState.h"
#include "operations/OperationView.h"
#include "operations/StatusTexts.h"
#include "protocol/ChannelPlan.h"
#include "protocol/Frames.h"
#include "protocol/RateTable.h"
#include "serial/TComPort.h"

void ReadOperation(TComPort& port, TOperationView& view, TModuleState& state)
{
    view.SetStatusText(kStatusWait);
    view.RepaintNow();

    port.Open();
    if (const auto row = RateTableRow(view.RateIndex()))
        port.SetBaudRate(row->portSetting);

    port.DiscardStaleInput();  // a late byte must not pass for the reply
    BuildReadFrame(state.IOBuffer);
    port.Write(state.IOBuffer.data(), kReadFrameLength);
    // The reply lands over the frame; what does not arrive keeps the bytes already there.
    const int received = port.Read(state.IOBuffer.data(), kConfigReplyLength);

    // Fewer than the frequency's four bytes would be judged with bytes of the frame or of an
    // earlier reply, which could show a channel the module never reported.
    const bool frequencyReceived = received >= kFrequencyLength;
    const std::uint32_t frequency = DecodeFrequency(state.IOBuffer);
    if (!frequencyReceived || !IsInBand(frequency)) {
        view.SetChannelSelectorEnabled(false);
        view.SetWriteButtonEnabled(false);
        view.SetStatusText(kStatusReadFailed);
    } else {
        view.SetChannelIndex(ChannelIndexFromFrequency(frequency));
        view.SetChannelSelectorEnabled(true);
        view.SetWriteButtonEnabled(true);
        view.SetStatusText(kStatusReadOk);
    }
    view.RepaintNow();
}
