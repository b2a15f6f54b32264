/*
 * Stands in for the system's IAccPropServices so a test can check, call by call, what the window
 * code annotates. The calls that set or clear a property on a window append their arguments to one
 * shared list in the order they arrive. The remaining annotation methods end in one helper that
 * records an "other" entry and returns a failure. A record holds no property GUID, only what two
 * private comparisons made of it.
 */
#pragma once

#include <windows.h>

#include <oleacc.h>

#include <cstring>
#include <string>
#include <vector>

#include "ui/windows/LiveRegion.h"

// The system's annotation service as the window uses it: it records what is set and cleared
// (the live setting of the status, the names of the port list's entries).
class FakeAnnotations : public IAccPropServices {
public:
    // Filled by position in braces, here and in the tests, so the order of the fields matters;
    // text comes last with a default, so entries without a name can stop at value.
    struct TCall {
        std::string what;
        HWND window;
        DWORD object, child;
        bool liveSetting;  // the property is the live setting
        VARTYPE type;
        LONG value;
        std::wstring text = {};  // a name set
        bool operator==(const TCall&) const = default;
    };
    std::vector<TCall> calls;

    HRESULT WINAPI SetHwndProp(HWND hwnd, DWORD idObject, DWORD idChild, MSAAPROPID idProp, VARIANT var) override
    {
        // lVal is read only when the variant holds a VT_I4, as other types use the union
        // differently; they are recorded with value 0.
        calls.push_back({"set", hwnd, idObject, idChild, IsLiveSetting(idProp), var.vt, var.vt == VT_I4 ? var.lVal : 0});
        return S_OK;
    }
    HRESULT WINAPI ClearHwndProps(HWND hwnd, DWORD idObject, DWORD idChild, const MSAAPROPID* paProps, int cProps) override
    {
        // The count is tested first, so paProps[0] is read only for a single property; clearing
        // several at once is recorded as a plain "clear" with liveSetting false.
        const bool name = cProps == 1 && IsAccessibleName(paProps[0]);
        calls.push_back({name ? "clear name" : "clear", hwnd, idObject, idChild, cProps == 1 && IsLiveSetting(paProps[0]),
                         VT_EMPTY, 0});
        return S_OK;
    }

    HRESULT WINAPI QueryInterface(REFIID, void** object) override
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are constants and nothing is deleted on Release, so the object can be a local
    // variable of a test.
    ULONG WINAPI AddRef() override { return 2; }
    ULONG WINAPI Release() override { return 1; }
    HRESULT WINAPI SetPropValue(const BYTE*, DWORD, MSAAPROPID, VARIANT) override { return Unexpected(); }
    HRESULT WINAPI SetPropServer(const BYTE*, DWORD, const MSAAPROPID*, int, IAccPropServer*, AnnoScope) override
    {
        return Unexpected();
    }
    HRESULT WINAPI ClearProps(const BYTE*, DWORD, const MSAAPROPID*, int) override { return Unexpected(); }
    HRESULT WINAPI SetHwndPropStr(HWND hwnd, DWORD idObject, DWORD idChild, MSAAPROPID idProp, LPCWSTR str) override
    {
        // The string is copied into the record, so str must be null-terminated but need not
        // outlive the call.
        calls.push_back({IsAccessibleName(idProp) ? "name" : "other", hwnd, idObject, idChild, false, VT_LPWSTR, 0, str});
        return S_OK;
    }
    HRESULT WINAPI SetHwndPropServer(HWND, DWORD, DWORD, const MSAAPROPID*, int, IAccPropServer*, AnnoScope) override
    {
        return Unexpected();
    }
    HRESULT WINAPI ComposeHwndIdentityString(HWND, DWORD, DWORD, BYTE**, DWORD*) override { return Unexpected(); }
    HRESULT WINAPI DecomposeHwndIdentityString(const BYTE*, DWORD, HWND*, DWORD*, DWORD*) override
    {
        return Unexpected();
    }
    HRESULT WINAPI SetHmenuProp(HMENU, DWORD, MSAAPROPID, VARIANT) override { return Unexpected(); }
    HRESULT WINAPI SetHmenuPropStr(HMENU, DWORD, MSAAPROPID, LPCWSTR) override { return Unexpected(); }
    HRESULT WINAPI SetHmenuPropServer(HMENU, DWORD, const MSAAPROPID*, int, IAccPropServer*, AnnoScope) override
    {
        return Unexpected();
    }
    HRESULT WINAPI ClearHmenuProps(HMENU, DWORD, const MSAAPROPID*, int) override { return Unexpected(); }
    HRESULT WINAPI ComposeHmenuIdentityString(HMENU, DWORD, BYTE**, DWORD*) override { return Unexpected(); }
    HRESULT WINAPI DecomposeHmenuIdentityString(const BYTE*, DWORD, HMENU*, DWORD*) override { return Unexpected(); }

private:
    static bool IsLiveSetting(const MSAAPROPID& property)
    {
        // A GUID is 16 bytes without padding, so comparing the bytes compares the value.
        return std::memcmp(&property, &kLiveSettingProperty, sizeof property) == 0;
    }
    static bool IsAccessibleName(const MSAAPROPID& property)
    {
        // PROPID_ACC_NAME
        constexpr GUID name = {0x608d3df8, 0x8128, 0x4aa7, {0xa4, 0x28, 0xf5, 0x5e, 0x49, 0x26, 0x72, 0x91}};
        return std::memcmp(&property, &name, sizeof property) == 0;
    }
    HRESULT Unexpected()
    {
        // The entry makes a comparison of the whole list fail even when the caller ignores
        // E_NOTIMPL.
        calls.push_back({"other", nullptr, 0, 0, false, VT_EMPTY, 0});
        return E_NOTIMPL;
    }
};
