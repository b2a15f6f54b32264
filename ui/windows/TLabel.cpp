/*
 * Creates a static control at a placeholder size of 1 by 1, then fits it to its caption. Creating,
 * placing and changing the caption all end in SizeToText, which measures caption_ in font_, so
 * both must be current before it runs.
 */
#include "ui/windows/TLabel.h"

void TLabel::Create(HWND parent, int left, int top, HFONT font)
{
    // Borrowed and never deleted here; SizeToText selects it again later, so it must outlive that
    // use.
    font_ = font;
    // Never wrapped: one line, which its width always holds.
    handle_ = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_NOPREFIX | SS_LEFTNOWORDWRAP,
                                left, top, 1, 1, parent, nullptr, ::GetModuleHandleW(nullptr),
                                nullptr);
    ::SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SizeToText();
}

void TLabel::Place(int left, int top, HFONT font)
{
    font_ = font;
    ::SetWindowPos(handle_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    SizeToText();
}

void TLabel::SetCaption(const std::wstring& caption)
{
    if (caption == caption_)
        return;
    caption_ = caption;
    ::SetWindowTextW(handle_, caption_.c_str());
    SizeToText();
}

void TLabel::SizeToText()
{
    const std::wstring measured = caption_.empty() ? std::wstring(L" ") : caption_;
    const HDC dc = ::GetDC(handle_);
    // A DC from GetDC starts with the system font, whatever WM_SETFONT set, so measuring without
    // this gives the wrong width.
    const HGDIOBJ before = ::SelectObject(dc, font_);
    SIZE extent{};
    ::GetTextExtentPoint32W(dc, measured.c_str(), static_cast<int>(measured.size()), &extent);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    ::SelectObject(dc, before);
    ::ReleaseDC(handle_, dc);
    ::SetWindowPos(handle_, nullptr, 0, 0, extent.cx + TextSlack(metrics), metrics.tmHeight,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}
