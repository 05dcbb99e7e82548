/*
 * Drives the property window as a user would: a node of a small plant is shown, then edits,
 * buttons, wheel, grids and mouse are worked, and both the widgets and the tree are checked. Edits
 * go to the node shown last, so the tests begin with shownode, some after first changing the
 * stored data. Colour and picture questions are answered by ScriptedPropDialogs from values set in
 * advance. Some tests also save a picture of the window.
 */
#include "apps/setuped/ui/propmask.h"

#include "platform/zvpath.h"
#include "shared/services/formini.h"
#include "tests/setuped/treefixture.h"
#include "tests/support/guiapplication.h"
#include "tests/support/testdatadir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

namespace {

// Answers from its fields at once, so no real dialog opens and blocks the test.
class ScriptedPropDialogs : public PropDialogs {
  public:
    // Empty until a test sets it, in which case askcolour returns no colour.
    std::optional<uint32_t> colour;
    QString picture;
    QStringList notes;
    std::optional<uint32_t> askcolour() override { return colour; }
    QString askpicture() override { return picture; }
    void notify(const QString& text) override { notes.append(text); }
};

class PropMaskWindow : public TreeFixture {
  protected:
    // Runs before the first fixture object is built: the form is a member, and Qt needs an
    // application object before a widget can be made.
    static void SetUpTestSuite() { guiApplication(); }
    void SetUp() override {
        // Keeps the window's own settings inside the test's folder.
        TFormIni::setfilename(zvpath::join(data.localDir(), u"ZV20SetupEd.ini"_s));
        cc = addcc(1);
        zone = addzone(cc, 1);
        diverter = adddevice(tree.children(zone).front(), 12, 1);
        station = adddevice(nc(diverter), 20, 3);
        dialogs.answer({"1"});
        building = tree.newbuilding().value();
        zvZone z = tree.getzone(1);
        // These values look different when shown: 0x1234 reads as 1234, Berror 0 appears as a
        // ticked box, and blower device 7 as A7.
        z.lumpdest = 0x1234;
        z.Berror = 0;
        z.blowerdev = 7;
        tree.storezone(z);
        CachedDevice s = tree.getdevice(slotnumber(station));
        s.record.dist = 120;
        s.record.sendrfid = 3;
        s.record.umlgrund = 64;
        tree.storedevice(s);
        form.setfolders(data.localDir(), data.dataDir());
    }
    void TearDown() override { form.hide(); }
    // Shows the window on the first call and then lets pending events run, so that layout and
    // visibility are settled before a test looks at widgets.
    void shownode(SlotIndex s) {
        form.ShowNodeProperties(tree.getdevice(slotnumber(s)));
        if (!form.isVisible())
            form.show();
        QCoreApplication::processEvents();
    }
    // Looks a widget up by its field name on the pages' panel; T has to fit the widget's class.
    template <typename T> T* field(const QString& name) {
        return form.pages().panel().get<T>(name);
    }
    // The folder is made if needed, and a picture that cannot be saved fails the test. The
    // picture's content is not compared with anything.
    void screenshot(const QString& name) {
        QDir().mkpath(QStringLiteral(SCREENSHOT_FOLDER));
        EXPECT_TRUE(form.grab().save(QStringLiteral(SCREENSHOT_FOLDER "/") + name));
    }

    TestDataDir data;
    ScriptedPropDialogs propdialogs;
    // Declared after propdialogs because the form is given its address; members are built in the
    // order of their declaration.
    TPropMask form{tree, dialogs, testLanguage(), &propdialogs};
    SlotIndex cc{}, zone{}, diverter{}, station{}, building{};
};

// The page numbers are 0 for a central control, 1 for a zone, 2 for a station, 3 for a diverter
// and 5 for a building, which has the graphics page as its own.
TEST_F(PropMaskWindow, EachNodeShowsItsOwnPage) {
    shownode(cc);
    EXPECT_EQ(form.PageControl1->currentIndex(), 0);
    EXPECT_EQ(form.ComboBox1->currentText(), u"CC"_s);
    EXPECT_FALSE(form.ComboBox1->isEnabled());
    EXPECT_FALSE(form.pages().ccpage()->isEnabled());
    screenshot(u"propmask_cc.png"_s);

    shownode(zone);
    EXPECT_EQ(form.PageControl1->currentIndex(), 1);
    EXPECT_EQ(field<QLineEdit>(u"lumpdest"_s)->text(), u"1234"_s);
    EXPECT_TRUE(field<QCheckBox>(u"Berror"_s)->isChecked());
    EXPECT_EQ(field<QComboBox>(u"blowerdev"_s)->currentText(), u"A7"_s);
    screenshot(u"propmask_zone.png"_s);

    shownode(station);
    EXPECT_EQ(form.PageControl1->currentIndex(), 2);
    // The text is trimmed because the check is on the name, not on blanks around it.
    EXPECT_EQ(form.Edit3->text().trimmed(), u"Z1 S3"_s);
    EXPECT_EQ(form.pages().stationdistance()->text(), u"12"_s);
    EXPECT_EQ(form.pages().stationbefore()->text().trimmed(), u"Z1 W1"_s);
    EXPECT_EQ(field<QComboBox>(u"sendrfid"_s)->currentText(), u"???"_s);
    EXPECT_EQ(field<QComboBox>(u"umlgrund"_s)->currentIndex(), 1);
    // The station page mostly displays: this field is disabled, while the distance stays open for
    // input.
    EXPECT_FALSE(field<QComboBox>(u"sendrfid"_s)->isEnabled());
    EXPECT_TRUE(form.pages().stationdistance()->isEnabled());
    EXPECT_FALSE(form.pages().stationdistance()->isReadOnly());
    // Filling the page must not count as an edit, so the stored distance is still 120.
    EXPECT_EQ(record(station).dist, 120);
    screenshot(u"propmask_station.png"_s);

    shownode(diverter);
    EXPECT_EQ(form.PageControl1->currentIndex(), 3);
    screenshot(u"propmask_diverter.png"_s);
    shownode(building);
    EXPECT_EQ(form.PageControl1->currentIndex(), 5);
    screenshot(u"propmask_graphics.png"_s);
}

TEST_F(PropMaskWindow, TheGraphicsPageStaysForStationsButNotForACentralControl) {
    shownode(station);
    // Stands for a click on the graphics tab. The choice then holds for the diverter, but a
    // central control falls back to its own page 0.
    form.PageControl1Change(5);
    EXPECT_EQ(form.PageControl1->currentIndex(), 5);
    shownode(diverter);
    EXPECT_EQ(form.PageControl1->currentIndex(), 5);
    shownode(cc);
    EXPECT_EQ(form.PageControl1->currentIndex(), 0);
}

TEST_F(PropMaskWindow, TypedDistanceIsStoredAndShownAgain) {
    shownode(station);
    QLineEdit* dist = form.pages().stationdistance();
    dist->clear();
    // Keys are sent one by one, and the value is stored while typing, without Enter or a change of
    // focus. The final 45 is stored as 450 tenths.
    QTest::keyClicks(dist, u"45"_s);
    EXPECT_EQ(record(station).dist, 450);
    // Showing the node again fills the edit from the tree, so this checks the way back from 450 to
    // 45.
    shownode(station);
    EXPECT_EQ(dist->text(), u"45"_s);
}

TEST_F(PropMaskWindow, TypedPositionIsClampedAndNonNumbersIgnored) {
    shownode(station);
    QLineEdit* x = form.positionEdits[0];
    x->clear();
    // A lone minus stays in the edit but stores nothing, so the position is still 0. The digits
    // typed after it complete -1200, which is cut to -1000 both in the tree and in the edit.
    QTest::keyClicks(x, u"-"_s);
    EXPECT_EQ(tree.getgfx(20, slotnumber(station)).pos3dx, 0);
    QTest::keyClicks(x, u"1200"_s);
    EXPECT_EQ(x->text(), u"-1000"_s);
    EXPECT_EQ(tree.getgfx(20, slotnumber(station)).pos3dx, -1000);
}

// A station refuses the colour, so no push begins. On the zone the colour is accepted, spreads to
// the station, and the push starts to pass the changed nodes on to the view.
TEST_F(PropMaskWindow, ColourOnAZoneRecoloursAndStartsThePush) {
    shownode(station);
    propdialogs.colour = 0x0000FF;
    form.LabeledEdit23Click();
    EXPECT_FALSE(form.link().pushing());
    shownode(zone);
    form.LabeledEdit23Click();
    EXPECT_TRUE(form.link().pushing());
    EXPECT_EQ(form.LabeledEdit23->text(), u"clRed"_s);
    EXPECT_EQ(tree.getgfx(20, slotnumber(station)).gfxfarbe, 0x0000FFu);
}

TEST_F(PropMaskWindow, AFloorPictureIsSavedAndAnnounced) {
    const QString source = zvpath::join(data.localDir(), u"plan.bmp"_s);
    // A tiny bitmap under another name serves as the source, so finding floorpic1.bmp shows that
    // the form wrote it.
    QImage plan(32, 24, QImage::Format_RGB32);
    plan.fill(Qt::blue);
    ASSERT_TRUE(plan.save(source, "BMP"));
    shownode(building);
    propdialogs.picture = source;
    form.Button2Click();
    EXPECT_TRUE(QFile::exists(zvpath::join(data.dataDir(), u"floorpic1.bmp"_s)));
    EXPECT_EQ(propdialogs.notes, QStringList{testLanguage().gettext(357)});
    // Besides the file, the building's own data must record that a picture is in use, and the
    // check box must follow.
    EXPECT_EQ(tree.getgfx(0, slotnumber(building)).useBMP, 1);
    EXPECT_TRUE(form.CheckBox70->isChecked());
}

TEST_F(PropMaskWindow, DraggingAWaypointColumnReordersTheWaypoints) {
    shownode(station);
    for (int n = 0; n < PropertyEdits::waypointCount; ++n) {
        // Column 0 holds the row heads, so waypoint n sits in column n + 1. The click selects the
        // waypoint that the typed X then goes to.
        form.AdvStringGrid1ClickCell(n + 1, 1);
        QLineEdit* x = form.waypointEdits[0];
        x->clear();
        QTest::keyClicks(x, QString::number(10 * n));
    }
    QHeaderView* header = form.AdvStringGrid1->horizontalHeader();
    // The column headed 3 is dragged to the first place.
    header->moveSection(header->visualIndex(4), 1);
    const gfxdata g = tree.getgfx(20, slotnumber(station));
    // Waypoint 3 comes first and waypoints 0 to 2 move up by one place; waypoint 4 is not touched.
    const std::array<int, 5> expected{30, 0, 10, 20, 40};
    for (size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(g.wp[k].x, expected[k]) << k;
        EXPECT_EQ(form.AdvStringGrid1->item(1, static_cast<int>(k) + 1)->text(),
                  QString::number(expected[k]));
        // The header goes back to its natural order after the drag. The data itself has moved, and
        // a header left in the dragged order would show the move twice.
        EXPECT_EQ(header->logicalIndex(static_cast<int>(k) + 1), static_cast<int>(k) + 1);
        // The headings number the places, so they stay 0, 1, 2 and do not travel with the data.
        EXPECT_EQ(form.AdvStringGrid1->model()->headerData(static_cast<int>(k) + 1, Qt::Horizontal),
                  QString::number(k));
    }
    // The row heads stay in front: a drag that moves them changes nothing.
    header->moveSection(0, 3);
    // Column 0 returns to the front, and the waypoint order from the first drag is kept.
    EXPECT_EQ(header->logicalIndex(0), 0);
    EXPECT_EQ(tree.getgfx(20, slotnumber(station)).wp[0].x, 30);
}

TEST_F(PropMaskWindow, WheelStepsTheFocusedEditFromItsStoredValue) {
    shownode(station);
    form.ComboBox73->setEditText(u"5"_s);
    ASSERT_EQ(form.step(), 5);
    struct Case {
        QLineEdit* edit;
        int delta;
        const char* shown;
    };
    // The wheel on waypoint and point edits works on the selected cell: column 3 selects waypoint
    // 2, and the size column selects the groesse fields.
    form.AdvStringGrid1ClickCell(3, 2);
    form.AdvStringGrid2ClickCell(PropertyEdits::sizeColumn, 3);
    // The cases build on one another. With step 5 the position goes 0, 5, 0. Rotation ignores the
    // step and turns by 90: 0 - 90 gives 270, 270 + 90 gives 0, and the last case gives 90.
    const std::array<Case, 8> cases{{
        {form.positionEdits[0], 120, "5"},
        {form.positionEdits[0], -120, "0"},
        {form.rotationEdits[1], -120, "270"},
        {form.rotationEdits[1], 120, "0"},
        {form.waypointEdits[1], 120, "5"},
        {form.pointEdits[2], -120, "-5"},
        {form.pointEdits[2], -120, "-10"},
        {form.rotationEdits[1], 120, "90"},
    }};
    for (const Case& c : cases) {
        c.edit->setFocus();
        EXPECT_TRUE(form.FormMouseWheel(c.delta));
        EXPECT_EQ(c.edit->text(), QString::fromLatin1(c.shown))
            << c.edit->objectName().toStdString();
    }
    const gfxdata g = tree.getgfx(20, slotnumber(station));
    EXPECT_EQ(g.drehungy, 90);
    // Waypoint 2 belongs to the clicked column 3, and the grid cell shows the new value as well.
    EXPECT_EQ(g.wp[2].y, 5);
    EXPECT_EQ(form.AdvStringGrid1->item(2, 3)->text(), u"5"_s);
    EXPECT_EQ(g.groessez, -10);
    // Position and waypoint edits step from the stored value, not from text the edit shows.
    form.waypointEdits[1]->setText(u"500"_s);
    // The stored 5 plus the step gives 10; stepping from the shown text would give 505.
    form.waypointEdits[1]->setFocus();
    form.FormMouseWheel(120);
    EXPECT_EQ(form.waypointEdits[1]->text(), u"10"_s);
    EXPECT_EQ(tree.getgfx(20, slotnumber(station)).wp[2].y, 10);
    form.positionEdits[1]->setText(u"500"_s);
    form.positionEdits[1]->setFocus();
    // The stored Y is still 0, so one notch down gives -5 and not 495.
    form.FormMouseWheel(-120);
    EXPECT_EQ(form.positionEdits[1]->text(), u"-5"_s);

    // A wheel event over the window reaches the focused edit; without one it is not handled.
    form.positionEdits[2]->setFocus();
    // The event goes to the window rather than to the edit. The 120 is the vertical angle of one
    // wheel notch, and the stored Z rises by the step of 5.
    QWheelEvent wheel(QPointF(5, 5), form.mapToGlobal(QPointF(5, 5)), {}, QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&form, &wheel);
    EXPECT_EQ(tree.getgfx(20, slotnumber(station)).pos3dz, 5);
    // This edit takes the focus but is not one the wheel can step, so the wheel is reported as not
    // handled.
    form.LabeledEdit3->setFocus();
    EXPECT_FALSE(form.FormMouseWheel(120));
}

TEST_F(PropMaskWindow, WheelAndButtonsFollowTheStep) {
    shownode(station);
    using C = TPropMask::Coordinates;
    QLineEdit* x = form.positionEdits[0];
    // A button is named by its group and axis, 0 for X up to 2 for Z, and by its direction.
    QToolButton* up = form.updownbutton({C::Position, 0}, true);
    QToolButton* down = form.updownbutton({C::Position, 0}, false);
    ASSERT_TRUE(up && down);
    struct Case {
        const char* step;
        int shownstep;
        QToolButton* button;
        const char* shown;
    };
    // The cases run on from one another: 0 + 1 = 1, then 200 is cut to 100 and gives 101. A step
    // of -5 reverses the buttons, so up gives 96 and down 101 again. A step of 0 changes nothing.
    const std::array<Case, 5> cases{{
        {"1", 1, up, "1"},
        {"200", 100, up, "101"},
        {"-5", -5, up, "96"},
        {"-5", -5, down, "101"},
        {"0", 0, up, "101"},
    }};
    for (const Case& c : cases) {
        form.ComboBox73->setEditText(QString::fromLatin1(c.step));
        EXPECT_EQ(form.step(), c.shownstep);
        c.button->click();
        EXPECT_EQ(x->text(), QString::fromLatin1(c.shown)) << c.step;
    }
    EXPECT_EQ(tree.getgfx(20, slotnumber(station)).pos3dx, 101);
    // The wheel obeys the same step: 0 leaves 101 as it is, and -5 turns a notch up into 96.
    x->setFocus();
    form.FormMouseWheel(120);
    EXPECT_EQ(x->text(), u"101"_s);
    form.ComboBox73->setEditText(u"-5"_s);
    form.FormMouseWheel(120);
    EXPECT_EQ(x->text(), u"96"_s);

    // The coordinate buttons stop at the range's end and the edit's rule clamps.
    x->setText(u"998"_s);
    form.ComboBox73->setEditText(u"5"_s);
    up->click();
    EXPECT_EQ(tree.getgfx(20, slotnumber(station)).pos3dx, 1000);

    // Rotation buttons turn by a quarter, wrapping through the rotation rule.
    QLineEdit* rz = form.rotationEdits[2];
    // The step of 5 plays no part here: 0 - 90 is stored as 270, and 270 + 90 comes round to 0.
    form.updownbutton({C::Rotation, 2}, false)->click();
    EXPECT_EQ(rz->text(), u"270"_s);
    form.updownbutton({C::Rotation, 2}, true)->click();
    EXPECT_EQ(rz->text(), u"0"_s);
    EXPECT_EQ(tree.getgfx(20, slotnumber(station)).drehungz, 0);

    // The point buttons store into the point of the point cursor.
    form.AdvStringGrid2ClickCell(PropertyEdits::tagColumn, 1);
    form.updownbutton({C::Point, 0}, true)->click();
    EXPECT_EQ(tree.getgfx(20, slotnumber(station)).tagposx, 5);
    form.updownbutton({C::Point, 0}, false)->click();
    form.updownbutton({C::Point, 0}, false)->click();
    EXPECT_EQ(tree.getgfx(20, slotnumber(station)).tagposx, -5);
    EXPECT_EQ(form.AdvStringGrid2->item(1, PropertyEdits::tagColumn)->text(), u"-5"_s);
}

TEST_F(PropMaskWindow, FocusFollowsTheMouseOverThe3DPage) {
    shownode(building);
    QWidget* page = form.PageControl1->widget(5);
    // One edit from each of the four groups, with different axes among them.
    for (QLineEdit* edit : {form.positionEdits[1], form.rotationEdits[0], form.waypointEdits[2],
                            form.pointEdits[1]}) {
        // The events are made by hand and sent straight to the widget, so the real mouse position
        // has no influence.
        QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), edit->mapToGlobal(QPointF(3, 3)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(edit, &move);
        EXPECT_EQ(form.focusWidget(), edit) << edit->objectName().toStdString();
        // Entering the page takes the focus away from the edit again, which keeps the wheel from
        // changing a value the mouse has left.
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(page, &enter);
        EXPECT_EQ(form.focusWidget(), page);
    }
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(form.ComboBox73, &enter);
    EXPECT_EQ(form.focusWidget(), form.ComboBox73);
    // Entering a group's empty area counts as entering the page. With the focus there the wheel
    // has no edit to step, so it is not handled.
    QCoreApplication::sendEvent(form.findChild<QWidget*>(u"Rotation"_s), &enter);
    EXPECT_EQ(form.focusWidget(), page);
    EXPECT_FALSE(form.FormMouseWheel(120));
}

TEST_F(PropMaskWindow, ColourFieldTextReadsOnItsSwatch) {
    struct Case {
        uint32_t colour;
        QColor text;
    };
    // The lowest byte is red and the highest is blue: 0x800000 is a dark blue that needs white
    // text, and 0x00FFFF is yellow and needs black.
    const std::array<Case, 4> cases{{
        {0x000000, Qt::white},
        {0x800000, Qt::white},
        {0xFFFFFF, Qt::black},
        {0x00FFFF, Qt::black},
    }};
    // The zone is shown because it is the node that accepts a new colour.
    shownode(zone);
    for (const Case& c : cases) {
        propdialogs.colour = c.colour;
        form.LabeledEdit23Click();
        EXPECT_EQ(form.LabeledEdit23->palette().color(QPalette::Text), c.text) << c.colour;
    }
    // A node shown with its stored colour gets the same choice: the station took the zone's
    // last colour, yellow.
    shownode(station);
    EXPECT_EQ(form.LabeledEdit23->palette().color(QPalette::Text), QColor(Qt::black));
    // The building is outside the zone and still has colour 0, black, so its text is white.
    shownode(building);
    EXPECT_EQ(form.LabeledEdit23->palette().color(QPalette::Text), QColor(Qt::white));
}

TEST_F(PropMaskWindow, TheWaypointGridShowsItsRowsWithoutAVerticalScrollBar) {
    // The building opens on the graphics page, so the grids are visible and have their real sizes.
    shownode(building);
    for (QTableWidget* grid : {form.AdvStringGrid1, form.AdvStringGrid2}) {
        EXPECT_FALSE(grid->verticalScrollBar()->isVisible()) << grid->objectName().toStdString();
        // The lower edge of the last axis row must lie within the viewport, and the first axis row
        // must not be scrolled out at the top.
        EXPECT_LE(grid->rowViewportPosition(3) + grid->rowHeight(3), grid->viewport()->height())
            << grid->objectName().toStdString();
        EXPECT_GE(grid->rowViewportPosition(1), 0);
        EXPECT_TRUE(grid->horizontalHeader()->isVisible());
    }
    screenshot(u"propmask_graphics_grids.png"_s);
}

// Records which of the watched widgets took the focus, in order.
class FocusTrail : public QObject {
  public:
    QStringList names;
    void watch(QWidget* widget) { widget->installEventFilter(this); }
    // Returns false so that the event still reaches the widget; the trail watches without changing
    // the focus.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn)
            names.append(watched->objectName());
        return false;
    }
};

// The point is relative to the grid's viewport, so mouse events that use it must be sent there and
// not to the grid. The parameters are column first, while item takes the row first.
QPoint cellcentre(QTableWidget* grid, int column, int row) {
    return grid->visualItemRect(grid->item(row, column)).center();
}

TEST_F(PropMaskWindow, AClickOnAGridCellFillsTheEditsAndHandsTheFocusOnToTheCell) {
    // The values are stored before the node is shown, and they all differ, so a mix-up of axes or
    // points would be seen.
    gfxdata g = tree.getgfx(20, slotnumber(station));
    g.wp[4] = {41, 42, 43};
    g.tagposx = 7;
    g.tagposy = 8;
    g.tagposz = 9;
    tree.storegfx(20, slotnumber(station), g);
    shownode(station);
    form.PageControl1Change(5);
    // Focus events need an active window, so the test waits for it before it clicks.
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    struct Case {
        QTableWidget* grid;
        int column;
        int row;
        std::array<QLineEdit*, 3> edits;
        std::array<const char*, 3> shown;
    };
    // Column 5 is waypoint 4. The row picks the axis whose edit takes the focus: row 2 is Y and
    // row 3 is Z.
    const std::array<Case, 2> cases{{
        {form.AdvStringGrid1, 5, 2, form.waypointEdits, {"41", "42", "43"}},
        {form.AdvStringGrid2, PropertyEdits::tagColumn, 3, form.pointEdits, {"7", "8", "9"}},
    }};
    for (const Case& c : cases) {
        // A new trail for each case keeps the names apart; Qt drops the event filter when the
        // trail is destroyed.
        FocusTrail trail;
        trail.watch(c.edits[static_cast<size_t>(c.row - 1)]);
        trail.watch(c.grid);
        QTest::mouseClick(c.grid->viewport(), Qt::LeftButton, {},
                          cellcentre(c.grid, c.column, c.row));
        const QString grid = c.grid->objectName();
        for (size_t axis = 0; axis < 3; ++axis)
            EXPECT_EQ(c.edits[axis]->text(), QString::fromLatin1(c.shown[axis])) << axis;
        // The press itself focuses the grid; then the edit of the row takes the focus and
        // hands it back to the cell.
        EXPECT_EQ(trail.names.sliced(std::max<qsizetype>(trail.names.size() - 2, 0)),
                  QStringList({c.edits[static_cast<size_t>(c.row - 1)]->objectName(), grid}));
        EXPECT_EQ(form.focusWidget(), c.grid) << grid.toStdString();
        EXPECT_EQ(c.grid->currentRow(), c.row);
        EXPECT_EQ(c.grid->currentColumn(), c.column);
    }
    // The click on the second grid leaves the selected waypoint alone.
    EXPECT_EQ(form.edits().selectedwaypoint(), 4);
    screenshot(u"propmask_graphics_clicked.png"_s);
}

TEST_F(PropMaskWindow, TheMouseOverAGridRepeatsItsLastClick) {
    gfxdata g = tree.getgfx(20, slotnumber(station));
    g.wp[2] = {21, 22, 23};
    g.groessex = 4;
    g.groessey = 5;
    g.groessez = 6;
    tree.storegfx(20, slotnumber(station), g);
    shownode(station);
    form.PageControl1Change(5);
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    struct Case {
        QTableWidget* grid;
        int column;
        int row;
        int elsewhere; // the column the mouse moves over afterwards
        std::array<QLineEdit*, 3> edits;
        std::array<const char*, 3> shown;
    };
    // Column 3 is waypoint 2. The mouse later moves over row 3 of another column, so repeating the
    // click gives other results than a click at the new place.
    const std::array<Case, 2> cases{{
        {form.AdvStringGrid1, 3, 1, 7, form.waypointEdits, {"21", "22", "23"}},
        {form.AdvStringGrid2, PropertyEdits::sizeColumn, 2, 2, form.pointEdits, {"4", "5", "6"}},
    }};
    for (const Case& c : cases) {
        QTest::mouseClick(c.grid->viewport(), Qt::LeftButton, {},
                          cellcentre(c.grid, c.column, c.row));
        // Focus and texts are spoilt on purpose: the expected values and the focus can come back
        // only if the mouse move repeats the click.
        form.LabeledEdit3->setFocus();
        for (QLineEdit* edit : c.edits)
            edit->setText(u"999"_s);
        // Over another cell the grid still repeats the remembered click, not one on that cell.
        QTest::mouseMove(c.grid->viewport(), cellcentre(c.grid, c.elsewhere, 3));
        QCoreApplication::processEvents();
        const QString grid = c.grid->objectName();
        for (size_t axis = 0; axis < 3; ++axis)
            EXPECT_EQ(c.edits[axis]->text(), QString::fromLatin1(c.shown[axis]))
                << grid.toStdString() << axis;
        EXPECT_EQ(form.focusWidget(), c.grid) << grid.toStdString();
        EXPECT_EQ(c.grid->currentRow(), c.row);
        EXPECT_EQ(c.grid->currentColumn(), c.column);
    }
    // Passing over column 7 has not selected waypoint 6.
    EXPECT_EQ(form.edits().selectedwaypoint(), 2);
    // Nothing was typed: the node keeps its 3D data.
    const gfxdata after = tree.getgfx(20, slotnumber(station));
    // The 999 set in the edits was display text and did not reach the tree.
    EXPECT_EQ(after.wp[2].x, 21);
    EXPECT_EQ(after.groessez, 6);
}

TEST_F(PropMaskWindow, TheGridRowsCarryTheirAxisColours) {
    shownode(building);
    // Rows 1 to 3 are X, Y and Z in red, green and a light blue. The row head, the first and the
    // last column are sampled in both grids.
    const std::array<QColor, 3> colours{QColor(255, 0, 0), QColor(0, 255, 0),
                                        QColor(0x50, 0x50, 0xFF)};
    for (QTableWidget* grid : {form.AdvStringGrid1, form.AdvStringGrid2})
        for (int row = 1; row <= 3; ++row)
            for (int column : {0, 1, grid->columnCount() - 1})
                EXPECT_EQ(grid->item(row, column)->background().color(),
                          colours[static_cast<size_t>(row - 1)])
                    << grid->objectName().toStdString() << " " << row << " " << column;
}

TEST_F(PropMaskWindow, TheSecondBlowerShowsItsOwnFields) {
    // The two blowers get different values in the fields that are compared, so a field wired to
    // the wrong blower would show the wrong text.
    zvZone z = tree.getzone(1);
    z.blowertyp = 1;
    z.blowertyp1 = 2;
    z.blowerdev1 = 0;
    z.blowerGU = 0;
    z.blowerGU1 = 3;
    z.blowerMZ1 = 4;
    z.blowermotnr1 = 1;
    z.blowerauszeit1 = 7;
    z.blowernachlzeit1 = 5;
    z.speed1 = 25;
    z.frequenz1 = 50;
    z.phasenwd1 = 9;
    z.blowercap = 0x01;
    z.blowercap1 = 0x12;
    tree.storezone(z);
    shownode(zone);
    const TLanguage& t = testLanguage();
    struct Case {
        const char* field;
        QString shown;
    };
    // Most values are stored in coded form: device 0 reads CC, GU 3 is the letter D, a run-on time
    // of 5 shows 50, speed 25 shows 2.5, and phase value 9 has no reading and shows dashes.
    const std::array<Case, 13> cases{{
        {"blowertyp", t.gettext(666)},
        {"blowertyp1", t.gettext(667)},
        {"blowerdev", u"A7"_s},
        {"blowerdev1", u"CC"_s},
        {"blowerGU", u"A"_s},
        {"blowerGU1", u"D"_s},
        {"blowerMZ1", u"4"_s},
        {"blowermotnr1", t.gettext(676)},
        {"blowerauszeit1", u"7"_s},
        {"blowernachlzeit1", u"50"_s},
        {"speed1", u"2.5"_s},
        {"frequenz1", u"50"_s},
        {"phasenwd1", u"---"_s},
    }};
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.field);
        QWidget* widget = form.pages().panel().get<QWidget>(name);
        ASSERT_NE(widget, nullptr) << c.field;
        // A field is either a combo box or a line edit; a name listed here for another kind of
        // widget would leave nothing to read the text from.
        const QString shown = qobject_cast<QComboBox*>(widget)
                                  ? qobject_cast<QComboBox*>(widget)->currentText()
                                  : qobject_cast<QLineEdit*>(widget)->text();
        EXPECT_EQ(shown, c.shown) << c.field;
    }
    // 0x12 is 16 + 2, so bits 1 and 4 are set for the second blower. The first has 0x01, bit 0
    // alone.
    const std::array<bool, 5> caps{false, true, false, false, true};
    for (int bit = 0; bit < 5; ++bit) {
        // The bit number follows the field name: blowercap14 is bit 4 of the second blower, and
        // blowercap4 is bit 4 of the first.
        EXPECT_EQ(field<QCheckBox>(u"blowercap1"_s + QString::number(bit))->isChecked(),
                  caps[static_cast<size_t>(bit)])
            << bit;
        EXPECT_EQ(field<QCheckBox>(u"blowercap"_s + QString::number(bit))->isChecked(), bit == 0);
    }
    auto* blowers = form.findChild<QTabWidget*>(u"blowerpages"_s);
    ASSERT_NE(blowers, nullptr);
    EXPECT_EQ(blowers->tabText(1), t.gettext(395) + u" 2"_s);
    // The page only shows the zone, but its blower tabs still switch.
    QTest::mouseClick(blowers->tabBar(), Qt::LeftButton, {},
                      blowers->tabBar()->tabRect(1).center());
    EXPECT_EQ(blowers->currentIndex(), 1);
    screenshot(u"propmask_zone_blower2.png"_s);
    blowers->setCurrentIndex(0);
    // Fields on both blower tabs and on the zone page itself are closed to input, although the
    // tabs react to the mouse.
    EXPECT_FALSE(field<QLineEdit>(u"speed1"_s)->isEnabled());
    EXPECT_FALSE(field<QLineEdit>(u"speed"_s)->isEnabled());
    EXPECT_FALSE(field<QLineEdit>(u"lumpdest"_s)->isEnabled());
}

TEST_F(PropMaskWindow, ThePriorityTimeTakesNoInput) {
    shownode(station);
    auto* priority = form.findChild<QWidget*>(u"prioritytime"_s);
    ASSERT_NE(priority, nullptr);
    const QList<QTimeEdit*> pickers = priority->findChildren<QTimeEdit*>();
    // The count is checked first, because with no picker found the loop below would pass without
    // testing anything.
    ASSERT_EQ(pickers.size(), 2);
    for (QTimeEdit* picker : pickers)
        EXPECT_FALSE(picker->isEnabled());
}

} // namespace
