/*
 * Picks the first installed family from a preference list and gives it a fixed pixel size and
 * plain style.
 */
#include "ui/WindowFonts.h"

#include <QFontDatabase>

QFont WindowFont(int pixelSize, const QStringList& substitutes)
{
    QFont font;
    font.setStyleHint(QFont::SansSerif);
    QStringList families{QStringLiteral("MS Sans Serif")};
    families += substitutes;
    // If none is installed, the application's default family stays.
    for (const QString& family : families) {
        if (QFontDatabase::hasFamily(family)) {
            font.setFamily(family);
            break;
        }
    }
    font.setPixelSize(pixelSize);
    font.setBold(false);
    font.setItalic(false);
    font.setUnderline(false);
    return font;
}
