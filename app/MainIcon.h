#pragma once

#include <QIcon>

#include <cstdint>
#include <span>

// One image of the window's icon: `size` x `size` pixels, row by row, each 0xAARRGGBB
// (not premultiplied).
struct TIconPixels {
    int size;
    const std::uint32_t* argb;
};

// MAINICON's images, 64 down to 16 pixels, made at build time from app/icons/*.png.
std::span<const TIconPixels> MainIconPixels();

// MAINICON for the window and the task-bar entry, built from those pixels: no image decoder
// (and so no image-format plugin) is loaded for it.
QIcon MainIcon();
