#pragma once

#include <string>

#include "operations/FormView.h"
#include "tests/support/RecordingView.h"

// The window's controls as plain values, every call recorded in order ("read:<0|1>" for
// "Odczyt", the rest as TRecordingView writes them).
class TRecordingFormView : public TFormView {
public:
    TRecordingView controls;
    bool readEnabled = false;

    void SetReadButtonEnabled(bool enabled) override
    {
        controls.calls.push_back(std::string("read:") + (enabled ? "1" : "0"));
        readEnabled = enabled;
    }
    void SetStatusText(const std::string& text) override { controls.SetStatusText(text); }
    void RepaintNow() override { controls.RepaintNow(); }
    int RateIndex() const override { return controls.RateIndex(); }
    int ChannelIndex() const override { return controls.ChannelIndex(); }
    void SetChannelIndex(int index) override { controls.SetChannelIndex(index); }
    void SetChannelSelectorEnabled(bool enabled) override
    {
        controls.SetChannelSelectorEnabled(enabled);
    }
    void SetWriteButtonEnabled(bool enabled) override { controls.SetWriteButtonEnabled(enabled); }
};
