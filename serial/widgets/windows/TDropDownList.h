#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// A Win32 drop-down list (CBS_DROPDOWNLIST: no typed text) that shows at most 8 entries when
// open. It tells a user's move of the selection from everything else: the parent forwards its
// notifications (WM_COMMAND), and only a CBN_SELCHANGE to an index that differs from the one
// before is a move. Setting the selection from code is never a move.
class TDropDownList {
public:
    // `extraStyle`: more CBS_ styles, such as CBS_OWNERDRAWFIXED for a list that draws its
    // entries itself (its parent then forwards WM_DRAWITEM).
    explicit TDropDownList(DWORD extraStyle = 0) : extraStyle_(extraStyle) {}
    virtual ~TDropDownList() = default;
    TDropDownList(const TDropDownList&) = delete;
    TDropDownList& operator=(const TDropDownList&) = delete;

    // `bounds` in the parent's client pixels: the closed field's outer rectangle, whose height
    // is reached through the field's item height; `itemHeight` is that of the list's entries.
    void Create(HWND parent, int id, const RECT& bounds, int itemHeight, HFONT font);
    // The same sizing again, for a window laid out anew (another screen density).
    void Place(const RECT& bounds, int itemHeight, HFONT font);
    HWND Handle() const { return handle_; }
    int Id() const { return id_; }

    void AddItem(const std::wstring& text);
    void Clear();
    int Count() const;
    std::wstring ItemText(int index) const;

    int ItemIndex() const { return itemIndex_; }
    // -1 or any index outside the list clears the selection. The same value does nothing.
    void SetItemIndex(int index);

    bool Enabled() const;
    void SetEnabled(bool enabled);  // the same value does nothing

    // From the parent's WM_COMMAND with this control's id.
    void HandleCommand(WORD notification);

    // A user moved the selection to `index` (the control's index is already there).
    std::function<void(int index)> OnSelectionMoved;

protected:
    // The list is about to open (CBN_DROPDOWN: a click, Alt+Down or F4); the entries may still
    // change here, before the list is sized and shown.
    virtual void ListOpening() {}
    // The control got the keyboard focus (CBN_SETFOCUS), before any key reaches it.
    virtual void FocusGained() {}

private:
    DWORD extraStyle_ = 0;
    HWND handle_ = nullptr;
    int id_ = 0;
    int itemIndex_ = -1;  // the selection as last seen: a CBN_SELCHANGE to it again is no move
};

inline constexpr int kVisibleEntries = 8;
