/*
 * Creates GDI fonts and keeps one owner per handle: a move empties its source, whose destructor
 * then deletes nothing.
 */
#include "ui/windows/WindowFonts.h"

TFont::~TFont()
{
    if (font_)
        ::DeleteObject(font_);
}

TFont& TFont::operator=(TFont&& other) noexcept
{
    // Moving a font onto itself would otherwise delete it and then lose the handle.
    if (this != &other) {
        if (font_)
            ::DeleteObject(font_);
        font_ = other.font_;
        other.font_ = nullptr;
    }
    return *this;
}

TFont CreateWindowFont(int characterHeight)
{
    // A negative height asks for the character height, without the internal leading.
    return TFont(::CreateFontW(-characterHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                               EASTEUROPE_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                               DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, kWindowFace));
}
