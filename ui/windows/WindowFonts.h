#pragma once

#include <windows.h>

// One GDI font, deleted with its owner.
class TFont {
public:
    explicit TFont(HFONT font = nullptr) : font_(font) {}
    ~TFont();
    TFont(const TFont&) = delete;
    TFont& operator=(const TFont&) = delete;
    TFont(TFont&& other) noexcept : font_(other.font_) { other.font_ = nullptr; }
    TFont& operator=(TFont&& other) noexcept;
    HFONT Handle() const { return font_; }

private:
    HFONT font_;
};

// The window's face at a character height in pixels (11 for the window, 32 for the status).
// Tahoma, not "MS Sans Serif": the latter is a bitmap font whose Western edition, the one an
// English Windows picks, has none of the Polish letters. Asking for the Central European
// character set as well makes the font mapper take a face that has them wherever Tahoma is
// missing.
TFont CreateWindowFont(int characterHeight);

inline constexpr int kWindowFontPixels = 11;
inline constexpr int kStatusFontPixels = 32;
inline constexpr const wchar_t* kWindowFace = L"Tahoma";
