#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "serial/PortListing.h"

// A port source with fixed values that records how the listing used it.
class FakePortSource : public TPortSource {
public:
    struct Value {
        TPortValueStatus Status = TPortValueStatus::Success;
        std::string Data;
        std::string Name = "\\Device\\Serial";
        bool Throws = false;
    };

    FakePortSource() = default;
    explicit FakePortSource(std::vector<Value> values) : values_(std::move(values)) {}
    // Well-formed values: each port name with its NUL.
    static FakePortSource WithPorts(const std::vector<std::string>& ports) {
        FakePortSource source;
        source.SetPorts(ports);
        return source;
    }
    // What the next listing finds: a port plugged in or pulled out.
    void SetPorts(const std::vector<std::string>& ports) {
        values_.clear();
        for (const std::string& port : ports)
            values_.push_back({TPortValueStatus::Success, port + '\0'});
    }

    bool opens = true;

    int openCalls = 0;
    int closeCalls = 0;
    std::size_t valuesAsked = 0;
    bool askedWhileClosed = false;

    bool Open() override {
        ++openCalls;
        isOpen_ = opens;
        return opens;
    }

    TPortValueStatus GetValue(std::size_t index, TPortValue& value) override {
        askedWhileClosed = askedWhileClosed || !isOpen_;
        ++valuesAsked;
        if (index >= values_.size())
            return TPortValueStatus::NoMoreItems;
        const Value& v = values_[index];
        if (v.Throws)
            throw std::runtime_error("source failed");
        value.Name = v.Name;
        value.Data = v.Data;
        return v.Status;
    }

    void Close() override {
        ++closeCalls;
        isOpen_ = false;
    }

private:
    std::vector<Value> values_;
    bool isOpen_ = false;
};
