#pragma once

#include <functional>
#include <string>
#include <vector>

#include "operations/OperationView.h"

// A view that keeps the controls' values and records every call, in order, as text:
// "status:<text>", "repaint", "channel:<i>", "selector:<0|1>", "write:<0|1>".
class TRecordingView : public TOperationView {
public:
    int rateIndex = 0;
    int channelIndex = -1;
    bool selectorEnabled = false;
    bool writeEnabled = false;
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

    int Repaints() const
    {
        int n = 0;
        for (const auto& c : calls)
            n += c == "repaint";
        return n;
    }
};
