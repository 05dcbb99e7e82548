/*
 * Checks the files through which one program passes a gfxdata record, an id and a waypoint to
 * another. The tests write through one GfxEditFiles object and compare the bytes on disk, or what
 * is read back. A write that finds no file only creates it and answers NotOpen, so a second write
 * has to follow before there is anything to read.
 */
#include "shared/link/gfxeditfiles.h"

#include "platform/zvpath.h"
#include "tests/support/testdatadir.h"
#include "tests/support/testfiles.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstring>

namespace {

gfxdata sampleGfx(int32_t x) {
    gfxdata gfx{};
    gfx.exist3d = 1;
    gfx.pos3dx = x;
    gfx.wp[15].z = -7;
    gfx.gfxfarbe = 0x00112233;
    // Copies the terminating zero too: 8 UTF-16 units, 16 bytes.
    std::memcpy(gfx.gfxname, u"Halle 3", sizeof u"Halle 3");
    return gfx;
}

// Compares all bytes, so a change in a field that sampleGfx does not set is noticed as well.
bool sameGfx(const gfxdata& a, const gfxdata& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class LiveEdit : public ::testing::Test {
  protected:
    QString path(uint8_t n) const { return zvpath::join(dir.localDir(), gfxEditFileName(n)); }
    QByteArray fileBytes(uint8_t n) const { return fileContent(path(n)); }

    TestDataDir dir;
};

} // namespace

TEST_F(LiveEdit, FirstWriteMakesTheFileThenRecordsRoundTrip) {
    GfxEditFiles editor(dir.localDir());
    const gfxdata gfx = sampleGfx(1234);
    EXPECT_EQ(editor.writegfxedit(gfx, 0x0CFE, 0, 3), ZvResult::NotOpen);
    ASSERT_TRUE(QFile::exists(path(0)));
    EXPECT_EQ(fileBytes(0).size(), 0) << "made empty, nothing written yet";

    ASSERT_EQ(editor.writegfxedit(gfx, 0x0CFE, 0, 3), ZvResult::Done);
    const QByteArray bytes = fileBytes(0);
    ASSERT_EQ(bytes.size(), 423);
    // The id is stored low byte first. The record follows at 2 and the waypoint at 2 + 420 = 422,
    // which makes 423 bytes.
    EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 0xFE);
    EXPECT_EQ(static_cast<uint8_t>(bytes[1]), 0x0C);
    EXPECT_EQ(bytes.mid(2, 420), QByteArray(reinterpret_cast<const char*>(&gfx), 420));
    EXPECT_EQ(static_cast<uint8_t>(bytes[422]), 3);

    // The 3D view, another program, reads it; a later write replaces the record in place.
    GfxEditFiles view(dir.localDir());
    gfxdata read{};
    uint16_t id = 0;
    uint8_t waypoint = 0;
    ASSERT_EQ(view.readgfxedit(read, id, 0, waypoint), ZvResult::Done);
    EXPECT_TRUE(sameGfx(read, gfx));
    EXPECT_EQ(id, 0x0CFE);
    EXPECT_EQ(waypoint, 3);

    // 255 is the largest waypoint a byte can hold and must come back unchanged.
    ASSERT_EQ(editor.writegfxedit(sampleGfx(99), 0x0102, 0, 255), ZvResult::Done);
    EXPECT_EQ(fileBytes(0).size(), 423);
    ASSERT_EQ(view.readgfxedit(read, id, 0, waypoint), ZvResult::Done);
    EXPECT_EQ(read.pos3dx, 99);
    EXPECT_EQ(id, 0x0102);
    EXPECT_EQ(waypoint, 255);
}

TEST_F(LiveEdit, ReadOfNoWholeRecordLeavesTheCallerAlone) {
    // A missing file is told apart from a short one: 0, 100 and 422 bytes are all less than a
    // whole record of 423.
    const FileCase cases[] = {
        {"missing", std::nullopt, ZvResult::Refused},
        {"empty", QByteArray(), ZvResult::NoMore},
        {"100 bytes", QByteArray(100, '\x11'), ZvResult::NoMore},
        {"one byte short", QByteArray(422, '\x11'), ZvResult::NoMore},
    };
    for (const FileCase& c : cases) {
        placeFile(path(1), c.content);
        GfxEditFiles editor(dir.localDir());
        // The outputs start with known values, so a read that filled some of them before it failed
        // would show.
        gfxdata gfx = sampleGfx(5);
        uint16_t id = 0x0304;
        uint8_t waypoint = 6;
        EXPECT_EQ(editor.readgfxedit(gfx, id, 1, waypoint), c.result) << c.what;
        EXPECT_TRUE(sameGfx(gfx, sampleGfx(5))) << c.what;
        EXPECT_EQ(id, 0x0304) << c.what;
        EXPECT_EQ(waypoint, 6) << c.what;
    }
}

TEST_F(LiveEdit, EachCallReachesTheFileItNames) {
    GfxEditFiles side(dir.localDir());
    EXPECT_EQ(side.writegfxedit(sampleGfx(1), 0x0101, 0, 0), ZvResult::NotOpen);
    ASSERT_EQ(side.writegfxedit(sampleGfx(1), 0x0101, 0, 0), ZvResult::Done);
    // File 1 needs a creating write of its own, although the same object has already written file
    // 0.
    EXPECT_EQ(side.writegfxedit(sampleGfx(2), 0x0202, 1, 0), ZvResult::NotOpen);
    ASSERT_EQ(side.writegfxedit(sampleGfx(2), 0x0202, 1, 0), ZvResult::Done);
    EXPECT_EQ(static_cast<uint8_t>(fileBytes(0)[0]), 0x01) << "file 0 keeps its record";
    EXPECT_EQ(static_cast<uint8_t>(fileBytes(1)[0]), 0x02);

    gfxdata gfx{};
    uint16_t id = 0;
    uint8_t waypoint = 0;
    ASSERT_EQ(side.readgfxedit(gfx, id, 0, waypoint), ZvResult::Done);
    EXPECT_EQ(id, 0x0101);
    ASSERT_EQ(side.readgfxedit(gfx, id, 1, waypoint), ZvResult::Done);
    EXPECT_EQ(id, 0x0202);
}

TEST_F(LiveEdit, FileDeletedUnderTheWriterIsMadeAgain) {
    GfxEditFiles editor(dir.localDir());
    editor.writegfxedit(sampleGfx(1), 0x0101, 0, 0);
    ASSERT_EQ(editor.writegfxedit(sampleGfx(1), 0x0101, 0, 0), ZvResult::Done);
    // On Linux an open handle still takes writes after its file was removed, and they would land
    // where no reader finds them. The write has to notice that the name is gone.
    ASSERT_TRUE(QFile::remove(path(0)));

    EXPECT_EQ(editor.writegfxedit(sampleGfx(2), 0x0202, 0, 0), ZvResult::NotOpen);
    ASSERT_TRUE(QFile::exists(path(0)));
    ASSERT_EQ(editor.writegfxedit(sampleGfx(2), 0x0202, 0, 0), ZvResult::Done);
    EXPECT_EQ(fileBytes(0).size(), 423) << "the record reaches the reader's file";
}
