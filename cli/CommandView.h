#pragma once

#include <string>

#include "operations/OperationView.h"

// The window's controls as a command line has them: the rate and channel come from the
// arguments, and what the operation sets is kept for the outcome.
class TCommandView : public TOperationView {
public:
    TCommandView(int rateIndex, int channelIndex) : rateIndex_(rateIndex), channelIndex_(channelIndex) {}

    void SetStatusText(const std::string& text) override { status_ = text; }
    void RepaintNow() override {}
    int RateIndex() const override { return rateIndex_; }
    int ChannelIndex() const override { return channelIndex_; }
    void SetChannelIndex(int index) override { channelIndex_ = index; }
    void SetChannelSelectorEnabled(bool) override {}
    void SetWriteButtonEnabled(bool) override {}

    const std::string& StatusText() const { return status_; }

private:
    int rateIndex_;
    int channelIndex_;
    std::string status_;
};
