#pragma once

#include <string>
#include <utility>
#include <vector>

#include "operations/OperationView.h"

// The window's controls as the operations see them, with the user's picks and the port
// selector's change handler. Aborts at once when an operation sets a status text that is not
// one of the five, or a channel outside the plan; records every call for the harness.
class TCheckingView : public TOperationView {
public:
    struct TCall {
        enum TKind { Status, Repaint, Channel, Selector, WriteButton };

        TCall(TKind kind, int value = 0, std::string text = {}) : Kind(kind), Value(value), Text(std::move(text)) {}

        TKind Kind;
        int Value;         // Channel: the index; Selector, WriteButton: 0 or 1
        std::string Text;  // Status

        friend bool operator==(const TCall&, const TCall&) = default;
    };

    // What the user and the window's own handlers do.
    void PickRate(int index);
    void PickChannel(int index);  // only while the channel selector is enabled
    void PortChanged();           // ComComboBox1Change: both off, status cleared

    const std::string& Status() const { return status_; }
    bool ChannelSelectorEnabled() const { return selectorEnabled_; }
    bool WriteButtonEnabled() const { return writeEnabled_; }
    const std::vector<TCall>& Calls() const { return calls_; }

    void SetStatusText(const std::string& text) override;
    void RepaintNow() override;
    int RateIndex() const override { return rateIndex_; }
    int ChannelIndex() const override { return channelIndex_; }
    void SetChannelIndex(int index) override;
    void SetChannelSelectorEnabled(bool enabled) override;
    void SetWriteButtonEnabled(bool enabled) override;

private:
    int rateIndex_ = -1;  // the stored boxes start with no selection
    int channelIndex_ = -1;
    bool selectorEnabled_ = false;
    bool writeEnabled_ = false;
    std::string status_;
    std::vector<TCall> calls_;
};
