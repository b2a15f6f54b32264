#include "operations/ReadOperation.h"

#include "operations/ModuleState.h"
#include "operations/OperationView.h"
#include "operations/StatusTexts.h"
#include "protocol/ChannelPlan.h"
#include "protocol/RateTable.h"
#include "serial/TComPort.h"

TReadResult ReadExchange(TComPort& port, TIOBuffer& buffer)
{
    port.DiscardStaleInput();  // a late byte must not pass for the reply
    BuildReadFrame(buffer);
    port.Write(buffer.data(), kReadFrameLength);
    // The reply lands over the frame; what does not arrive keeps the bytes already there.
    return JudgeReply(buffer, port.Read(buffer.data(), kConfigReplyLength));
}

TReadResult JudgeReply(const TIOBuffer& buffer, int received)
{
    TReadResult result;
    result.received.assign(buffer.begin(), buffer.begin() + received);
    // Fewer than the frequency's four bytes would be judged with bytes of the frame or of an
    // earlier reply, which could show a channel the module never reported.
    if (received < kFrequencyLength)
        return result;
    result.frequency = DecodeFrequency(buffer);
    if (IsInBand(*result.frequency))
        result.channelIndex = ChannelIndexFromFrequency(*result.frequency);
    return result;
}

TReadResult ReadModule(TComPort& port, TModuleState& state, int rateIndex)
{
    port.Open();
    if (const auto row = RateTableRow(rateIndex))
        port.SetBaudRate(row->portSetting);
    return ReadExchange(port, state.IOBuffer);
}

TReadResult ReadOperation(TComPort& port, TOperationView& view, TModuleState& state)
{
    view.SetStatusText(kStatusWait);
    view.RepaintNow();

    const TReadResult result = ReadModule(port, state, view.RateIndex());
    if (result.channelIndex) {
        view.SetChannelIndex(*result.channelIndex);
        view.SetChannelSelectorEnabled(true);
        view.SetWriteButtonEnabled(true);
        view.SetStatusText(kStatusReadOk);
    } else {
        view.SetChannelSelectorEnabled(false);
        view.SetWriteButtonEnabled(false);
        view.SetStatusText(kStatusReadFailed);
    }
    view.RepaintNow();
    return result;
}
