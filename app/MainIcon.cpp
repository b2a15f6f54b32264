/*
 * Wraps each pixel array in a QImage and gathers them as one icon's pixmaps.
 */
#include "app/MainIcon.h"

#include <QImage>
#include <QPixmap>

QIcon MainIcon()
{
    QIcon icon;
    for (const TIconPixels& image : MainIconPixels()) {
        // The stride is in bytes: a 16-pixel row takes 64.
        const QImage pixels(reinterpret_cast<const uchar*>(image.argb), image.size, image.size,
                            image.size * static_cast<qsizetype>(sizeof *image.argb),
                            QImage::Format_ARGB32);
        icon.addPixmap(QPixmap::fromImage(pixels));
    }
    return icon;
}
