#pragma once

#include <cstddef>
#include <initializer_list>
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
    static FakePortSource WithPorts(std::initializer_list<std::string> ports) {
        std::vector<Value> values;
        for (const std::string& port : ports)
            values.push_back({TPortValueStatus::Success, port + '\0'});
        return FakePortSource(std::move(values));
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
