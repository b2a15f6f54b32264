#pragma once

#include <windows.h>

#include <string>

// A static caption on one line that sizes itself to its text in its font (and TextSlack), keeping its top-left
// corner where it is; an empty caption is as wide as one blank. It is painted opaque in the
// window's colour (the parent answers WM_CTLCOLORSTATIC), so a shorter caption leaves no trace
// of a longer one. A centred caption would look the same: the centring acts only within the
// label's own width, which is the text's.
// The width a label adds to its text's measured extent. The extent sums advances rounded glyph by
// glyph, and the rasteriser may place the glyphs a little further out: under Wine with Liberation
// Sans the colon of "Kanał radiowy:" fell off a label exactly as wide as the extent. Half an
// average character is invisible (the label is opaque in the window's colour) and holds it.
inline int TextSlack(const TEXTMETRICW& metrics)
{
    return metrics.tmAveCharWidth / 2;
}

class TLabel {
public:
    TLabel() = default;
    TLabel(const TLabel&) = delete;
    TLabel& operator=(const TLabel&) = delete;

    void Create(HWND parent, int left, int top, HFONT font);
    // Moves the label and gives it another font (of another density), sized to its text in it.
    void Place(int left, int top, HFONT font);
    HWND Handle() const { return handle_; }

    const std::wstring& Caption() const { return caption_; }
    // The same text again does nothing.
    void SetCaption(const std::wstring& caption);

private:
    void SizeToText();

    HWND handle_ = nullptr;
    HFONT font_ = nullptr;
    std::wstring caption_;
};
