// The live edit link's files, byte for byte, both ways, driven by a clock of the test's own.
#include "apps/view3d/vieweditlink.h"
#include "shared/link/gfxeditfiles.h"
#include "shared/model/gfxeditrecord.h"
#include "tests/view3d/scenefixture.h"

#include <QFile>

#include <cstring>

namespace {

using namespace std::chrono_literals;
using Ms = ViewEditLink::Milliseconds;
using viewtest::Node;

// Plays the editor and the clock around a ViewEditLink. The editor's record goes into file 0 and
// the view's answer comes out of file 1. The scene holds the zone head 0x01FE and the stations
// 0x0103 at x 2 and 0x0104 at x 3; an id is the zone in the high byte and the device in the low
// one.
class EditLink : public viewtest::SceneTest {
  protected:
    void SetUp() override {
        load({{1, 254, 4}, {1, 3, 20, 254, 0, 2, 0, 1}, {1, 4, 20, 3, 0, 3, 0, 1}});
        // The files belong to the link, so this pointer is borrowed, and it can be fetched only
        // after load() has initialised the link.
        files = &link.gfxedit();
        editLink = std::make_unique<ViewEditLink>(
            table, files, selected, [this] { return editorPresent; }, [this] { ++renders; });
    }

    // The editor's side: the record it writes into "gfxedit0.zvw".
    void editorWrites(uint16_t id, const gfxdata& gfx, uint8_t waypoint) {
        // Fields not set below stay zero. Opening with WriteOnly empties the file first, so it
        // holds exactly one record, and the data reaches the disk when f goes out of scope.
        gfxeditrecord r{};
        r.id = id;
        r.gfx = gfx;
        r.waypoint = waypoint;
        QFile f(files->path(0));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(&r), sizeof r);
    }
    // A missing file and an empty one look the same here: both give no bytes.
    QByteArray viewFile() const {
        QFile f(files->path(1));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Runs the link's clock from `from` to `to` in 10 ms steps.
    void runClock(Ms from, Ms to) {
        // Both ends are run, so 0 to 80 ms includes the tick due at 80 ms. Callers go on at 90 ms
        // to avoid running one time twice.
        for (Ms t = from; t <= to; t += 10ms)
            editLink->run(t);
    }

    GfxEditFiles* files = nullptr;
    uint16_t selected = 0;
    bool editorPresent = true;
    int renders = 0;
    // Declared last and so destroyed first, while the table, the files and the captured members it
    // works with still exist.
    std::unique_ptr<ViewEditLink> editLink;
};

TEST_F(EditLink, EditModeFollowsTheEditorsPresence) {
    editorPresent = false;
    editLink->updateEditMode(0ms);
    EXPECT_FALSE(editLink->editmode());
    // The record lies ready before edit mode begins. It must wait there untouched until the first
    // tick, which comes 80 ms after the mode is switched on, here at 1080 ms.
    editorWrites(0x0103, viewtest::gfxAt(7, 0, 1), 2);
    runClock(0ms, 500ms);
    EXPECT_DOUBLE_EQ(table.ready(0x0103)->getpos().x, 2.0) << "no ticks outside edit mode";
    editorPresent = true;
    editLink->updateEditMode(1000ms);
    EXPECT_TRUE(editLink->editmode());
    runClock(1000ms, 1070ms);
    EXPECT_DOUBLE_EQ(table.ready(0x0103)->getpos().x, 2.0) << "the first tick is 80 ms later";
    editLink->run(1080ms);
    EXPECT_DOUBLE_EQ(table.ready(0x0103)->getpos().x, 7.0);
}

// One tick does the whole round: it reads the editor's record, moves and selects the device, then
// reports the id back with the same gfx and waypoint.
TEST_F(EditLink, TheEditorsRecordIsAppliedAndItsIdWrittenBack) {
    editLink->updateEditMode(0ms);
    // Needed for an answer within the first tick, because a write to a missing file 1 only creates
    // it.
    QFile(files->path(1)).open(QIODevice::WriteOnly); // the editor's reader made it
    const gfxdata moved = viewtest::gfxAt(5.5, 1, 2);
    editorWrites(0x0104, moved, 3);
    runClock(0ms, 80ms);
    EXPECT_EQ(selected, 0x0104);
    EXPECT_DOUBLE_EQ(table.ready(0x0104)->getpos().x, 5.5);
    EXPECT_TRUE(table.ready(0x0104)->getselected());
    EXPECT_FALSE(table.ready(0x0103)->getselected());

    const QByteArray bytes = viewFile();
    ASSERT_EQ(bytes.size(), static_cast<qsizetype>(sizeof(gfxeditrecord)));
    gfxeditrecord back{};
    std::memcpy(&back, bytes.constData(), sizeof back);
    EXPECT_EQ(back.id, 0x0104);
    EXPECT_EQ(back.waypoint, 3);
    EXPECT_EQ(std::memcmp(&back.gfx, &moved, sizeof moved), 0);
    EXPECT_EQ(editLink->lastWritten(), 0x0104);
}

// Id and gfx stay the same in the second record, so the comparison that detects a change has to
// include the waypoint.
TEST_F(EditLink, AChangedWaypointAloneIsAppliedAgain) {
    editLink->updateEditMode(0ms);
    const gfxdata g = viewtest::gfxAt(2, 0, 1);
    editorWrites(0x0103, g, 1);
    runClock(0ms, 80ms);
    const int before = renders;
    runClock(90ms, 160ms);
    EXPECT_EQ(renders, before) << "the same record is not applied twice";
    editorWrites(0x0103, g, 2);
    runClock(170ms, 240ms);
    EXPECT_GT(renders, before);
}

TEST_F(EditLink, ASelectionInTheViewReachesTheEditor) {
    editLink->updateEditMode(0ms);
    QFile(files->path(1)).open(QIODevice::WriteOnly);
    selected = 0x0103;
    runClock(0ms, 80ms);
    const QByteArray bytes = viewFile();
    ASSERT_EQ(bytes.size(), static_cast<qsizetype>(sizeof(gfxeditrecord)));
    // The id lies in the file with its low byte first, so 0x0103 is read back as 03 01.
    EXPECT_EQ(uint8_t(bytes[0]), 0x03);
    EXPECT_EQ(uint8_t(bytes[1]), 0x01);
}

// The id counts as written only once the record is really in the file. The tick at 80 ms leaves an
// empty file and lastWritten() at 0, so the tick at 160 ms sees the selection as still to be sent.
TEST_F(EditLink, AMissingFileDoesNotSwallowTheSelection) {
    editLink->updateEditMode(0ms);
    selected = 0x0103;
    runClock(0ms, 80ms);
    EXPECT_EQ(editLink->lastWritten(), 0) << "the first write only made the file";
    EXPECT_EQ(viewFile().size(), 0);
    runClock(90ms, 160ms);
    EXPECT_EQ(editLink->lastWritten(), 0x0103) << "written on the next tick";
    EXPECT_EQ(viewFile().size(), static_cast<qsizetype>(sizeof(gfxeditrecord)));
}

// No object has this id, so neither the selection nor a position may change, yet one redraw is
// still asked for.
TEST_F(EditLink, AnUnknownIdRedrawsAndChangesNothing) {
    editLink->updateEditMode(0ms);
    editorWrites(0x0777, viewtest::gfxAt(9, 9, 9), 0);
    runClock(0ms, 80ms);
    EXPECT_EQ(selected, 0);
    EXPECT_EQ(renders, 1);
    EXPECT_DOUBLE_EQ(table.ready(0x0103)->getpos().x, 2.0);
}

TEST_F(EditLink, AShortRecordIsNotApplied) {
    editLink->updateEditMode(0ms);
    QFile f(files->path(0));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Read as a record, these bytes would start with the id 0x0101, which is not in the scene and
    // would cause one redraw. No redraw at all shows that the length is checked before the id is
    // looked at.
    f.write(QByteArray(100, '\x01'));
    // QFile buffers its writes, and f stays in scope while the link reads, so the bytes have to be
    // flushed here.
    f.close();
    runClock(0ms, 80ms);
    EXPECT_EQ(selected, 0);
    EXPECT_EQ(renders, 0);
}

} // namespace
