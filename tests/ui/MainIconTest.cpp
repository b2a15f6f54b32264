// MAINICON as the window gets it: built from the pixels written at build time, it must show the
// committed pictures exactly (pixels taken as premultiplied, a wrong row length or a size paired
// with the wrong file would not; the picture is all grey, so red and blue cannot be told apart).
#include <QImage>
#include <QPixmap>
#include <QString>

#include <gtest/gtest.h>

#include <vector>

#include "app/MainIcon.h"

namespace {

QImage Premultiplied(const QImage& image)
{
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

TEST(MainIconTest, HasTheFiveSizesLargestFirst)
{
    std::vector<int> sizes;
    for (const TIconPixels& image : MainIconPixels())
        sizes.push_back(image.size);
    EXPECT_EQ(sizes, (std::vector<int>{64, 48, 32, 24, 16}));
    EXPECT_EQ(MainIcon().availableSizes().size(), 5);
}

TEST(MainIconTest, EachSizeShowsItsPicture)
{
    const QIcon icon = MainIcon();
    for (const TIconPixels& image : MainIconPixels()) {
        SCOPED_TRACE(image.size);
        const QImage picture(QStringLiteral(MT_SOURCE_DIR "/app/icons/mt307c-konfig-%1.png").arg(image.size));
        ASSERT_FALSE(picture.isNull());
        ASSERT_TRUE(picture.hasAlphaChannel());
        const QImage shown = icon.pixmap(image.size, image.size).toImage();
        ASSERT_EQ(shown.size(), picture.size());
        // A pixmap keeps its pixels premultiplied, so both are compared that way.
        EXPECT_EQ(Premultiplied(shown), Premultiplied(picture));
    }
}

}  // namespace
