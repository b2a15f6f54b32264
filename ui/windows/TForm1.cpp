#include "ui/windows/TForm1.h"

#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>

#include "protocol/ChannelPlan.h"
#include "protocol/RateTable.h"
#include "serial/widgets/windows/SystemMetrics.h"
#include "serial/windows/WideText.h"
#include "ui/FormLayout.h"
#include "ui/WindowPlacement.h"

namespace {

constexpr const wchar_t* kClassName = L"TForm1";
constexpr const wchar_t* kCaption = L"Program konfiguracyjny Kovrel MT-307c";
constexpr int kItemHeight = 13;
constexpr int kFrameLeft = kFormLayout.frame.x;
constexpr int kFrameTop = kFormLayout.frame.y;
// A fixed frame with a small title bar whose only button is the close box.
constexpr DWORD kFrameStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kFrameExStyle = WS_EX_TOOLWINDOW;

void RegisterClassOnce()
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = ::DefWindowProcW;  // replaced per window once its object is known
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kClassName;
    ::RegisterClassExW(&windowClass);
}

HWND Child(HWND parent, HWND focus)
{
    return focus && ::IsChild(parent, focus) ? focus : nullptr;
}

RECT Scaled(const TDpiScale& scale, const TLayoutBox& box)
{
    return scale.Rect(box.left, box.top, box.width, box.height);
}

void PlaceButton(HWND button, const RECT& bounds, HFONT font)
{
    ::SetWindowPos(button, nullptr, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    ::SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

}  // namespace

TForm1::TForm1(HWND owner, TFailureDisplay showFailure, TPortSource& portSource, int dpi)
    : showFailure_(std::move(showFailure)),
      syncTarget_(showFailure_),
      scale_{dpi > 0 ? dpi : ScreenDpi()},
      windowFont_(CreateWindowFont(scale_(kWindowFontPixels))),
      statusFont_(CreateWindowFont(scale_(kStatusFontPixels))),
      ComComboBox1(portSource)
{
    // The stored form's speed; the class default would be 9600.
    ComPort1.SetBaudRate(br1200);
    ComPort1.SetSyncTarget(&syncTarget_);

    CreateFrame(owner);
    CreateControls();
    // Where each screen has its own density (Windows 10), the one the window opens on may not
    // be the system's: laid out again before it is first shown.
    if (const int screenDpi = WindowDpi(handle_); dpi <= 0 && screenDpi > 0 && screenDpi != scale_.dpi) {
        Rescale(screenDpi);
        FitFrame(kFrameLeft, kFrameTop);
    }
    KeepOnScreen();
    BuildPortSelector();
    BindEvents();
}

TForm1::~TForm1()
{
    ComComboBox1.SetComPort(nullptr);
    if (handle_ && ::IsWindow(handle_))
        ::DestroyWindow(handle_);
}

void TForm1::CreateFrame(HWND owner)
{
    RegisterClassOnce();
    handle_ = ::CreateWindowExW(kFrameExStyle, kClassName, kCaption, kFrameStyle, kFrameLeft,
                                kFrameTop, scale_(kFormLayout.clientWidth), scale_(kFormLayout.clientHeight), owner,
                                nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (!handle_)
        throw std::runtime_error("cannot create the main window");
    // Once it exists: its title bar and borders are drawn at the density of its screen.
    FitFrame(kFrameLeft, kFrameTop);
    ::SetWindowLongPtrW(handle_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ::SetWindowLongPtrW(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowProc));
    SetIcons();
}

// Not shared: the system's cache of shared icons answers with the first size it loaded,
// whatever size is asked for.
void TForm1::SetIcons()
{
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    for (auto [kind, size, icon] : {std::tuple{ICON_BIG, SM_CXICON, &bigIcon_}, std::tuple{ICON_SMALL, SM_CXSMICON, &smallIcon_}}) {
        const int pixels = SystemMetricForDpi(size, scale_.dpi);
        if (TIcon loaded{static_cast<HICON>(::LoadImageW(instance, L"MAINICON", IMAGE_ICON, pixels, pixels, 0))}) {
            ::SendMessageW(handle_, WM_SETICON, kind, reinterpret_cast<LPARAM>(loaded.get()));
            *icon = std::move(loaded);  // the one before is no longer shown
        }
    }
}

void TForm1::CreateControls()
{
    const HFONT font = windowFont_.Handle();
    // Each caption is made just before its list: Windows' accessibility takes a control's label
    // from the static text before it. The captions take no focus, so Tab, which walks the
    // controls in the order they were made, still goes port, "Odczyt", "Zapis", rate, channel.
    Label1.Create(handle_, scale_(kFormLayout.portCaption.x), scale_(kFormLayout.portCaption.y), font);
    Label1.SetCaption(L"Port szeregowy:");
    ComComboBox1.Create(handle_, kIdComComboBox1, Scaled(scale_, kFormLayout.portBox), scale_(kItemHeight), font);
    ComComboBox1.SetDpi(scale_.dpi);
    Button1.Create(handle_, kIdButton1, L"Odczyt", Scaled(scale_, kFormLayout.readButton), font);
    Button2.Create(handle_, kIdButton2, L"Zapis", Scaled(scale_, kFormLayout.writeButton), font);
    Label2.Create(handle_, scale_(kFormLayout.rateCaption.x), scale_(kFormLayout.rateCaption.y), font);
    Label2.SetCaption(L"Szybkość transmisji:");
    ComboBox1.Create(handle_, kIdComboBox1, Scaled(scale_, kFormLayout.rateBox), scale_(kItemHeight), font);
    Label3.Create(handle_, scale_(kFormLayout.channelCaption.x), scale_(kFormLayout.channelCaption.y), font);
    Label3.SetCaption(L"Kanał radiowy:");
    ComboBox2.Create(handle_, kIdComboBox2, Scaled(scale_, kFormLayout.channelBox), scale_(kItemHeight), font);
    Label4.Create(handle_, scale_(kFormLayout.status.x), scale_(kFormLayout.status.y), statusFont_.Handle());
    statusLiveRegion_.emplace(Label4.Handle(), accessibility_.Get());
    ComComboBox1.SetEntryAnnotations(accessibility_.Get());

    for (const TRateRow& row : kRateRows)
        ComboBox1.AddItem(std::to_wstring(row.serialRate));
    for (int channel = 1; channel <= kChannelCount; ++channel)
        ComboBox2.AddItem(std::to_wstring(channel));

    Button1.SetEnabled(false);
    Button2.SetEnabled(false);
    ComboBox2.SetEnabled(false);
}

void TForm1::Rescale(int dpi)
{
    scale_.dpi = dpi;
    TFont windowFont = CreateWindowFont(scale_(kWindowFontPixels));
    TFont statusFont = CreateWindowFont(scale_(kStatusFontPixels));
    const HFONT font = windowFont.Handle();
    Label1.Place(scale_(kFormLayout.portCaption.x), scale_(kFormLayout.portCaption.y), font);
    Label2.Place(scale_(kFormLayout.rateCaption.x), scale_(kFormLayout.rateCaption.y), font);
    Label3.Place(scale_(kFormLayout.channelCaption.x), scale_(kFormLayout.channelCaption.y), font);
    Label4.Place(scale_(kFormLayout.status.x), scale_(kFormLayout.status.y), statusFont.Handle());
    ComComboBox1.Place(Scaled(scale_, kFormLayout.portBox), scale_(kItemHeight), font);
    ComComboBox1.SetDpi(dpi);  // in its new font
    PlaceButton(Button1.Handle(), Scaled(scale_, kFormLayout.readButton), font);
    PlaceButton(Button2.Handle(), Scaled(scale_, kFormLayout.writeButton), font);
    ComboBox1.Place(Scaled(scale_, kFormLayout.rateBox), scale_(kItemHeight), font);
    ComboBox2.Place(Scaled(scale_, kFormLayout.channelBox), scale_(kItemHeight), font);
    // The controls hold the new fonts now: the old ones can go.
    windowFont_ = std::move(windowFont);
    statusFont_ = std::move(statusFont);
    SetIcons();
}

void TForm1::FitFrame(int left, int top)
{
    const SIZE frame = FrameSize({scale_(kFormLayout.clientWidth), scale_(kFormLayout.clientHeight)}, kFrameStyle, kFrameExStyle,
                                 WindowDpi(handle_));
    ::SetWindowPos(handle_, nullptr, left, top, frame.cx, frame.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

// A work area too small for the frame at its stored place (a small screen, a task bar at the
// bottom) moves it just enough to be seen whole, or to the area's corner when it cannot be. The
// stored place is on the primary monitor, whose top-left is always 0,0: its work area is the
// system's (Wine keeps a work area set by a program only there, not in GetMonitorInfo).
void TForm1::KeepOnScreen()
{
    RECT outer{};
    RECT work{};
    if (!::GetWindowRect(handle_, &outer) || !::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0))
        return;
    const TLayoutCorner corner = CornerOnScreen({outer.left, outer.top}, outer.right - outer.left, outer.bottom - outer.top,
                                                {work.left, work.top, work.right - work.left, work.bottom - work.top});
    if (corner.x != outer.left || corner.y != outer.top)
        ::SetWindowPos(handle_, nullptr, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The selector's start-up steps in their stored order; none of them runs OnChange.
void TForm1::BuildPortSelector()
{
    ComComboBox1.SetComProperty(TComComboBox::cpPort);
    ComComboBox1.SetAutoApply(true);
    ComComboBox1.SetText("COM1");
    ComComboBox1.SetItemIndex(0);
    // Last, once the port object has its stored settings: selects the entry of its name.
    ComComboBox1.SetComPort(&ComPort1);
}

void TForm1::BindEvents()
{
    ComComboBox1.OnChange = [this] { Guarded([this] { ComComboBox1Change(); }); };
    ComComboBox1.OnFailure = [this](const std::exception& failure) { ShowFailure(showFailure_, failure); };
    ComboBox1.OnSelectionMoved = [this](int) { Guarded([this] { ComboBox1Change(); }); };
    ComboBox2.OnSelectionMoved = [this](int) { Guarded([this] { ComboBox2Change(); }); };
    Button1.OnClick = [this] { Guarded([this] { Button1Click(); }); };
    Button2.OnClick = [this] { Guarded([this] { Button2Click(); }); };
}

void TForm1::Guarded(const std::function<void()>& handler) const
{
    RunGuarded(showFailure_, handler);
}

void TForm1::Show()
{
    ::ShowWindow(handle_, SW_SHOWNORMAL);
    focus_ = ComComboBox1.Handle();
    ::SetFocus(focus_);
}

bool TForm1::PreTranslateMessage(MSG& message)
{
    if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN &&
        (message.hwnd == Button1.Handle() || message.hwnd == Button2.Handle()) &&
        ::GetKeyState(VK_SHIFT) >= 0 && ::GetKeyState(VK_CONTROL) >= 0) {
        // Alt+Enter arrives as WM_SYSKEYDOWN and is no click.
        ::SendMessageW(handle_, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(message.hwnd), BN_CLICKED),
                       reinterpret_cast<LPARAM>(message.hwnd));
        return true;
    }
    return ::IsDialogMessageW(handle_, &message) != FALSE;
}

LRESULT CALLBACK TForm1::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<TForm1*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self)
        return ::DefWindowProcW(window, message, wParam, lParam);
    return self->HandleMessage(message, wParam, lParam);
}

LRESULT TForm1::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND: {
        const WORD notification = HIWORD(wParam);
        switch (LOWORD(wParam)) {
        case kIdComComboBox1:
            // The focus an activation gives back is no move to the selector: its list is not read.
            if (notification != CBN_SETFOCUS || !givingFocusBack_)
                ComComboBox1.HandleCommand(notification);
            break;
        case kIdButton1: Button1.HandleCommand(notification); break;
        case kIdButton2: Button2.HandleCommand(notification); break;
        case kIdComboBox1: ComboBox1.HandleCommand(notification); break;
        case kIdComboBox2: ComboBox2.HandleCommand(notification); break;
        default: break;  // IDOK and IDCANCEL from the dialog manager: no default buttons here
        }
        return 0;
    }
    case WM_DRAWITEM:
        // The port selector draws its entries itself: the open list names each port's device.
        if (wParam == kIdComComboBox1) {
            ComComboBox1.DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return TRUE;
        }
        return ::DefWindowProcW(handle_, message, wParam, lParam);
    case WM_CTLCOLORSTATIC: {
        // Opaque labels in the window's colour.
        const HDC dc = reinterpret_cast<HDC>(wParam);
        ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
        ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_ACTIVATE:
        // The control that had the focus gets it back when the window is active again (after
        // the error box, say).
        if (LOWORD(wParam) == WA_INACTIVE) {
            if (const HWND focus = Child(handle_, ::GetFocus()))
                focus_ = focus;
        } else {
            givingFocusBack_ = true;
            ::SetFocus(focus_ && ::IsWindowEnabled(focus_) ? focus_ : ComComboBox1.Handle());
            givingFocusBack_ = false;
        }
        return 0;
    case WM_DPICHANGED: {
        // Moved to a screen of another density, or the screen's density changed: laid out
        // again from the 96-dpi layout, at the place the system suggests. The size is the
        // window's own, so that the client area is exactly the layout's.
        const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
        Rescale(HIWORD(wParam));
        FitFrame(suggested.left, suggested.top);
        return 0;
    }
    case WM_CLOSE:
        ::DestroyWindow(handle_);
        return 0;
    case WM_DESTROY:
        statusLiveRegion_.reset();  // its annotation goes before the label does
        ComComboBox1.SetEntryAnnotations(nullptr);  // so do the names of the port list's entries
        if (quitsWhenClosed_)
            ::PostQuitMessage(0);
        return 0;
    case WM_NCDESTROY:
        ::SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);
        handle_ = nullptr;
        return 0;
    default:
        return ::DefWindowProcW(handle_, message, wParam, lParam);
    }
}

void TForm1::Button1Click()
{
    handlers_.Button1Click();
}

void TForm1::ComComboBox1Change()
{
    handlers_.ComComboBox1Change();
}

void TForm1::Button2Click()
{
    handlers_.Button2Click();
}

void TForm1::ComboBox2Change()
{
    handlers_.ComboBox2Change();
}

void TForm1::ComboBox1Change()
{
    handlers_.ComboBox1Change();
}

void TForm1::SetReadButtonEnabled(bool enabled)
{
    Button1.SetEnabled(enabled);
}

void TForm1::SetStatusText(const std::string& text)
{
    const std::wstring caption = Widen(text);
    if (caption == Label4.Caption())
        return;
    Label4.SetCaption(caption);
    // The empty text says nothing to a listener.
    if (!caption.empty() && statusLiveRegion_)
        statusLiveRegion_->Changed();
}

void TForm1::RepaintNow()
{
    // Synchronous: the whole surface, labels included, is painted before the handler goes on to
    // block the thread.
    if (handle_)
        ::RedrawWindow(handle_, nullptr, nullptr,
                       RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_ERASENOW);
}

int TForm1::RateIndex() const
{
    return ComboBox1.ItemIndex();
}

int TForm1::ChannelIndex() const
{
    return ComboBox2.ItemIndex();
}

void TForm1::SetChannelIndex(int index)
{
    ComboBox2.SetItemIndex(index);
}

void TForm1::SetChannelSelectorEnabled(bool enabled)
{
    ComboBox2.SetEnabled(enabled);
}

void TForm1::SetWriteButtonEnabled(bool enabled)
{
    Button2.SetEnabled(enabled);
}
