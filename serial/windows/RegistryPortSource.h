#pragma once

#include <windows.h>

#include <string>

#include "serial/PortListing.h"

// The serial ports Windows has registered: the values under
// HKEY_LOCAL_MACHINE\HARDWARE\DEVICEMAP\SERIALCOMM, read-only. Each value's data is a port
// name (COM1) with its NUL, handed on as UTF-8. A name of up to 255 characters and data of up to
// 256 characters with the NUL are read; a value beyond either is an error, which ends the
// listing there.
class TRegistryPortSource : public TPortSource {
public:
    // `key`: another key under HKEY_LOCAL_MACHINE, for tests.
    explicit TRegistryPortSource(std::wstring key = L"HARDWARE\\DEVICEMAP\\SERIALCOMM");
    ~TRegistryPortSource() override;
    TRegistryPortSource(const TRegistryPortSource&) = delete;
    TRegistryPortSource& operator=(const TRegistryPortSource&) = delete;

    // false when the key is missing or cannot be read.
    bool Open() override;
    TPortValueStatus GetValue(std::size_t index, TPortValue& value) override;
    void Close() override;

private:
    std::wstring key_;
    HKEY opened_ = nullptr;
};
