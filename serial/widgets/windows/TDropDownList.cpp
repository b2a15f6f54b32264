#include "serial/widgets/windows/TDropDownList.h"

namespace {

// The window's height is the field with its open list: the list's height, not a style, is what
// limits it to 8 entries. The list keeps whole entries only, so half an entry more (and its
// border, a pixel above and below) still shows exactly 8. This holds only without a Common
// Controls 6 manifest: with visual styles the open list takes its height from CB_SETMINVISIBLE
// (30 entries by default) and ignores the window's.
int WindowHeight(const RECT& field, int itemHeight)
{
    return field.bottom - field.top + kVisibleEntries * itemHeight + itemHeight / 2 + 2;
}

}  // namespace

void TDropDownList::Create(HWND parent, int id, const RECT& bounds, int itemHeight, HFONT font)
{
    id_ = id;
    handle_ = ::CreateWindowExW(0, L"COMBOBOX", L"",
                                WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL |
                                    CBS_DROPDOWNLIST | CBS_HASSTRINGS | extraStyle_,
                                bounds.left, bounds.top, bounds.right - bounds.left, WindowHeight(bounds, itemHeight),
                                parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                ::GetModuleHandleW(nullptr), nullptr);
    Place(bounds, itemHeight, font);
}

void TDropDownList::Place(const RECT& bounds, int itemHeight, HFONT font)
{
    const int fieldHeight = bounds.bottom - bounds.top;
    // The system splits the window's height between field and open list by the field's height
    // at that moment, so the window is sized with the field in the system's font, as a new one
    // is, and given its font after.
    ::SendMessageW(handle_, WM_SETFONT, 0, FALSE);
    ::SetWindowPos(handle_, nullptr, bounds.left, bounds.top, bounds.right - bounds.left,
                   WindowHeight(bounds, itemHeight), SWP_NOZORDER | SWP_NOACTIVATE);
    ::SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    // The list's own item height: a combo box passes its index-0 height on only when it draws
    // the entries itself.
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    if (::GetComboBoxInfo(handle_, &info) && info.hwndList)
        ::SendMessageW(info.hwndList, LB_SETITEMHEIGHT, 0, itemHeight);
    // The field's outer height follows the height asked for, by margins of the system's own
    // (which differ between Windows and Wine): step the request until the field has its height.
    LRESULT asked = ::SendMessageW(handle_, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
    for (int attempt = 0; attempt < 4 && asked != CB_ERR; ++attempt) {
        RECT outer{};
        ::GetWindowRect(handle_, &outer);
        const int delta = fieldHeight - (outer.bottom - outer.top);
        if (delta == 0)
            break;
        asked += delta;
        ::SendMessageW(handle_, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), asked);
    }
}

void TDropDownList::AddItem(const std::wstring& text)
{
    ::SendMessageW(handle_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void TDropDownList::Clear()
{
    ::SendMessageW(handle_, CB_RESETCONTENT, 0, 0);
    itemIndex_ = -1;
}

int TDropDownList::Count() const
{
    return static_cast<int>(::SendMessageW(handle_, CB_GETCOUNT, 0, 0));
}

std::wstring TDropDownList::ItemText(int index) const
{
    const LRESULT length = ::SendMessageW(handle_, CB_GETLBTEXTLEN, index, 0);
    if (length == CB_ERR)
        return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    ::SendMessageW(handle_, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

void TDropDownList::SetItemIndex(int index)
{
    if (index < 0 || index >= Count())
        index = -1;
    if (index == itemIndex_)
        return;
    itemIndex_ = index;
    ::SendMessageW(handle_, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

bool TDropDownList::Enabled() const
{
    return ::IsWindowEnabled(handle_) != FALSE;
}

void TDropDownList::SetEnabled(bool enabled)
{
    if (enabled != Enabled())
        ::EnableWindow(handle_, enabled ? TRUE : FALSE);
}

void TDropDownList::HandleCommand(WORD notification)
{
    if (notification == CBN_DROPDOWN) {
        ListOpening();
        return;
    }
    if (notification == CBN_SETFOCUS) {
        FocusGained();
        return;
    }
    if (notification != CBN_SELCHANGE)
        return;
    const int index = static_cast<int>(::SendMessageW(handle_, CB_GETCURSEL, 0, 0));
    if (index == itemIndex_)
        return;
    itemIndex_ = index;
    if (index >= 0 && OnSelectionMoved)
        OnSelectionMoved(index);
}
