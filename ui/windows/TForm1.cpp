#include "ui/windows/TForm1.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "serial/windows/WideText.h"

namespace {

constexpr const wchar_t* kClassName = L"TForm1";
constexpr const wchar_t* kCaption = L"Program konfiguracyjny Kovrel MT-307c";
constexpr int kClientWidth = 338;
constexpr int kClientHeight = 219;
constexpr int kFrameLeft = 482;  // outer top-left corner on the screen
constexpr int kFrameTop = 265;
constexpr int kItemHeight = 13;
constexpr int kChannelCount = 81;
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

}  // namespace

TForm1::TForm1(HWND owner, TFailureDisplay showFailure, TPortSource& portSource, int dpi)
    : showFailure_(std::move(showFailure)),
      syncTarget_(showFailure_),
      scale_{dpi},
      windowFont_(CreateWindowFont(scale_(kWindowFontPixels))),
      statusFont_(CreateWindowFont(scale_(kStatusFontPixels))),
      ComComboBox1(portSource)
{
    // The stored form's speed; the class default would be 9600.
    ComPort1.SetBaudRate(br1200);
    ComPort1.SetSyncTarget(&syncTarget_);

    CreateFrame(owner);
    CreateControls();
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
    RECT frame{0, 0, scale_(kClientWidth), scale_(kClientHeight)};
    ::AdjustWindowRectEx(&frame, kFrameStyle, FALSE, kFrameExStyle);
    handle_ = ::CreateWindowExW(kFrameExStyle, kClassName, kCaption, kFrameStyle, kFrameLeft,
                                kFrameTop, frame.right - frame.left, frame.bottom - frame.top, owner,
                                nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (!handle_)
        throw std::runtime_error("cannot create the main window");
    ::SetWindowLongPtrW(handle_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ::SetWindowLongPtrW(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowProc));

    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    for (const auto& [kind, size] : {std::pair{ICON_BIG, SM_CXICON}, std::pair{ICON_SMALL, SM_CXSMICON}}) {
        const int pixels = ::GetSystemMetrics(size);
        if (HANDLE icon = ::LoadImageW(instance, L"MAINICON", IMAGE_ICON, pixels, pixels, LR_SHARED))
            ::SendMessageW(handle_, WM_SETICON, kind, reinterpret_cast<LPARAM>(icon));
    }
}

void TForm1::CreateControls()
{
    const HFONT font = windowFont_.Handle();
    // Created in the tab order (port, "Odczyt", "Zapis", rate, channel): the dialog manager's
    // Tab walks the controls in the order they were made.
    ComComboBox1.Create(handle_, kIdComComboBox1, scale_.Rect(152, 72, 145, 21), scale_(kItemHeight), font);
    Button1.Create(handle_, kIdButton1, L"Odczyt", scale_.Rect(88, 176, 75, 25), font);
    Button2.Create(handle_, kIdButton2, L"Zapis", scale_.Rect(176, 176, 75, 25), font);
    ComboBox1.Create(handle_, kIdComboBox1, scale_.Rect(152, 104, 145, 21), scale_(kItemHeight), font);
    ComboBox2.Create(handle_, kIdComboBox2, scale_.Rect(152, 136, 145, 21), scale_(kItemHeight), font);

    Label1.Create(handle_, scale_(40), scale_(80), font);
    Label1.SetCaption(L"Port szeregowy:");
    Label2.Create(handle_, scale_(40), scale_(112), font);
    Label2.SetCaption(L"Szybkość transmisji:");
    Label3.Create(handle_, scale_(40), scale_(144), font);
    Label3.SetCaption(L"Kanał radiowy:");
    Label4.Create(handle_, scale_(40), scale_(16), statusFont_.Handle());

    for (const wchar_t* rate : {L"1200", L"2400", L"4800", L"9600"})
        ComboBox1.AddItem(rate);
    for (int channel = 1; channel <= kChannelCount; ++channel)
        ComboBox2.AddItem(std::to_wstring(channel));

    Button1.SetEnabled(false);
    Button2.SetEnabled(false);
    ComboBox2.SetEnabled(false);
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
        case kIdComComboBox1: ComComboBox1.HandleCommand(notification); break;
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
        } else if (focus_ && ::IsWindowEnabled(focus_)) {
            ::SetFocus(focus_);
        } else {
            ::SetFocus(ComComboBox1.Handle());
        }
        return 0;
    case WM_CLOSE:
        ::DestroyWindow(handle_);
        return 0;
    case WM_DESTROY:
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
    Label4.SetCaption(Widen(text));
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
