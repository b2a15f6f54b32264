#pragma once

#include <string>

// The controls of the main window that the read and write operations touch.
// Setting a value a control already has must do nothing (the window's rule).
class TOperationView {
public:
    virtual ~TOperationView() = default;

    virtual void SetStatusText(const std::string& text) = 0;  // Label4.Caption (UTF-8)
    virtual void RepaintNow() = 0;  // the status text is on the screen when this returns
    virtual int RateIndex() const = 0;  // ComboBox1.ItemIndex
    virtual int ChannelIndex() const = 0;  // ComboBox2.ItemIndex
    virtual void SetChannelIndex(int index) = 0;  // never runs the selector's change handler
    virtual void SetChannelSelectorEnabled(bool enabled) = 0;  // ComboBox2.Enabled
    virtual void SetWriteButtonEnabled(bool enabled) = 0;  // Button2.Enabled
};
