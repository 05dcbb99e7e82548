/*
 * Saves and loads numbered floor pictures as bitmap files in the data folder. A load must give the
 * picture back, or fail and leave the caller's image alone. A save must replace the file as a
 * whole, or fail and leave the old one byte for byte, which the tests provoke with an image that
 * cannot be saved, a missing folder and a limit on file size.
 */
#include "shared/link/floorpicture.h"

#include "platform/zvpath.h"
#include "tests/support/capturedwarnings.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/testdatadir.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

QImage samplePicture() {
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(qRgb(10, 20, 30));
    // One pixel unlike the rest, so a test can see that the pixels arrived and not just the size
    // and a colour.
    picture.setPixel(2, 1, qRgb(200, 100, 50));
    return picture;
}

QByteArray encoded(const QImage& picture, const char* format) {
    // Encoded in memory, which lets a test store any format under a bitmap's name and compare
    // whole files later.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    return bytes;
}

class FloorPicture : public ::testing::Test {
  protected:
    QString path(uint8_t n) const { return zvpath::join(dir.dataDir(), floorPictureName(n)); }

    TestDataDir dir;
};

} // namespace

TEST_F(FloorPicture, LoadsTheBitmapOfItsNumber) {
    dir.writeFile(QStringLiteral("Data/floorpic7.bmp"), encoded(samplePicture(), "BMP"));
    QImage picture;
    ASSERT_TRUE(FloorPictures(dir.dataDir()).loadfloorpic(picture, 7));
    EXPECT_EQ(picture.size(), QSize(4, 3));
    EXPECT_EQ(picture.pixel(2, 1), qRgb(200, 100, 50));
    EXPECT_EQ(picture.pixel(0, 0), qRgb(10, 20, 30));
}

TEST_F(FloorPicture, NoBitmapLoadsNothing) {
    // A readable picture, but not a bitmap. Qt can recognise a format by content, so the load has
    // to insist on BMP whatever the bytes are.
    dir.writeFile(QStringLiteral("Data/floorpic8.bmp"), encoded(samplePicture(), "PNG"));
    dir.writeFile(QStringLiteral("Data/floorpic9.bmp"), QByteArray("BM not a bitmap"));
    const FloorPictures pictures(dir.dataDir());
    // Number 6 has no file at all, and 9 begins like a bitmap but holds none. The output uses
    // int{n} because a uint8_t would be printed as a character.
    for (const uint8_t n : {uint8_t{6}, uint8_t{8}, uint8_t{9}}) {
        QImage picture = samplePicture();
        EXPECT_FALSE(pictures.loadfloorpic(picture, n)) << int{n};
        EXPECT_EQ(picture, samplePicture()) << int{n} << ": the picture is left alone";
    }
}

TEST_F(FloorPicture, SaveAndLoadAgain) {
    const FloorPictures pictures(dir.dataDir());
    ASSERT_TRUE(pictures.savefloorpic(samplePicture(), 255));
    EXPECT_TRUE(QFile::exists(path(255)));
    QImage picture;
    ASSERT_TRUE(pictures.loadfloorpic(picture, 255));
    // Images of different formats never compare equal, and a loaded bitmap need not have the
    // sample's format.
    EXPECT_EQ(picture.convertToFormat(QImage::Format_RGB32), samplePicture());
}

TEST_F(FloorPicture, FailedSaveKeepsTheOldPicture) {
    const QByteArray old = encoded(samplePicture(), "BMP");
    dir.writeFile(QStringLiteral("Data/floorpic3.bmp"), old);
    const CapturedWarnings warnings("zelva.link.records");
    // A null image has nothing to encode, so the save fails although the folder can be written.
    EXPECT_FALSE(FloorPictures(dir.dataDir()).savefloorpic(QImage(), 3));
    QFile file(path(3));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), old);
    EXPECT_EQ(warnings.messages().size(), 1) << "the failure is reported";

    EXPECT_FALSE(FloorPictures(zvpath::join(dir.root(), QStringLiteral("missing")))
                     .savefloorpic(samplePicture(), 3));
}

TEST_F(FloorPicture, SaveThatRunsOutOfRoomKeepsTheOldPicture) {
    const QByteArray old = encoded(samplePicture(), "BMP");
    dir.writeFile(QStringLiteral("Data/floorpic4.bmp"), old);
    // Small enough to stay in the write buffer until the end, larger than the room left.
    QImage large(40, 40, QImage::Format_RGB32);
    large.fill(qRgb(1, 2, 3));
    const CapturedWarnings warnings("zelva.link.records");
    {
        // At three bytes a pixel the 40 by 40 picture takes 4800 bytes without its header, far
        // above this limit. The failure may therefore show only when the buffer is written out at
        // the end.
        const FileSizeLimit limit(1000);
        EXPECT_FALSE(FloorPictures(dir.dataDir()).savefloorpic(large, 4));
    }
    QFile file(path(4));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), old);
    // The old picture is the only file, so the failed save left no partial one beside it.
    EXPECT_EQ(QDir(dir.dataDir()).entryList(QDir::Files), QStringList{floorPictureName(4)});
}
