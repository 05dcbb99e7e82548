/*
 * Checks the file that keeps one display image per zone, laid end to end in zone order, so that
 * the zone number gives the image's place. resetprogfile puts a full set of empty images under the
 * name, writeprog replaces a single image in it, and readprog fills a buffer whose zone field says
 * which image is wanted. The reset has to come first, since neither reading nor writing creates
 * the file. Tests compare raw bytes as well as results, because separate objects and programs
 * share the file and depend on its exact layout.
 */
#include "shared/link/progdisplayfile.h"

#include "platform/zvpath.h"
#include "tests/support/testdatadir.h"
#include "tests/support/testfiles.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// 194 bytes: the zone number at 0, 64 characters of two bytes from 2 on, and 64 blink flags from
// 130 on. 256 such images make the 49664 bytes expected below.
constexpr qsizetype imageSize = sizeof(progdisplay);

class DisplayImages : public ::testing::Test {
  protected:
    QString path() const { return zvpath::join(dir.dataDir(), progDisplayFileName()); }
    QByteArray fileBytes() const { return fileContent(path()); }
    // Zeros except for the zone number in the first byte; the cast is needed because zones above
    // 127 may not fit a signed char.
    QByteArray emptyImage(int zone) const {
        QByteArray image(imageSize, '\0');
        image[0] = static_cast<char>(zone);
        return image;
    }

    TestDataDir dir;
};

// Marks one character and its blink flag in an otherwise zeroed image, so a wrong index or a
// shifted image shows up. Row 1, column 2 is index 9.
progdisplay imageOf(uint8_t zone, char16_t c) {
    progdisplay image{};
    image.zone = zone;
    image.chars[progdisplayIndex(1, 2)] = c;
    image.blink[progdisplayIndex(1, 2)] = 1;
    return image;
}

} // namespace

TEST_F(DisplayImages, ResetPutsEmptyImagesUnderTheName) {
    // Longer than a proper file, so leftovers behind the new images would show, and 60000 is no
    // multiple of 194, so the first read is refused.
    const QByteArray old(60000, '\xAB');
    dir.writeFile(QStringLiteral("Data/") + progDisplayFileName(), old);
    // The programming handset holds the file open across the reset, and so may a program that
    // never looks at the name again.
    ProgDisplayFile handset(dir.dataDir());
    progdisplay read{};
    read.zone = 17;
    EXPECT_EQ(handset.readprog(read), ZvResult::Refused);
    QFile held(path());
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));

    ProgDisplayFile images(dir.dataDir());
    // The reset must put a new file in place of the old one rather than overwrite it: a handle
    // opened before still has to read the old 60000 bytes to the end.
    ASSERT_EQ(images.resetprogfile(), ZvResult::Done);
    const QByteArray bytes = fileBytes();
    ASSERT_EQ(bytes.size(), 49664);
    for (int zone = 0; zone < progdisplayRecordCount; ++zone)
        ASSERT_EQ(bytes.mid(zone * imageSize, imageSize), emptyImage(zone)) << zone;
    EXPECT_EQ(bytes.mid(17 * imageSize, imageSize), emptyImage(17));
    // The read has to notice that the name now leads to another file. The buffer still asks for
    // zone 17, as the refused read left it alone.
    ASSERT_EQ(handset.readprog(read), ZvResult::Done) << "the handset follows the name";
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&read), imageSize), emptyImage(17));
    EXPECT_EQ(held.readAll(), old) << "the file held open is never changed part way";
}

TEST_F(DisplayImages, ResetCreatesAMissingFileButNotItsFolder) {
    ProgDisplayFile images(dir.dataDir());
    ASSERT_EQ(images.resetprogfile(), ZvResult::Done);
    EXPECT_EQ(fileBytes().size(), 49664);

    // A reset makes the file but no folders, so a wrong data folder is reported instead of being
    // created.
    ProgDisplayFile nowhere(zvpath::join(dir.root(), QStringLiteral("missing")));
    EXPECT_EQ(nowhere.resetprogfile(), ZvResult::NotOpen);
}

TEST_F(DisplayImages, ImageOfAZoneLandsAtItsPlace) {
    ProgDisplayFile images(dir.dataDir());
    ASSERT_EQ(images.resetprogfile(), ZvResult::Done);
    // The last zone shows an offset or zone number cut short: its image starts at 255 x 194 =
    // 49470 and ends exactly at the file's end.
    const progdisplay image = imageOf(255, u'\u00C4');
    ASSERT_EQ(images.writeprog(image), ZvResult::Done);

    const QByteArray bytes = fileBytes();
    ASSERT_EQ(bytes.size(), 49664);
    const QByteArray last = bytes.mid(49470);
    ASSERT_EQ(last.size(), imageSize);
    EXPECT_EQ(static_cast<uint8_t>(last[0]), 255);
    // Row 1, column 2: character at 2 + (2 x 4 + 1) x 2, blink flag at 130 + 9.
    EXPECT_EQ(static_cast<uint8_t>(last[20]), 0xC4);
    // Characters are stored low byte first, so U+00C4 gives C4 and then 00.
    EXPECT_EQ(static_cast<uint8_t>(last[21]), 0x00);
    EXPECT_EQ(static_cast<uint8_t>(last[139]), 1);
    EXPECT_EQ(bytes.left(49470), [&] {
        QByteArray others;
        for (int zone = 0; zone < 255; ++zone)
            others += emptyImage(zone);
        return others;
    }()) << "no other image changes";
}

// The same object writes before and after the reset. If it kept its handle to the replaced file,
// the 'B' would go where nobody opening the name could find it; hence the check through a second
// object.
TEST_F(DisplayImages, WriterKeepsWritingIntoTheFileAfterAReset) {
    ProgDisplayFile images(dir.dataDir());
    ASSERT_EQ(images.resetprogfile(), ZvResult::Done);
    ASSERT_EQ(images.writeprog(imageOf(3, u'A')), ZvResult::Done);
    ASSERT_EQ(images.resetprogfile(), ZvResult::Done);
    EXPECT_EQ(fileBytes().mid(3 * imageSize, imageSize), emptyImage(3));
    ASSERT_EQ(images.writeprog(imageOf(3, u'B')), ZvResult::Done);

    ProgDisplayFile handset(dir.dataDir());
    progdisplay read{};
    read.zone = 3;
    ASSERT_EQ(handset.readprog(read), ZvResult::Done);
    EXPECT_EQ(read.chars[progdisplayIndex(1, 2)], u'B');
}

TEST_F(DisplayImages, WriteNeedsTheWholeFile) {
    ProgDisplayFile images(dir.dataDir());
    EXPECT_EQ(images.writeprog(imageOf(3, u'A')), ZvResult::NotOpen);
    EXPECT_FALSE(QFile::exists(path())) << "only the reset makes the file";

    // A file cut short by another program: the image's place is gone.
    dir.writeFile(QStringLiteral("Data/") + progDisplayFileName(), emptyImage(0) + emptyImage(1));
    // The file has 388 bytes, zones 0 and 1, so the image of zone 2 would begin exactly at its
    // end. Zone 1 has its full place and can still be written.
    EXPECT_EQ(images.writeprog(imageOf(2, u'A')), ZvResult::Refused);
    EXPECT_EQ(fileBytes().size(), 2 * imageSize) << "nothing written beyond the end";
    EXPECT_EQ(images.writeprog(imageOf(1, u'A')), ZvResult::Done);
}

TEST_F(DisplayImages, ReadGivesOnlyAWholeImageOfTheAskedZone) {
    ProgDisplayFile images(dir.dataDir());
    // The zone in the buffer is the request; the 'Z' has to give way to the stored 'Q' once a read
    // succeeds.
    progdisplay read = imageOf(4, u'Z');
    EXPECT_EQ(images.readprog(read), ZvResult::NotOpen);

    ASSERT_EQ(images.resetprogfile(), ZvResult::Done);
    ASSERT_EQ(images.writeprog(imageOf(4, u'Q')), ZvResult::Done);
    ASSERT_EQ(images.readprog(read), ZvResult::Done);
    EXPECT_EQ(read.chars[progdisplayIndex(1, 2)], u'Q');

    struct Case {
        const char* what;
        QByteArray content;
    };
    QByteArray wrongZone = fileBytes();
    // The image of zone 4 starts at 4 x 194 = 776. With a 9 there, place and zone number disagree,
    // and the read must not hand out the image as zone 4.
    wrongZone[4 * imageSize] = 9;
    const Case cases[] = {
        {"another zone's byte", wrongZone},
        {"file ends inside the image", fileBytes().left(4 * imageSize + 100)},
    };
    for (const Case& c : cases) {
        dir.writeFile(QStringLiteral("Data/") + progDisplayFileName(), c.content);
        // A fresh buffer for each case, with a 'K' that a refused read must leave, so that a
        // caller can keep showing the last good image.
        progdisplay kept = imageOf(4, u'K');
        EXPECT_EQ(images.readprog(kept), ZvResult::Refused) << c.what;
        EXPECT_EQ(kept.chars[progdisplayIndex(1, 2)], u'K') << c.what << ": buffer left alone";
    }
}

// A read checks the length of the whole file, not only the part it wants: zone 4 ends at byte 970,
// well inside each of these files, yet 1947 bytes (10 x 194 + 7) are refused. 1940 bytes pass, so
// the length must be a multiple of 194 but need not reach all 256 images.
TEST_F(DisplayImages, AFileOffItsGridGivesNoImage) {
    ProgDisplayFile images(dir.dataDir());
    ASSERT_EQ(images.resetprogfile(), ZvResult::Done);
    const QByteArray whole = fileBytes();
    struct Case {
        const char* what;
        QByteArray content;
        ZvResult expected;
    };
    const Case cases[] = {
        {"one byte past the last image", whole + "x", ZvResult::Refused},
        {"cut inside a later image", whole.left(10 * imageSize + 7), ZvResult::Refused},
        {"ten whole images", whole.left(10 * imageSize), ZvResult::Done},
    };
    for (const Case& c : cases) {
        dir.writeFile(QStringLiteral("Data/") + progDisplayFileName(), c.content);
        progdisplay read = imageOf(4, u'K');
        EXPECT_EQ(images.readprog(read), c.expected) << c.what;
        // The stored image is empty, so a successful read replaces the 'K' with 0.
        EXPECT_EQ(read.chars[progdisplayIndex(1, 2)], c.expected == ZvResult::Done ? 0 : u'K')
            << c.what;
    }
}
