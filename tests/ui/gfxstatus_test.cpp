/*
 * Feeds hand-built zvstatus and zvstatus2 records to the TGfxStatus window through showstatus and
 * reads its grids, check box and purge dialog back. The StateWindow fixture links the window to a
 * send queue, transport access and status files in one test data folder, so a button click can be
 * checked as bytes in the send file. That file has to exist before a command is sent, otherwise
 * the command is refused. Further tests look for clipped texts after layout and save pictures to
 * the screenshot folder.
 */
#include "shared/link/sendfilename.h"
#include "shared/link/sendqueue.h"
#include "shared/link/transportaccess.h"
#include "shared/link/zvsetup.h"
#include "shared/model/statusfile.h"
#include "shared/services/language.h"
#include "shared/ui/gfxpurge.h"
#include "shared/ui/gfxstatus.h"
#include "tests/support/clippedtext.h"
#include "tests/support/guiapplication.h"
#include "tests/support/testdatadir.h"
#include "tests/support/testfiles.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// mkpath also succeeds when the folder is already there, so the tests can run in any order. The
// result of save is not checked, so a picture that cannot be written fails no test.
void saveShot(QWidget& widget, const QString& name) {
    QDir().mkpath(QStringLiteral(SCREENSHOT_FOLDER));
    widget.grab().save(QStringLiteral(SCREENSHOT_FOLDER "/") + name);
}

// googletest builds a new fixture for each test, so queue and files start fresh. The windows from
// open are locals of the test bodies and are destroyed before the members they are linked to.
class StateWindow : public testing::Test {
  protected:
    // The captions are loaded before a test opens its window. The assertion on text 430 ends the
    // test here if the table was not found; otherwise comparisons of one empty caption with
    // another could pass.
    void SetUp() override {
        pinCheckFont(guiApplication());
        // The captions come from the language table the build puts into the program folder.
        TLanguage::instance().setlangdir(QStringLiteral(ZELVA_PROGRAM_FOLDER));
        TLanguage::instance().loadlanguage(0);
        ASSERT_FALSE(langtext(430).isEmpty());
        // Only the folder is made here. The send file is left out on purpose of the refusal test,
        // and the other sending tests call makeSendFile first.
        QDir().mkpath(canData());
    }
    QString canData() const { return dir.dataDir() + QStringLiteral("CAN-Data"); }
    QString sendFile() const { return canData() + u'/' + sendFileName(45000.0, 1); }
    // Opening for writing creates the file with no bytes, and it is closed when f goes out of
    // scope. A later size of 32 therefore means exactly one command. A failed ASSERT leaves only
    // this helper, not the calling test.
    void makeSendFile() {
        QFile f(sendFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    std::unique_ptr<TGfxStatus> open(bool slotCancel) {
        return std::make_unique<TGfxStatus>(
            DeviceStateLinks{setup, access, queue, files, slotCancel});
    }
    // Every error slot empty, for the test to fill the ones it needs.
    static void clearSlots(zvstatus& s) {
        // This overwrites the whole array, so it has to run before a test writes its own errors.
        std::fill(std::begin(s.errors), std::end(s.errors), statusErrorGoneMask);
    }
    // Station 0x0305, written, with its status, three entries and the error in slot 3.
    static zvstatus stationStatus() {
        zvstatus s{};
        s.id = 0x0305;
        s.written = 1;
        s.status = 0x81;
        // The other entries stay zero. The entry grid is expected to show these three below its
        // title row in index order, so entry 13 is in row 2.
        s.entries[0].value = 0x0104;
        s.entries[13].value = 0x0085;
        s.entries[15].value = 0x0001;
        clearSlots(s);
        s.errors[3] = 0x00ABC;
        s.errortimes[3] = 45000.25;
        return s;
    }
    // Device 0x0305 with one error in the given slot.
    static zvstatus oneActiveSlot(int slot) {
        // The slot is used as an index without a check, so it must lie inside the errors array.
        // The grid shows slot n in row n + 1.
        zvstatus s{};
        s.id = 0x0305;
        clearSlots(s);
        s.errors[slot] = 0x0123;
        s.errortimes[slot] = 45000.25;
        return s;
    }
    // The id holds the zone in its high byte and the address in its low byte: 0x0305 is address 5
    // in zone 3. Fields not set here are zero.
    static zvdevice device(uint16_t id, uint8_t typ) {
        zvdevice d{};
        d.devnr = id;
        d.cc = 1;
        d.typ = typ;
        d.version = 0x50000;
        return d;
    }

    // Members are built in the order they are declared, so dir must stay first because the ones
    // below take their paths from it, and dirs must come before access. Destruction runs the other
    // way round, so dir goes last.
    TestDataDir dir;
    TSetup setup{dir.dataDir(), TLanguage::instance()};
    zvdirectorys dirs{.progdir = {}, .localdir = dir.localDir(), .dbdir = dir.dataDir()};
    TransportAccess access{dirs, true};
    SendQueue queue{dir.dataDir()};
    StatusFiles files{dir.dataDir()};
};

TEST_F(StateWindow, FillsGridsListAndPictures) {
    auto window = open(true);
    const zvstatus s = stationStatus();
    zvdevice d = device(0x0305, 31);
    d.sendsecakt[0] = 2;
    zvstatus2 s2{};
    s2.spare24 = 2;
    // Nothing here calls show, so it is showstatus with true as its first argument that brings the
    // window up.
    window->showstatus(true, 0, d, s, s2);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->PageControl1->tabText(0), langtext(430));
    EXPECT_EQ(window->purge().Button1->text(), langtext(991));
    EXPECT_EQ(window->AdvStringGrid3->item(0, 0)->text(), langtext(447));
    // One title row and the three non-zero entries 0, 13 and 15.
    EXPECT_EQ(window->AdvStringGrid2->rowCount(), 4);
    EXPECT_EQ(window->AdvStringGrid2->item(2, 0)->text(), "13");
    EXPECT_EQ(window->AdvStringGrid2->item(2, 1)->text(), "(5)");
    CellText expected;
    // The expected text comes from statustext rather than a literal, so the check does not depend
    // on the wording in the language table.
    ASSERT_TRUE(TZV20Fkts::statustext(s, 0x80, expected));
    EXPECT_EQ(window->AdvStringGrid1->item(1, 0)->text(), expected.text);
    EXPECT_TRUE(window->CheckBox1->isChecked());
    EXPECT_FALSE(window->CheckBox1->isEnabled());
    // Slot n is in row n + 1: the error in slot 3 shows in row 4, while row 1 belongs to the empty
    // slot 0 and is hidden.
    EXPECT_FALSE(window->AdvStringGrid3->isRowHidden(4));
    EXPECT_TRUE(window->AdvStringGrid3->isRowHidden(1));
    EXPECT_EQ(window->AdvStringGrid3->item(4, 2)->text(), "ABC");
    EXPECT_TRUE(window->GroupBox1->title().endsWith(":  "));
    EXPECT_EQ(window->purge().device(), 0x0305);
    saveShot(*window, "gfxstatus-station31.png");

    // A zone after the station keeps the station's grids; the box stays disabled.
    window->showstatus(true, 5, device(0x03FE, 4), zvstatus{}, zvstatus2{});
    // The expected text was made from the station's record, so a match shows that the zone's
    // zeroed record did not replace it.
    EXPECT_EQ(window->AdvStringGrid1->item(1, 0)->text(), expected.text);
    EXPECT_EQ(window->AdvStringGrid2->rowCount(), 4);
    EXPECT_FALSE(window->CheckBox1->isEnabled());
    EXPECT_FALSE(window->purge().Button5->isEnabled());
}

TEST_F(StateWindow, SlotCancelSendsOnlyForActiveSlotsAndMaintenanceNever) {
    makeSendFile();
    auto window = open(true);
    const zvstatus s = oneActiveSlot(2);
    window->showstatus(true, 0, device(0x0305, 23), s, zvstatus2{});
    // The arguments are column and row. Row 0 holds the titles, so row 1 is slot 0 and row 3 is
    // slot 2.
    window->AdvStringGrid3ButtonClick(1, 1); // empty slot 0
    EXPECT_TRUE(fileContent(sendFile()).isEmpty());
    window->AdvStringGrid3ButtonClick(1, 3); // slot 2
    QByteArray bytes = fileContent(sendFile());
    // The file started empty, so 32 bytes are one command. The ASSERT also keeps the index reads
    // below inside the array.
    ASSERT_EQ(bytes.size(), 32);
    EXPECT_EQ(static_cast<uint8_t>(bytes[7]), 70);
    // Byte 17 carries the slot number, not the grid row.
    EXPECT_EQ(static_cast<uint8_t>(bytes[17]), 2);
    // The maintenance state changing on screen sends nothing.
    zvstatus2 s2{};
    s2.spare24 = 2;
    window->showstatus(false, 0, device(0x0305, 23), s, s2);
    // Another device with spare24 back at 0 changes the shown state a second time. The size must
    // still be that of the one slot command above.
    window->showstatus(true, 0, device(0x0306, 23), s, zvstatus2{});
    EXPECT_EQ(fileContent(sendFile()).size(), 32);
}

TEST_F(StateWindow, SlotButtonsSurviveTheTransportViews) {
    makeSendFile();
    auto window = open(true);
    // Slot 31 belongs to row 32, a row that the shorter transport view does not have.
    const zvstatus s = oneActiveSlot(31);
    window->showstatus(true, 0, device(0x0305, 23), s, zvstatus2{});
    // The handler receives the pressed button as its argument. The grid is checked only after the
    // following showstatus has filled it for the chosen view.
    window->RadioButton3MouseDown(window->RadioButton2);
    window->showstatus(false, 0, device(0x0305, 23), s, zvstatus2{});
    // With 11 rows there is no row 32, so its button has to be put in again when the first view
    // returns.
    EXPECT_EQ(window->AdvStringGrid3->rowCount(), 11);
    EXPECT_TRUE(window->AdvStringGrid3->isColumnHidden(1));
    window->RadioButton3MouseDown(window->RadioButton1);
    window->showstatus(false, 0, device(0x0305, 23), s, zvstatus2{});
    EXPECT_FALSE(window->AdvStringGrid3->isColumnHidden(1));
    // The cast gives null when the cell has no widget or one of another class, so the check must
    // come before the click.
    auto* x = qobject_cast<QPushButton*>(window->AdvStringGrid3->cellWidget(32, 1));
    ASSERT_NE(x, nullptr) << "the last slot's button is back";
    // A real click also tests the connection from button to handler and the row it passes on: row
    // 32 has to arrive as slot 31.
    x->click();
    const QByteArray bytes = fileContent(sendFile());
    ASSERT_EQ(bytes.size(), 32);
    EXPECT_EQ(static_cast<uint8_t>(bytes[7]), 70);
    EXPECT_EQ(static_cast<uint8_t>(bytes[17]), 31);
}

TEST_F(StateWindow, WithoutSlotCancelNoButtonSends) {
    // With the file in place a command could be written, so an empty file below shows that the
    // window sent none.
    makeSendFile();
    auto window = open(false);
    zvstatus s{};
    s.errors[0] = 0x0123;
    s.errortimes[0] = 45000.25;
    window->showstatus(true, 0, device(0x0305, 23), s, zvstatus2{});
    EXPECT_TRUE(window->AdvStringGrid3->isColumnHidden(1));
    // Calling the handler directly bypasses the hidden column, so the handler itself has to
    // respect slotCancel.
    window->AdvStringGrid3ButtonClick(1, 1);
    EXPECT_TRUE(fileContent(sendFile()).isEmpty());
}

// No send file is made before the first click, which is what makes the command fail.
TEST_F(StateWindow, RefusedCommandIsShownAsNotSent) {
    auto window = open(true);
    window->showstatus(true, 4, device(0x0305, 23), zvstatus{}, zvstatus2{});
    TGfxPurge& purge = window->purge();
    purge.show();
    purge.Button1Click();
    EXPECT_EQ(purge.SendState->text(), langtext(995));
    // A refused command is not kept for later.
    EXPECT_EQ(queue.queued(), 0);
    EXPECT_TRUE(purge.Button5->isEnabled());
    EXPECT_FALSE(purge.Button3->isEnabled());
    saveShot(purge, "gfxpurge.png");
    purge.hide();
    makeSendFile();
    purge.Button2Click(purge.Button4);
    EXPECT_TRUE(purge.SendState->text().isEmpty());
    // One command of 32 bytes: the second one arrived, and the refused first one was not sent
    // after it.
    EXPECT_EQ(fileContent(sendFile()).size(), 32);
}

TEST_F(StateWindow, EveryTabShowsItsTextsWholeAtTheDefaultSize) {
    auto window = open(true);
    const zvstatus s = stationStatus();
    window->showstatus(true, 0, device(0x0305, 31), s, zvstatus2{});
    for (int tab = 0; tab < window->PageControl1->count(); ++tab) {
        SCOPED_TRACE(tab);
        window->PageControl1->setCurrentIndex(tab);
        // Layout and resizing wait in the event queue; without this step the sizes of the previous
        // tab would be measured.
        QCoreApplication::processEvents();
        saveShot(*window, QStringLiteral("gfxstatus-fit-tab%1.png").arg(tab));
        const auto clipped = clippedTexts(*window);
        EXPECT_TRUE(clipped.isEmpty()) << describeAll(clipped).toStdString();
        EXPECT_FALSE(window->AdvStringGrid3->horizontalScrollBar()->isVisible())
            << window->width() << " " << window->AdvStringGrid3->viewport()->width() << " "
            << window->AdvStringGrid3->horizontalHeader()->length();
    }
    for (QRadioButton* view : {window->RadioButton2, window->RadioButton3}) {
        // setChecked does not emit pressed, so the signal is emitted by hand to reach what is
        // connected to it.
        view->pressed();
        view->setChecked(true);
        window->showstatus(true, 0, device(0x0305, 31), s, zvstatus2{});
        QCoreApplication::processEvents();
        const auto clipped = clippedTexts(*window);
        EXPECT_TRUE(clipped.isEmpty()) << describeAll(clipped).toStdString();
    }
}

// The status grid's two halves follow the grid when the window is made wider or narrower:
// no empty room right of them, no column cut off behind a scroll bar.
TEST_F(StateWindow, StatusGridSplitsItsWidthAgainWhenTheWindowIsResized) {
    auto window = open(true);
    window->showstatus(true, 0, device(0x0305, 31), stationStatus(), zvstatus2{});
    const QSize opened = window->size();
    // The differences are added to the opened width, not to each other: from 800 the window goes
    // to 1100, 800, 920 and 760.
    for (int wider : {300, 0, 120, -40}) {
        SCOPED_TRACE(wider);
        window->resize(opened.width() + wider, opened.height());
        QCoreApplication::processEvents();
        const QTableWidget& grid = *window->AdvStringGrid1;
        // Integer division drops an odd pixel: a grid 606 wide gives 601 / 2 = 300 for each
        // column.
        const int half = (grid.width() - 5) / 2;
        EXPECT_EQ(grid.columnWidth(0), half);
        EXPECT_EQ(grid.columnWidth(1), half);
        EXPECT_FALSE(grid.horizontalScrollBar()->isVisible());
        if (wider == 300)
            saveShot(*window, "gfxstatus-wider.png");
    }
}

// The zone service dialog behind the "Service" button, for a device with a long name.
TEST_F(StateWindow, ZoneServiceDialogShowsItsTextsWhole) {
    auto window = open(true);
    // 0xC8FD is address 253 in zone 200, so both numbers have three digits.
    window->showstatus(true, 4, device(0xC8FD, 31), stationStatus(), zvstatus2{});
    TGfxPurge& purge = window->purge();
    purge.show();
    QCoreApplication::processEvents();
    saveShot(purge, "gfxpurge-fit.png");
    const auto clipped = clippedTexts(purge);
    EXPECT_TRUE(clipped.isEmpty()) << describeAll(clipped).toStdString();
}

TEST_F(StateWindow, ScreenshotsOfDeviceTypes) {
    auto window = open(true);
    struct Shot {
        uint8_t typ;
        uint16_t entry0;
        const char* name;
    };
    // These pictures are for the eye; the loop itself checks nothing. Both entry 0 and entry 1 get
    // the value given for the type.
    for (const Shot& shot :
         {Shot{12, 0x0002, "gfxstatus-diverter12.png"}, Shot{38, 0x0005, "gfxstatus-rotary38.png"},
          Shot{42, 0x0201, "gfxstatus-type42.png"}}) {
        zvstatus s{};
        s.entries[0].value = shot.entry0;
        s.entries[1].value = shot.entry0;
        window->showstatus(true, 0, device(0x0381, shot.typ), s, zvstatus2{});
        window->PageControl1->setCurrentIndex(0);
        saveShot(*window, QString::fromLatin1(shot.name));
    }
    // Inputs A and C and the flags M0, M1 and M9 on.
    zvstatus s{};
    // Input A is bit 8 and C is bit 10, together 0x0500. The flags count from bit 0, so M0, M1 and
    // M9 give 0x0001 + 0x0002 + 0x0200 = 0x0203.
    const uint16_t inputs = 0x0500;
    const uint16_t flags = 0x0203;
    // The two words are written at fixed byte offsets, 72 and 74, so these must be changed along
    // with the layout of zvstatus.
    std::memcpy(reinterpret_cast<char*>(&s) + 72, &inputs, 2);
    std::memcpy(reinterpret_cast<char*>(&s) + 74, &flags, 2);
    clearSlots(s);
    s.errors[1] = 0x0307;
    s.errortimes[1] = 45000.25;
    s.errors[5] = 0x0310;
    s.errortimes[5] = 45000.5;
    window->showstatus(true, 0, device(0x0305, 23), s, zvstatus2{});
    // isVisible is false for widgets on a tab page that is not current, so the page has to be
    // chosen before the checks.
    window->PageControl1->setCurrentIndex(1);
    EXPECT_TRUE(window->inputsOn[0]->isVisible());
    EXPECT_FALSE(window->inputsOn[1]->isVisible());
    EXPECT_TRUE(window->inputsOn[2]->isVisible());
    EXPECT_TRUE(window->flagsOn[9]->isVisible());
    EXPECT_FALSE(window->flagsOn[8]->isVisible());
    saveShot(*window, "gfxstatus-inputs.png");
    window->PageControl1->setCurrentIndex(2);
    saveShot(*window, "gfxstatus-slots.png");
}

} // namespace
