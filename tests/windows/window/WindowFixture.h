#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/FixedPortSource.h"
#include "ui/windows/TForm1.h"

// The Win32 window under Wine, on the session's X display, with a port list fixed by the test.
// Its port object is pointed at a port no machine has before anything can open it, so no test
// reaches COM1 unless it asks to. Input is posted to the focused control and pumped through the
// window's own key handling, as the program's message loop does.
class WindowTest : public ::testing::Test {
protected:
    static constexpr const char* kNoSuchPort = "COM9";

    void CreateForm(std::vector<std::string> ports = {"COM1", "COM2"}, int dpi = 96)
    {
        source_ = std::make_unique<TFixedPortSource>(std::move(ports));
        form_ = std::make_unique<TForm1>(
            nullptr, [this](const std::exception& failure) { failures_.push_back(failure.what()); },
            *source_, dpi);
    }

    void ShowForm()
    {
        form_->Show();
        ::SetForegroundWindow(form_->Handle());
        Pump();
    }

    // Runs the window's messages until none is waiting.
    void Pump()
    {
        MSG message{};
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (form_ && form_->Handle() && form_->PreTranslateMessage(message))
                continue;
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }

    // A key pressed and released on the focused control.
    void Press(WPARAM key)
    {
        const HWND focus = ::GetFocus();
        ASSERT_NE(focus, nullptr) << "no control has the focus";
        ::PostMessageW(focus, WM_KEYDOWN, key, 1);
        ::PostMessageW(focus, WM_KEYUP, key, 0xC0000001);
        Pump();
    }

    // Another program's window takes the activation from the tool's; the caller destroys it.
    HWND ActivateAnotherProgram()
    {
        const HWND other = ::CreateWindowExW(0, L"STATIC", L"another program", WS_OVERLAPPED | WS_VISIBLE, 0, 0,
                                             100, 50, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
        if (other)
            ::SetForegroundWindow(other);
        Pump();
        return other;
    }

    void Focus(HWND control)
    {
        ::SetFocus(control);
        Pump();
        ASSERT_EQ(::GetFocus(), control);
    }

    // The user moves a list's selection to `index` with the arrow keys.
    void PickWithKeyboard(HWND list, int index)
    {
        Focus(list);
        int current = static_cast<int>(::SendMessageW(list, CB_GETCURSEL, 0, 0));
        if (current < 0) {
            Press(VK_HOME);  // the first entry
            current = 0;
        }
        for (; current < index; ++current)
            Press(VK_DOWN);
        for (; current > index; --current)
            Press(VK_UP);
        ASSERT_EQ(::SendMessageW(list, CB_GETCURSEL, 0, 0), index);
    }

    // What a read in the band leaves: the channel shown, the channel box and "Zapis" enabled.
    void PlayChannelRead(int channel)
    {
        form_->SetChannelIndex(channel);
        form_->SetChannelSelectorEnabled(true);
        form_->SetWriteButtonEnabled(true);
        form_->SetStatusText("Odczyt udany.");
        Pump();
    }

    struct TEnabled {
        bool read, write, channelBox;
        bool operator==(const TEnabled&) const = default;
    };
    TEnabled Enabled() const
    {
        return {form_->Button1.Enabled(), form_->Button2.Enabled(), form_->ComboBox2.Enabled()};
    }

    void TearDown() override
    {
        form_.reset();
        Pump();
    }

    std::unique_ptr<TFixedPortSource> source_;
    std::vector<std::string> failures_;
    std::unique_ptr<TForm1> form_;
};

// RECT is a global type: its comparison and printing for the expectations live there too.
inline bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline std::ostream& operator<<(std::ostream& out, const RECT& r)
{
    return out << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}

// A control's rectangle in its parent's client pixels.
inline RECT ClientRectOf(HWND control)
{
    RECT r{};
    ::GetWindowRect(control, &r);
    ::MapWindowPoints(nullptr, ::GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

inline std::wstring TextOf(HWND window)
{
    wchar_t text[256] = {};
    ::GetWindowTextW(window, text, 256);
    return text;
}
