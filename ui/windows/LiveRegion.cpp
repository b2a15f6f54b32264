#include "ui/windows/LiveRegion.h"

namespace {

// The class and interface of the annotation service, as oleacc.h declares them; defined here so
// that no import library has to supply them.
constexpr CLSID kAccPropServicesClass = {0xb5f8350b, 0x0548, 0x48b1, {0xa6, 0xee, 0x88, 0xbd, 0x00, 0xb4, 0xa5, 0xe7}};
constexpr IID kAccPropServicesInterface = {0x6e26e776, 0x04f0, 0x495d, {0x80, 0xe4, 0x33, 0x30, 0x35, 0x2e, 0x31, 0x69}};

using CoInitializeExFunction = HRESULT(WINAPI*)(void*, DWORD);
using CoUninitializeFunction = void(WINAPI*)();
using CoCreateInstanceFunction = HRESULT(WINAPI*)(REFCLSID, IUnknown*, DWORD, REFIID, void**);

template <typename Function>
Function Lookup(HMODULE module, const char* name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

}  // namespace

TAccessibilityServices::TAccessibilityServices()
{
    ole32_ = ::LoadLibraryW(L"ole32.dll");
    if (!ole32_)
        return;
    const auto initialize = Lookup<CoInitializeExFunction>(ole32_, "CoInitializeEx");
    const auto uninitialize = Lookup<CoUninitializeFunction>(ole32_, "CoUninitialize");
    const auto create = Lookup<CoCreateInstanceFunction>(ole32_, "CoCreateInstance");
    if (!initialize || !uninitialize || !create)
        return;
    // S_FALSE (already in this apartment) is undone as well; a thread of another apartment kind
    // (RPC_E_CHANGED_MODE) can still use the service and is left as it is.
    const HRESULT started = initialize(nullptr, COINIT_APARTMENTTHREADED);
    if (SUCCEEDED(started))
        uninitialize_ = uninitialize;
    else if (started != RPC_E_CHANGED_MODE)
        return;
    void* services = nullptr;
    if (SUCCEEDED(create(kAccPropServicesClass, nullptr, CLSCTX_INPROC_SERVER, kAccPropServicesInterface, &services)))
        services_ = static_cast<IAccPropServices*>(services);
}

TAccessibilityServices::~TAccessibilityServices()
{
    if (services_)
        services_->Release();
    if (uninitialize_)
        uninitialize_();
    if (ole32_)
        ::FreeLibrary(ole32_);
}

TLiveRegion::TLiveRegion(HWND control, IAccPropServices* annotations)
    : control_(control),
      annotations_(annotations)
{
    if (!annotations_)
        return;
    VARIANT polite{};
    polite.vt = VT_I4;
    polite.lVal = kLiveSettingPolite;
    // A failure (a system that does not keep this property) leaves the name change to be heard.
    annotations_->SetHwndProp(control_, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, kLiveSettingProperty, polite);
}

TLiveRegion::~TLiveRegion()
{
    if (annotations_)
        annotations_->ClearHwndProps(control_, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, &kLiveSettingProperty, 1);
}

void TLiveRegion::Changed() const
{
    ::NotifyWinEvent(kLiveRegionChangedEvent, control_, OBJID_CLIENT, CHILDID_SELF);
}
