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

    BuildReadFrame(state.IOBuffer);
    port.Write(state.IOBuffer.data(), kReadFrameLength);
    // The reply lands over the frame; what does not arrive keeps the bytes already there.
    port.Read(state.IOBuffer.data(), kConfigReplyLength);

    const std::uint32_t frequency = DecodeFrequency(state.IOBuffer);
    if (!IsInBand(frequency)) {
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
