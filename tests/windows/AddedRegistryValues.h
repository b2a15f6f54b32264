#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// Values added to a key under HKEY_LOCAL_MACHINE by a test, removed again when this goes: the
// session's wineserver, and with it the device map, is shared by every Windows test of the run.
class TAddedRegistryValues {
public:
    explicit TAddedRegistryValues(const wchar_t* key)
    {
        const LSTATUS created = ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, key, 0, nullptr, REG_OPTION_VOLATILE,
                                                  KEY_SET_VALUE, nullptr, &key_, nullptr);
        EXPECT_EQ(created, ERROR_SUCCESS);
    }
    ~TAddedRegistryValues()
    {
        for (const std::wstring& name : names_)
            ::RegDeleteValueW(key_, name.c_str());
        if (key_ != nullptr)
            ::RegCloseKey(key_);
    }
    TAddedRegistryValues(const TAddedRegistryValues&) = delete;
    TAddedRegistryValues& operator=(const TAddedRegistryValues&) = delete;

    // A string value whose data is `data` and its NUL.
    void Add(const std::wstring& name, const std::wstring& data)
    {
        names_.push_back(name);
        const DWORD bytes = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));
        EXPECT_EQ(::RegSetValueExW(key_, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()), bytes),
                  ERROR_SUCCESS);
    }

    // Removes a value this added before.
    void Remove(const std::wstring& name)
    {
        EXPECT_EQ(::RegDeleteValueW(key_, name.c_str()), ERROR_SUCCESS);
        names_.erase(std::remove(names_.begin(), names_.end(), name), names_.end());
    }

private:
    HKEY key_ = nullptr;
    std::vector<std::wstring> names_;
};
