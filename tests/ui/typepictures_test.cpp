/*
 * Draws the picture of every image index onto one sheet, checks that they share one size and that
 * no two are equal, and saves the sheet enlarged for a look by eye.
 */
#include "shared/ui/typepictures.h"

#include "shared/link/devicetypes.h"
#include "tests/support/guiapplication.h"

#include <QDir>
#include <QPainter>
#include <QSet>

#include <gtest/gtest.h>

namespace {

TEST(TypePictures, FortyOneDistinctPicturesOfOneSize) {
    guiApplication();
    QSet<QByteArray> seen;
    QImage sheet(typePictureSize.width() * devicetypes::imageCount, typePictureSize.height(),
                 QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    QPainter sheetPainter(&sheet);
    for (int image = 0; image < devicetypes::imageCount; ++image) {
        const QImage picture = typepicture(image);
        EXPECT_EQ(picture.size(), typePictureSize) << image;
        // The array copies the pixels, so the set does not depend on the picture, which is gone
        // after this pass.
        const QByteArray bytes(reinterpret_cast<const char*>(picture.constBits()),
                               picture.sizeInBytes());
        seen.insert(bytes);
        sheetPainter.drawImage(image * typePictureSize.width(), 0, picture);
    }
    // The painter has to let go of the sheet before it is scaled and saved.
    sheetPainter.end();
    EXPECT_EQ(seen.size(), devicetypes::imageCount);
    // Indexes just outside the range, on either side, fall back to picture 0.
    EXPECT_EQ(typepicture(-1), typepicture(0));
    EXPECT_EQ(typepicture(devicetypes::imageCount), typepicture(0));
    QDir().mkpath(QStringLiteral(SCREENSHOT_FOLDER));
    EXPECT_TRUE(
        sheet.scaled(sheet.size() * 2).save(QStringLiteral(SCREENSHOT_FOLDER "/typepictures.png")));
}

} // namespace
