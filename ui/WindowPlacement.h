#pragma once

#include "ui/FormLayout.h"

// Where a window whose frame is `width` by `height` goes when it asks for `wanted` on a screen
// whose available area is `area` (all in the screen's pixels), the same in both editions: where
// it asked when it fits there, otherwise moved just enough along each axis to fit, and at the
// area's left (top) edge along an axis the area is too small for.
constexpr TLayoutCorner CornerOnScreen(TLayoutCorner wanted, int width, int height, const TLayoutBox& area)
{
    const auto along = [](int start, int size, int areaStart, int areaSize) {
        if (size >= areaSize)
            return areaStart;
        if (start < areaStart)
            return areaStart;
        if (start + size > areaStart + areaSize)
            return areaStart + areaSize - size;
        return start;
    };
    return {along(wanted.x, width, area.left, area.width), along(wanted.y, height, area.top, area.height)};
}
