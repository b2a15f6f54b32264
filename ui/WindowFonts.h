#pragma once

#include <QFont>
#include <QStringList>

// The window's face: "MS Sans Serif" where the machine has it, else the first comparable
// sans-serif face found in `substitutes`, else the system's sans-serif. Sizes are in pixels, so
// the layout holds whatever the screen's point scaling.
QFont WindowFont(int pixelSize,
                 const QStringList& substitutes = {QStringLiteral("Liberation Sans"),
                                                   QStringLiteral("DejaVu Sans"),
                                                   QStringLiteral("Arial"),
                                                   QStringLiteral("Helvetica")});

inline constexpr int kWindowFontPixels = 11;
inline constexpr int kStatusFontPixels = 32;
