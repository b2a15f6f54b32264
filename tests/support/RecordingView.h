#pragma once

#include <functional>
#include <string>
#include <vector>

#include "operations/FormView.h"

// The window's controls as plain values, every call recorded in order as text: "status:<text>",
// "repaint", "channel:<i>", "selector:<0|1>", "write:<0|1>", "read:<0|1>". Serves the
// operations (as their view) and the window's handlers alike.
class TRecordingView : public TFormView {
public:
    int rateIndex = 0;
    int channelIndex = -1;
    bool selectorEnabled = false;
    bool writeEnabled = false;
    bool readEnabled = false;
    std::string status;
    std::vector<std::string> calls;
    std::function<void(int repaintNumber)> onRepaint;  // runs inside RepaintNow, numbered from 1

    void SetStatusText(const std::string& text) override
    {
        calls.push_back("status:" + text);
        status = text;
    }
    void RepaintNow() override
    {
        calls.push_back("repaint");
        if (onRepaint)
            onRepaint(Repaints());
    }
    int RateIndex() const override { return rateIndex; }
    int ChannelIndex() const override { return channelIndex; }
    void SetChannelIndex(int index) override
    {
        calls.push_back("channel:" + std::to_string(index));
        channelIndex = index;
    }
    void SetChannelSelectorEnabled(bool enabled) override
    {
        calls.push_back(std::string("selector:") + (enabled ? "1" : "0"));
        selectorEnabled = enabled;
    }
    void SetWriteButtonEnabled(bool enabled) override
    {
        calls.push_back(std::string("write:") + (enabled ? "1" : "0"));
        writeEnabled = enabled;
    }
    void SetReadButtonEnabled(bool enabled) override
    {
        calls.push_back(std::string("read:") + (enabled ? "1" : "0"));
        readEnabled = enabled;
    }

    int Repaints() const
    {
        int n = 0;
        for (const auto& c : calls)
            n += c == "repaint";
        return n;
    }
};
