#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <type_traits>

#include "operations/FormHandlers.h"
#include "operations/FormView.h"
#include "serial/TComPort.h"
#include "serial/widgets/windows/TComComboBox.h"
#include "serial/widgets/windows/TDropDownList.h"
#include "ui/HandlerGuard.h"
#include "ui/windows/DpiScale.h"
#include "ui/windows/LiveRegion.h"
#include "ui/windows/TButton.h"
#include "ui/windows/TLabel.h"
#include "ui/windows/Win32ComSyncTarget.h"
#include "ui/windows/WindowFonts.h"

class TPortSource;

// The tool's only window on Windows, made of the system's own controls: port, rate and channel
// selectors, "Odczyt" and "Zapis", the captions, the status label, and the port object. It
// builds the controls and forwards their events to the handlers' rules
// (operations/FormHandlers.h), which reach the controls through TFormView.
class TForm1 : public TFormView {
public:
    // `owner`: the application's hidden window (may be null). `showFailure` gets every failure
    // that escapes a handler. `portSource` lists the ports once, now; not owned. `dpi`: the
    // density to scale the 96-dpi layout to; 0, that of the screen the window opens on.
    TForm1(HWND owner, TFailureDisplay showFailure, TPortSource& portSource, int dpi = 0);
    ~TForm1() override;
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    HWND Handle() const { return handle_; }
    // Shows the window with the focus on the port selector.
    void Show();
    // The main window's closing ends the application's message loop (a quit message).
    void SetQuitsWhenClosed(bool quits) { quitsWhenClosed_ = quits; }
    // For the message loop, before translating and dispatching `message`: the keyboard's dialog
    // navigation (Tab, arrows, Space) and Enter on a button. True when it was handled.
    bool PreTranslateMessage(MSG& message);

private:
    // Declared before the port object: the port's hand-offs run through them until it is closed.
    TFailureDisplay showFailure_;
    TWin32ComSyncTarget syncTarget_;
    TDpiScale scale_;
    TFont windowFont_;
    TFont statusFont_;
    HWND handle_ = nullptr;
    TAccessibilityServices accessibility_;
    std::optional<TLiveRegion> statusLiveRegion_;  // while the status label exists
    struct TIconDeleter {
        void operator()(HICON icon) const { ::DestroyIcon(icon); }
    };
    using TIcon = std::unique_ptr<std::remove_pointer_t<HICON>, TIconDeleter>;
    TIcon bigIcon_;  // the window's icons at its density, kept while the window shows them
    TIcon smallIcon_;

public:
    TComPort ComPort1;
    TComComboBox ComComboBox1;
    TButton Button1;
    TLabel Label1;
    TButton Button2;
    TDropDownList ComboBox1;
    TDropDownList ComboBox2;
    TLabel Label2;
    TLabel Label3;
    TLabel Label4;

    // The event handlers.
    void Button1Click();
    void ComComboBox1Change();
    void Button2Click();
    void ComboBox2Change();
    void ComboBox1Change();

    // TFormView
    void SetReadButtonEnabled(bool enabled) override;
    void SetStatusText(const std::string& text) override;
    void RepaintNow() override;
    int RateIndex() const override;
    int ChannelIndex() const override;
    void SetChannelIndex(int index) override;
    void SetChannelSelectorEnabled(bool enabled) override;
    void SetWriteButtonEnabled(bool enabled) override;

private:
    TFormHandlers handlers_{ComPort1, *this};
    bool quitsWhenClosed_ = false;
    HWND focus_ = nullptr;  // the control to give the focus back to when the window is activated
    bool givingFocusBack_ = false;  // the activation is giving focus_ its focus back

    // The window's icons loaded at its density.
    void SetIcons();

    void CreateFrame(HWND owner);
    void CreateControls();
    // Lays the made controls out again from the 96-dpi layout at `dpi`: fonts, places, sizes,
    // caption sizes, list heights.
    void Rescale(int dpi);
    // The frame with its outer top-left corner at (left, top), around the client area at the
    // layout's density.
    void FitFrame(int left, int top);
    void KeepOnScreen();
    void BuildPortSelector();
    void BindEvents();
    void Guarded(const std::function<void()>& handler) const;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

// Control identifiers, above the dialog manager's IDOK and IDCANCEL.
enum : int {
    kIdComComboBox1 = 101,
    kIdButton1,
    kIdButton2,
    kIdComboBox1,
    kIdComboBox2,
};
