#pragma once

#include <string>
#include <utility>
#include <vector>

#include "serial/PortListing.h"

// The system's list of serial ports, fixed by the test: one value per name, in the given order.
class TFixedPortSource : public TPortSource {
public:
    explicit TFixedPortSource(std::vector<std::string> names = {}) : names_(std::move(names)) {}

    // What the next listing finds: an adapter plugged in or pulled out.
    void SetNames(std::vector<std::string> names) { names_ = std::move(names); }

    bool Open() override { return true; }
    TPortValueStatus GetValue(std::size_t index, TPortValue& value) override
    {
        if (index >= names_.size())
            return TPortValueStatus::NoMoreItems;
        value.Name = "\\Device\\Serial" + std::to_string(index);
        value.Data = names_[index] + '\0';
        return TPortValueStatus::Success;
    }
    void Close() override {}

private:
    std::vector<std::string> names_;
};
