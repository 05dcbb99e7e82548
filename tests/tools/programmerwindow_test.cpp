/*
 * Drives the real handset window with synthetic key, mouse and wheel events and checks both ends
 * of it. Outgoing key presses pass from the window through the Handset and its links to the send
 * file, which the tests read back. Incoming display images are written to the program display file
 * and reach the grid when the handset refreshes. The tests also cover the zone shared by spin box,
 * track bar and wheel, the inactive look, the window's shape and what closing stores. A Qt
 * application must exist before a window is built.
 */
#include "apps/tools/programmer/handset.h"
#include "apps/tools/programmer/handsetini.h"
#include "apps/tools/programmer/handsetlook.h"
#include "apps/tools/programmer/handsetzone.h"
#include "apps/tools/programmer/ui/programmermain.h"
#include "shared/link/progdisplayfile.h"
#include "shared/link/zvfe.h"
#include "shared/model/zvbasic.h"
#include "shared/services/formini.h"
#include "shared/services/inidocument.h"
#include "shared/services/language.h"
#include "shared/services/ui/colorconvert.h"
#include "tests/support/guiapplication.h"
#include "tests/support/testdatadir.h"
#include "tests/tools/eventwait.h"
#include "tests/tools/sendfiles.h"

#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace std::chrono_literals;

// Delivers the event at once: the handlers have run when this returns, so results can be checked
// on the next line.
void sendMouse(QWidget* target, QEvent::Type type, QPoint at,
               Qt::MouseButtons buttons = Qt::NoButton) {
    // Qt reports no causing button for a move. For a press or release the button set is cast to a
    // single button, which is valid just for one button at a time.
    const Qt::MouseButton button =
        type == QEvent::MouseMove ? Qt::NoButton : Qt::MouseButton(int(buttons));
    QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

// A delta of 120 is one notch of a usual wheel, positive when turned away from the user. The pixel
// delta is left empty, so a handler has to go by the angle.
void sendWheel(QWidget* target, int delta) {
    QWheelEvent event(QPointF(5, 5), QPointF(target->mapToGlobal(QPoint(5, 5))), QPoint(),
                      QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &event);
}

// Each test gets a fresh data folder, link and settings; the language and the TFormIni file name
// are shared by the process and set anew in SetUp. The window is not built here, so that a test
// can first change the links or write an image, then call open().
class HandsetWindow : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { guiApplication(); }

    void SetUp() override {
        TLanguage::instance().setlangdir(QStringLiteral(ZELVA_PROGRAM_FOLDER));
        TLanguage::instance().loadlanguage(0);
        // A fatal failure in SetUp makes gtest skip the test body, so no window is opened without
        // its texts.
        ASSERT_TRUE(TLanguage::instance().isloaded());
        sendFile = sendfiles::make(dir);
        iniPath = handsetini::path(dir.localDir());
        // Window placement and zone end up in the same ini file, inside the test folder.
        TFormIni::setfilename(iniPath);
        link.init(dir.dataDir(), LinkMode::Viewer);
        // These callbacks point into the fixture. A test that needs another one must replace it
        // before open(), where the Handset is given the links.
        links.readprog = [this](progdisplay& image) { return link.readprog(image); };
        links.sendcan = [this](canmsg20& m) { return link.sendcan(m, true, SendFailure::Drop); };
        links.frontendrunning = [] { return true; };
    }

    // The window holds on to the handset it is given, so the handset comes first. Zone 7 is the
    // starting point that the tests count from and the zone their display images carry.
    void open(bool transparent = true) {
        handset = std::make_unique<Handset>(settings, links);
        window = std::make_unique<TProgrammerMain>(*handset, transparent, iniPath,
                                                   TLanguage::instance());
        window->show();
        handset->start(7);
    }

    // Sends the press straight to the given widget, so the test needs no real keyboard focus. No
    // release follows.
    void press(QWidget* target, Qt::Key key, const QString& text = {}) const {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(target, &event);
    }

    // Must be called with the zone the handset shows. The assertions here leave this helper only,
    // so after a failure the calling test still goes on.
    void writeImage(const progdisplay& image) const {
        ProgDisplayFile file(dir.dataDir());
        ASSERT_EQ(file.resetprogfile(), ZvResult::Done);
        ASSERT_EQ(file.writeprog(image), ZvResult::Done);
    }

    // Starts from an image of zeros, so cells behind a row's text stay empty and do not blink. A
    // row's text must not be longer than the display's columns, because the copy runs to the end
    // of the string without checking. The one blinking cell is the '>' at row 1, column 0.
    static progdisplay sampleImage(uint8_t zone) {
        progdisplay image{};
        image.zone = zone;
        const char16_t* rows[] = {u"Station 12 SET", u">Destination", u" 0815  Lab 3", u"ESC=back"};
        for (int row = 0; row < progdisplayRows; ++row)
            for (int column = 0; rows[row][column] != 0; ++column)
                image.chars[progdisplayIndex(row, column)] = rows[row][column];
        image.blink[progdisplayIndex(1, 0)] = 1;
        return image;
    }

    // Returns the path, or an empty string when saving fails, which callers test for.
    QString screenshot(const QString& name) const {
        QDir().mkpath(QStringLiteral(SCREENSHOT_FOLDER));
        // What the screen shows of the shaped window: its pixels inside the shape only.
        QImage shot(window->size(), QImage::Format_ARGB32);
        // A new QImage holds undefined pixels, so what lies outside the shape has to be cleared
        // explicitly.
        shot.fill(Qt::transparent);
        QPainter painter(&shot);
        // grab() yields the full rectangle of the window; the clip has to be set before drawing to
        // cut it to the shape.
        painter.setClipRegion(window->mask());
        painter.drawPixmap(0, 0, window->grab());
        painter.end();
        const QString path = QStringLiteral(SCREENSHOT_FOLDER "/") + name;
        return shot.save(path) ? path : QString();
    }

    // The order of these members matters. They are destroyed from last to first, so the window
    // goes before the handset it refers to, and both go before the links, the link and the folder.
    TestDataDir dir;
    QString sendFile;
    QString iniPath;
    TZVFE link;
    HandsetLinks links;
    properties settings;
    std::unique_ptr<Handset> handset;
    std::unique_ptr<TProgrammerMain> window;
};

// The code is the key code expected in the telegram; a negative one means that the key sends
// nothing.
struct KeyCase {
    Qt::Key key;
    const char* text;
    int code;
};

TEST_F(HandsetWindow, KeyboardKeysGoOutAsTelegramsWhicheverControlHasTheFocus) {
    open();
    // A typed 'a' goes out as 65, the capital letter, and Delete and Backspace share code 8. Shift
    // alone sends a code, Control alone does not.
    const KeyCase cases[] = {
        {Qt::Key_Down, "", 50},     {Qt::Key_Up, "", 56},         {Qt::Key_Left, "", 52},
        {Qt::Key_Right, "", 54},    {Qt::Key_Delete, "\x7f", 8},  {Qt::Key_Shift, "", 15},
        {Qt::Key_A, "a", 65},       {Qt::Key_Minus, "-", 43},     {Qt::Key_7, "7", 55},
        {Qt::Key_Return, "\r", 13}, {Qt::Key_Escape, "\x1b", 27}, {Qt::Key_Backspace, "\b", 8},
        {Qt::Key_Control, "", -1},
    };
    // The keys go round these four widgets in turn. The track bar thus gets Up and the zone field
    // gets Left, 'a' and Escape, keys they might otherwise handle themselves; the last two checks
    // show that neither changed its value.
    QWidget* targets[] = {window->Dummy, window->TrackBar1, window->Edit1, window.get()};
    std::vector<int> expected;
    int n = 0;
    for (const KeyCase& c : cases) {
        press(targets[n++ % 4], c.key, QString::fromLatin1(c.text));
        if (c.code >= 0)
            expected.push_back(c.code);
    }
    EXPECT_EQ(sendfiles::keycodes(sendFile), expected);
    for (const canmsg20& m : sendfiles::telegrams(sendFile))
        EXPECT_EQ(m.zone, 7);
    EXPECT_EQ(window->Edit1->value(), 7) << "no key reached the zone field";
    EXPECT_EQ(window->TrackBar1->value(), handsetzone::trackbarposition(7));
}

struct PointCase {
    QPoint at;
    int code; // -1: nothing
};

TEST_F(HandsetWindow, KeypadPointsSendTheKeyUnderTheMouse) {
    open();
    // The points with -1 fall beside the keys. For example (100, 85) lies between the key at (100,
    // 60) and the one at (100, 100).
    const PointCase cases[] = {
        {{100, 20}, 56},  {{100, 150}, 50}, {{20, 100}, 52}, {{150, 80}, 54},  {{100, 60}, 13},
        {{100, 100}, 27}, {{45, 100}, -1},  {{100, 85}, -1}, {{160, 160}, -1},
    };
    std::vector<int> expected;
    for (const PointCase& c : cases) {
        // Press and release are both sent, but one code per point is expected, so a click must not
        // send twice.
        sendMouse(window->Image2, QEvent::MouseButtonPress, c.at, Qt::LeftButton);
        sendMouse(window->Image2, QEvent::MouseButtonRelease, c.at, Qt::LeftButton);
        if (c.code >= 0)
            expected.push_back(c.code);
    }
    EXPECT_EQ(sendfiles::keycodes(sendFile), expected);
}

TEST_F(HandsetWindow, KeypadLightsTheKeyUnderTheMouse) {
    open();
    EXPECT_EQ(window->keypadpicture(), 0);
    // Pictures 1 to 6 belong to the six keys in the order of the click test, and 0 means none lit.
    // The gap at (100, 85) switches the light off again.
    const std::pair<QPoint, int> moves[] = {{{100, 20}, 1}, {{100, 150}, 2}, {{20, 100}, 3},
                                            {{150, 80}, 4}, {{100, 60}, 5},  {{100, 100}, 6},
                                            {{100, 85}, 0}};
    for (const auto& [at, picture] : moves) {
        sendMouse(window->Image2, QEvent::MouseMove, at);
        EXPECT_EQ(window->keypadpicture(), picture) << at.x() << "," << at.y();
    }
    // Lights a key first, so that the 0 after moving over the body proves a reset and not just an
    // unchanged state.
    sendMouse(window->Image2, QEvent::MouseMove, {100, 20});
    sendMouse(window->Image1, QEvent::MouseMove, {5, 200});
    EXPECT_EQ(window->keypadpicture(), 0) << "moving over the body";
    EXPECT_TRUE(sendfiles::telegrams(sendFile).empty()) << "moving sends nothing";
}

TEST_F(HandsetWindow, DisplayGridShowsTheImageWithItsBlinkingCell) {
    // The image carries zone 7, the zone open() starts with.
    writeImage(sampleImage(7));
    open();
    QTableWidget& grid = *window->AdvStringGrid1;
    std::vector<QColor> blink;
    // The blinking cell stays white for two refreshes and is grey for the next two, while its
    // neighbour must stay white throughout.
    for (int tick = 0; tick < 4; ++tick) {
        handset->refresh();
        blink.push_back(grid.item(1, 0)->background().color());
        EXPECT_EQ(grid.item(1, 1)->background().color(), QColor(Qt::white)) << tick;
    }
    EXPECT_EQ(blink, (std::vector<QColor>{Qt::white, Qt::white, QColor(0x80, 0x80, 0x80),
                                          QColor(0x80, 0x80, 0x80)}));
    QString row0;
    // Empty cells are shown as '_' to tell them from cells holding a space: the 14 characters of
    // the row leave two empty ones.
    for (int column = 0; column < progdisplayColumns; ++column)
        row0 += grid.item(0, column)->text().isEmpty() ? QStringLiteral("_")
                                                       : grid.item(0, column)->text();
    EXPECT_EQ(row0, "Station 12 SET__");
    EXPECT_EQ(grid.item(3, 2)->text(), "C");
    EXPECT_EQ(grid.columnWidth(0), 15);
}

TEST_F(HandsetWindow, WheelTrackBarAndArrowsChangeTheZone) {
    open();
    // One notch is one zone: 7 goes down to 6, then the two notches up over the grid and the track
    // bar give 8.
    sendWheel(window->Image1, -120);
    EXPECT_EQ(handset->zone(), 6) << "wheel down: the next lower zone";
    // A table receives wheel events through its viewport, not through the outer widget.
    sendWheel(window->AdvStringGrid1->viewport(), 120);
    sendWheel(window->TrackBar1, 120);
    EXPECT_EQ(handset->zone(), 8);
    EXPECT_EQ(window->Edit1->value(), 8);

    // The track bar's position is not the zone number itself, so tests convert with
    // trackbarposition() in both directions.
    window->TrackBar1->setValue(handsetzone::trackbarposition(200));
    EXPECT_EQ(handset->zone(), 200);
    EXPECT_EQ(window->Edit1->value(), 200);

    window->Edit1->stepUp();
    EXPECT_EQ(handset->zone(), 201);
    EXPECT_EQ(window->TrackBar1->value(), handsetzone::trackbarposition(201));
    EXPECT_TRUE(handset->activationpending());
}

TEST_F(HandsetWindow, InactiveLookIsGreyAndSeeThroughWhenSetSo) {
    for (const bool transparent : {true, false}) {
        open(transparent);
        // A second window has to take the activation, as that is what makes the handset inactive.
        QWidget other;
        other.show();
        other.activateWindow();
        ASSERT_TRUE(waitUntil([&other] { return other.isActiveWindow(); }, 2s));
        // Called directly so that the look is up to date at once, without waiting for the window
        // to notice the change.
        window->CheckActive();
        EXPECT_EQ(window->fontcolour(), handsetGrey);
        // The opacity drops just in the see-through setting; grey text and disabled controls are
        // expected in both.
        EXPECT_EQ(window->windowOpacity() < 1.0, transparent) << transparent;
        EXPECT_FALSE(window->Edit1->isEnabled());
        EXPECT_FALSE(window->TrackBar1->isEnabled());
        EXPECT_FALSE(window->Label1->isEnabled());
        // New text arriving while the window is inactive must be drawn grey as well.
        writeImage(sampleImage(7));
        handset->refresh();
        EXPECT_EQ(window->AdvStringGrid1->item(0, 0)->foreground().color(),
                  QColor(0x80, 0x80, 0x80));
        if (transparent) {
            EXPECT_FALSE(screenshot(QStringLiteral("handset_inactive.png")).isEmpty());
        }

        window->activateWindow();
        ASSERT_TRUE(waitUntil([this] { return window->isActiveWindow(); }, 2s));
        window->CheckActive();
        EXPECT_EQ(window->fontcolour(), handsetBlack);
        EXPECT_EQ(window->windowOpacity(), 1.0);
        EXPECT_TRUE(window->Edit1->isEnabled());
        EXPECT_TRUE(window->TrackBar1->isEnabled());
    }
}

TEST_F(HandsetWindow, ClosingStoresTheZoneAndThePlacement) {
    open();
    window->TrackBar1->setValue(handsetzone::trackbarposition(33));
    window->move(120, 80);
    window->close();
    EXPECT_EQ(handsetini::readzone(iniPath), 33);
    // Reads the file afresh after the close, so it checks what was stored and not what the window
    // remembers. The width is the 378 pixels of the window's size.
    IniDocument ini;
    ASSERT_TRUE(ini.open(iniPath));
    EXPECT_TRUE(ini.readBool(QStringLiteral("Main"), QStringLiteral("IniExists"), false));
    EXPECT_EQ(ini.readInteger(QStringLiteral("Main"), QStringLiteral("Width"), 0), 378);
}

TEST_F(HandsetWindow, ClosesWhenTheMainProgramIsGone) {
    // Captured by reference, so changing it later makes the running handset see the main program
    // go. The link is replaced before open().
    bool runs = true;
    links.frontendrunning = [&runs] { return runs; };
    open();
    runs = false;
    ASSERT_TRUE(waitUntil([this] { return !window->isVisible(); }, 10s));
    EXPECT_EQ(handsetini::readzone(iniPath), 7) << "closing saved the zone";
}

TEST_F(HandsetWindow, ShapeIsTheBodyWithCaptionAndZoneText) {
    open();
    EXPECT_EQ(window->size(), QSize(378, 495));
    // The two corners tested next are the first and last pixel of the 378 by 495 window, and both
    // must lie outside the shape.
    const QRegion shape = window->mask();
    EXPECT_FALSE(shape.contains(QPoint(0, 0))) << "rounded corner cut away";
    EXPECT_FALSE(shape.contains(QPoint(377, 494)));
    EXPECT_TRUE(shape.contains(QPoint(189, 250)));
    EXPECT_TRUE(shape.contains(window->AdvStringGrid1->geometry().center()));
    const QString title = QStringLiteral("Programmer ") + TZVBasic::getversion();
    EXPECT_EQ(window->windowTitle(), title);
    EXPECT_EQ(window->Label1->text(), title);
    EXPECT_EQ(window->Label4->text(), title);
    EXPECT_EQ(window->Label2->text(), TLanguage::instance().gettext(21));
    // The same title text is laid out twice, one copy a pixel further right and down.
    EXPECT_EQ(window->Label4->geometry(), window->Label1->geometry().translated(1, 1));

    window->activateWindow();
    ASSERT_TRUE(waitUntil([this] { return window->isActiveWindow(); }, 2s));
    writeImage(sampleImage(7));
    // Three refreshes bring the blinking cell to its grey phase, as in the grid test, so the
    // picture shows it. The mouse move below lights the key with picture 4.
    for (int tick = 0; tick < 3; ++tick)
        handset->refresh();
    EXPECT_TRUE(window->Edit1->isEnabled());
    sendMouse(window->Image2, QEvent::MouseMove, {150, 80});
    EXPECT_FALSE(screenshot(QStringLiteral("handset.png")).isEmpty());
}

} // namespace
