/*
 * Shows one device of the tree in a dialog of tabbed pages and passes the user's changes on to
 * m_edits. A node comes in through ShowNodeProperties, which loads its record into m_edits and
 * fills the header, the page of its type and the graphics page from there. Input goes the other
 * way, from a widget signal or the event filter to a method of m_edits, and the fields are then
 * set to what was stored. m_filling marks the time in which the code itself fills the fields, and
 * a timer drives m_link while the dialog is showing.
 */
#include "apps/setuped/ui/propmask.h"

#include "apps/setuped/nodepage.h"
#include "apps/setuped/propertyrules.h"
#include "apps/setuped/recorddisplay.h"
#include "shared/link/devicetypes.h"
#include "shared/link/floorpicture.h"
#include "shared/model/deviceid.h"
#include "shared/services/language.h"
#include "shared/services/textids.h"
#include "shared/services/ui/colorconvert.h"
#include "shared/services/ui/placementkeeper.h"
#include "shared/services/zv20fkts.h"
#include "shared/ui/columnfit.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>

using namespace Qt::StringLiterals;
namespace dt = devicetypes;
namespace rules = propertyrules;
using Axis = PropertyEdits::Axis;

namespace {

constexpr QSize clientSize{508, 602};
// In milliseconds, the unit of QTimer::setInterval.
constexpr int driverInterval = 20;
// One background per axis row in the order X, Y, Z. The bytes stand as 0x00BBGGRR, so 0x0000FF is
// red and 0xFF5050 a light blue.
constexpr std::array<uint32_t, 3> rowColours{0x0000FF, 0x00FF00, 0xFF5050};

// Answers the form's questions with Qt's standard dialogs, placed over the owner. The last colour
// chosen is kept, so the next colour dialog opens on it; a cancelled dialog leaves it alone.
class QtPropDialogs : public PropDialogs {
  public:
    explicit QtPropDialogs(QWidget* owner) : m_owner(owner) {}
    std::optional<uint32_t> askcolour() override {
        const QColor colour = QColorDialog::getColor(m_last, m_owner);
        // QColorDialog returns an invalid colour when it is cancelled.
        if (!colour.isValid())
            return std::nullopt;
        m_last = colour;
        // Red goes to the low byte: red 255, green 128 and blue 0 give 0x000080FF.
        return static_cast<uint32_t>(colour.red() | colour.green() << 8 | colour.blue() << 16);
    }
    QString askpicture() override {
        return QFileDialog::getOpenFileName(m_owner, {}, {}, u"*.bmp"_s);
    }
    void notify(const QString& text) override { QMessageBox::information(m_owner, {}, text); }

  private:
    QWidget* m_owner;
    QColor m_last = Qt::white;
};

// Row 0 holds the column heads; the header above the grid shows them, so that the columns can be
// dragged by their heads, and row 0 itself stays hidden.
void showheads(QTableWidget* table) {
    // Reads the text of an item in row 0 of each column, so those items must exist, as grid()
    // makes sure. It copies the words once; after a change in row 0 it has to be called again.
    QStringList heads;
    for (int column = 0; column < table->columnCount(); ++column)
        heads.append(table->item(0, column)->text());
    table->setHorizontalHeaderLabels(heads);
}

// Tall enough for the head and the three rows with the scroll bar beneath, so no vertical scroll
// bar is needed.
void fitheight(QTableWidget* table) {
    int height = 2 * table->frameWidth() + table->horizontalHeader()->sizeHint().height() +
                 table->horizontalScrollBar()->sizeHint().height();
    // Row 0 is hidden and takes no room, so the sum starts at row 1.
    for (int row = 1; row <= 3; ++row)
        height += table->rowHeight(row);
    table->setFixedHeight(height);
}

// Black or white, whichever reads better on the colour.
QColor textcolour(const QColor& background) {
    constexpr int midGrey = 128;
    return qGray(background.rgb()) < midGrey ? QColor(Qt::white) : QColor(Qt::black);
}

// Makes a table of four rows: the hidden head row 0 and the rows 1 to 3 for X, Y and Z, with the
// axis letters in column 0. Each cell gets an item here, so the code that fills the grid can use
// item(row, column) without testing for null.
QTableWidget* grid(int columns) {
    auto* table = new QTableWidget(4, columns);
    table->verticalHeader()->hide();
    table->setRowHidden(0, true);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setDefaultSectionSize(40);
    const std::array<const char*, 3> heads{"X", "Y", "Z"};
    for (int row = 1; row <= 3; ++row) {
        table->setItem(row, 0, new QTableWidgetItem(QString::fromLatin1(heads[row - 1])));
        const uint32_t c = rowColours[static_cast<size_t>(row - 1)];
        for (int column = 0; column < columns; ++column) {
            // Column 0 already holds its axis letter and must not get an empty item in its place.
            if (!table->item(row, column))
                table->setItem(row, column, new QTableWidgetItem);
            table->item(row, column)->setBackground(toQColor(static_cast<TColor>(c)));
        }
    }
    for (int column = 0; column < columns; ++column)
        if (!table->item(0, column))
            table->setItem(0, column, new QTableWidgetItem);
    fitheight(table);
    return table;
}

// The grid's cells report every mouse move, not only those with a button held.
void watchmouse(QTableWidget* table, QObject* filter) {
    // A table's mouse events arrive at its viewport, so the tracking and the filter go there;
    // eventFilter compares with viewport() for the same reason.
    table->viewport()->setMouseTracking(true);
    table->viewport()->installEventFilter(filter);
}

QString name(const gfxdata& g) {
    // Copied out first: the packed record may hold its text at an odd address.
    std::array<char16_t, sizeof g.gfxname / sizeof(char16_t)> text{};
    std::memcpy(text.data(), g.gfxname, sizeof g.gfxname);
    size_t length = 0;
    // The array's size bounds the search, so a name that fills the field without a closing zero is
    // taken whole.
    while (length < text.size() && text[length] != 0)
        ++length;
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(length));
}

} // namespace

// Builds all pages and connects them, with no node loaded yet. Without propdialogs from the caller
// the mask uses its own, so m_owndialogs has to be constructed before m_propdialogs. The lambda
// given to m_link looks at selectdevice when it is called, so that callback can be set after
// construction.
TPropMask::TPropMask(DeviceTree& tree, TreeDialogs& dialogs, const TLanguage& language,
                     PropDialogs* propdialogs, Clock clock, QWidget* parent)
    : QDialog(parent), Edit1(new QLineEdit), Edit2(new QLineEdit), Edit3(new QLineEdit),
      ComboBox1(new QComboBox), PageControl1(new QTabWidget), m_language(language),
      m_dialogs(dialogs), m_owndialogs(std::make_unique<QtPropDialogs>(this)),
      m_propdialogs(propdialogs ? propdialogs : m_owndialogs.get()), m_tree(tree),
      m_edits(tree, dialogs), m_pages(language, tree), m_link(tree, m_edits, nullptr,
                                                              [this](uint16_t id) {
                                                                  if (selectdevice)
                                                                      selectdevice(id);
                                                              }),
      m_clock(std::move(clock)), m_linktimer(new QTimer(this)) {
    setObjectName(u"PropMask"_s);
    new PlacementKeeper(*this, PlacementKeeper::SaveOn::Hide);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    for (QLineEdit* field : {Edit1, Edit2, Edit3})
        field->setReadOnly(true);
    Edit1->setObjectName(u"Edit1"_s);
    Edit2->setObjectName(u"Edit2"_s);
    Edit3->setObjectName(u"Edit3"_s);
    ComboBox1->setObjectName(u"ComboBox1"_s);
    ComboBox1->setMaxVisibleItems(35);
    // Both fields are read-only and serve as buttons: eventFilter takes a mouse release on them as
    // the wish to change the number.
    Edit2->installEventFilter(this);
    Edit3->installEventFilter(this);

    auto* header = new QGridLayout;
    const std::array<QWidget*, 4> fields{Edit1, Edit2, Edit3, ComboBox1};
    for (int n = 0; n < 4; ++n) {
        auto* label = new QLabel(m_language.gettext(txt::centralControlNr + n));
        // settexts finds the labels again by these names, HeaderLabel0 to HeaderLabel3, and counts
        // the text numbers up from centralControlNr in the same way.
        label->setObjectName(u"HeaderLabel"_s + QString::number(n));
        header->addWidget(label, 0, n);
        header->addWidget(fields[static_cast<size_t>(n)], 1, n);
    }
    // The order of the tabs is a contract: settexts names them by position, and the page numbers
    // from nodepage are used as tab indexes. The graphics page comes last, at index 5.
    PageControl1->setObjectName(u"PageControl1"_s);
    PageControl1->addTab(m_pages.ccpage(), {});
    PageControl1->addTab(m_pages.zonepage(), {});
    PageControl1->addTab(m_pages.stationpage(), {});
    PageControl1->addTab(m_pages.diverterpage(), {});
    PageControl1->addTab(new QWidget, {});
    PageControl1->addTab(buildgfxpage(), {});
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(PageControl1, 1);
    resize(clientSize);

    // What stores nothing on the device pages takes no input; the output lists and the
    // distance fields do store, and the sub-pages and motor list stay for viewing.
    const QList<QWidget*> keep{m_pages.stationoutput(), m_pages.diverteroutput(),
                               m_pages.stationdistance(), m_pages.diverterdistance(),
                               m_pages.panel().get<QWidget>(u"motor"_s)};
    for (QWidget* field : m_pages.panel().fields()) {
        if (keep.contains(field))
            continue;
        // A read-only line edit still lets its text be selected and copied; the other kinds of
        // field have no common read-only state and are disabled.
        if (auto* line = qobject_cast<QLineEdit*>(field))
            line->setReadOnly(true);
        else
            field->setEnabled(false);
    }
    m_pages.stationbefore()->setReadOnly(true);
    m_pages.diverterbefore()->setReadOnly(true);

    // activated reports the user's picks and not setCurrentIndex, so filling the form does not run
    // the handler.
    connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
    connect(PageControl1, &QTabWidget::tabBarClicked, this, [this](int page) {
        // The user's pick is judged after the tab bar switched.
        QTimer::singleShot(0, this, [this, page] { PageControl1Change(page); });
    });
    connect(m_pages.stationoutput(), &QComboBox::activated, this, [this] { outputchanged(false); });
    // The station's output list also takes typed text, so its line edit is connected besides the
    // picks.
    connect(m_pages.stationoutput()->lineEdit(), &QLineEdit::textEdited, this,
            [this] { outputchanged(false); });
    connect(m_pages.diverteroutput(), &QComboBox::activated, this, [this] { outputchanged(true); });
    connect(m_pages.stationdistance(), &QLineEdit::textEdited, this,
            [this] { distancechanged(false); });
    connect(m_pages.diverterdistance(), &QLineEdit::textEdited, this,
            [this] { distancechanged(true); });
    m_linktimer->setInterval(driverInterval);
    // showEvent starts the timer and hideEvent stops it, so the link runs only while the dialog is
    // showing.
    connect(m_linktimer, &QTimer::timeout, this, [this] { m_link.run(now()); });
}

TPropMask::~TPropMask() = default;

LiveEditLink::Milliseconds TPropMask::now() const {
    // A clock passed to the constructor takes precedence, which lets a caller control the link's
    // time. The steady clock is the default because it does not jump when the system time is set;
    // its starting point has no meaning, so only differences between two readings count.
    if (m_clock)
        return m_clock();
    return std::chrono::duration_cast<LiveEditLink::Milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

void TPropMask::setfolders(const QString& localdir, const QString& dbdir) {
    // The mask owns the files object and gives the link a plain pointer, so setfiles has to follow
    // whenever the object is replaced.
    m_files = std::make_unique<GfxEditFiles>(localdir);
    m_link.setfiles(m_files.get());
    // An empty folder means no floor pictures: showfloorpicture and Button2Click both stop early
    // then.
    m_dbdir = dbdir;
}

// Builds the graphics page and stores its widgets in the members that showgfx and the handlers
// use. Captions stay empty until settexts, which finds the groups and labels by the object names
// given here, so a name changed here must be changed there too. The signals clicked and textEdited
// come from the user alone, so showgfx can fill these widgets without writing anything back to
// m_edits.
QWidget* TPropMask::buildgfxpage() {
    auto* page = new QWidget;
    m_gfxpage = page;
    page->installEventFilter(this);
    auto* layout = new QVBoxLayout(page);
    CheckBox64 = new QCheckBox;
    layout->addWidget(CheckBox64);
    connect(CheckBox64, &QCheckBox::clicked, this, [this](bool on) { m_edits.setexist3d(on); });

    auto* triples = new QHBoxLayout;
    layout->addLayout(triples);
    triples->addWidget(coordinategroup(u"Position"_s, Coordinates::Position, positionEdits));
    triples->addWidget(coordinategroup(u"Rotation"_s, Coordinates::Rotation, rotationEdits));

    auto* waypoints = new QGroupBox;
    waypoints->setObjectName(u"WayPoints"_s);
    auto* wplayout = new QHBoxLayout(waypoints);
    // Column 0 holds the axis letters, so waypoint n stands in column n + 1. The grid needs at
    // least one column more than waypointCount.
    AdvStringGrid1 = grid(17);
    AdvStringGrid1->setObjectName(u"AdvStringGrid1"_s);
    for (int n = 0; n < PropertyEdits::waypointCount; ++n)
        AdvStringGrid1->item(0, n + 1)->setText(QString::number(n));
    // Must follow the loop, as it copies the numbers from the hidden row 0 to the visible header.
    showheads(AdvStringGrid1);
    AdvStringGrid1->horizontalHeader()->setSectionsMovable(true);
    wplayout->addWidget(AdvStringGrid1, 1);
    wplayout->addWidget(coordinategroup(u"WayPointEdit"_s, Coordinates::Waypoint, waypointEdits));
    layout->addWidget(waypoints);
    // The signal gives row before column, while the handlers take column before row; the lambda
    // swaps them.
    connect(AdvStringGrid1, &QTableWidget::cellClicked, this,
            [this](int row, int column) { AdvStringGrid1ClickCell(column, row); });
    watchmouse(AdvStringGrid1, this);
    connect(AdvStringGrid1->horizontalHeader(), &QHeaderView::sectionMoved, this,
            [this] { AdvStringGrid1ColumnMoved(); });

    auto* others = new QGroupBox;
    others->setObjectName(u"Others"_s);
    auto* otherlayout = new QHBoxLayout(others);
    AdvStringGrid2 = grid(PropertyEdits::pointColumns + 1);
    AdvStringGrid2->setObjectName(u"AdvStringGrid2"_s);
    otherlayout->addWidget(AdvStringGrid2, 1);
    otherlayout->addWidget(coordinategroup(u"PointEdit"_s, Coordinates::Point, pointEdits));
    layout->addWidget(others);
    connect(AdvStringGrid2, &QTableWidget::cellClicked, this,
            [this](int row, int column) { AdvStringGrid2ClickCell(column, row); });
    watchmouse(AdvStringGrid2, this);
    // The search also reaches nested groups. It has to wait until the last group has been added to
    // the page, or that group would get no filter.
    for (QGroupBox* box : page->findChildren<QGroupBox*>())
        box->installEventFilter(this);

    auto* bottom = new QFormLayout;
    layout->addLayout(bottom);
    auto* tsrow = new QHBoxLayout;
    // The box for bit n carries the letter n places after A, so bit 2 is C. The same bit index is
    // used to store a click and, in showgfx, to set the check.
    for (size_t bit = 0; bit < tsBoxes.size(); ++bit) {
        tsBoxes[bit] = new QCheckBox(QString(QChar(u'A' + static_cast<int>(bit))));
        tsrow->addWidget(tsBoxes[bit]);
        connect(tsBoxes[bit], &QCheckBox::clicked, this,
                [this, bit](bool on) { m_edits.setgfxrs(static_cast<int>(bit), on); });
    }
    auto* tslabel = new QLabel;
    tslabel->setObjectName(u"TsLabel"_s);
    bottom->addRow(tslabel, tsrow);
    LabeledEdit23 = new QLineEdit;
    LabeledEdit23->setObjectName(u"LabeledEdit23"_s);
    LabeledEdit23->setReadOnly(true);
    LabeledEdit23->installEventFilter(this);
    auto* colourlabel = new QLabel;
    colourlabel->setObjectName(u"ColourLabel"_s);
    bottom->addRow(colourlabel, LabeledEdit23);
    auto* namerow = new QHBoxLayout;
    LabeledEdit3 = new QLineEdit;
    LabeledEdit3->setObjectName(u"LabeledEdit3"_s);
    // Limits typing to the length that PropertyEdits allows for a name.
    LabeledEdit3->setMaxLength(PropertyEdits::nameLength);
    CheckBox45 = new QCheckBox;
    namerow->addWidget(LabeledEdit3);
    namerow->addWidget(CheckBox45);
    auto* namelabel = new QLabel;
    namelabel->setObjectName(u"NameLabel"_s);
    bottom->addRow(namelabel, namerow);
    connect(LabeledEdit3, &QLineEdit::textEdited, this,
            [this](const QString& t) { m_edits.setname(t); });
    connect(CheckBox45, &QCheckBox::clicked, this, [this](bool on) { m_edits.setusename(on); });

    auto* floorrow = new QHBoxLayout;
    Button2 = new QPushButton;
    Button2->setAutoDefault(false);
    CheckBox70 = new QCheckBox;
    Image1 = new QLabel;
    Image1->setFixedSize(64, 48);
    Image1->setScaledContents(true);
    ComboBox73 = new QComboBox;
    // Editable, so that a step outside the list of 1 to 10 can be typed.
    ComboBox73->setEditable(true);
    for (int n = 1; n <= 10; ++n)
        ComboBox73->addItem(QString::number(n));
    auto* steplabel = new QLabel;
    steplabel->setObjectName(u"StepLabel"_s);
    floorrow->addWidget(Button2);
    floorrow->addWidget(Image1);
    floorrow->addWidget(CheckBox70);
    floorrow->addStretch();
    floorrow->addWidget(steplabel);
    floorrow->addWidget(ComboBox73);
    layout->addLayout(floorrow);
    connect(CheckBox70, &QCheckBox::clicked, this, [this](bool on) { m_edits.setusebmp(on); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    // Connected after the ten entries were added, so that filling the list does not count as a
    // change. Unlike the signals above, currentTextChanged also reports changes made by code,
    // which ComboBox73Change has to allow for.
    connect(ComboBox73, &QComboBox::currentTextChanged, this, [this] { ComboBox73Change(); });
    ComboBox73->installEventFilter(this);
    return page;
}

// Builds a group of three rows, one for each axis, with an edit and its up and down buttons. The
// edits go into the caller's array, through which coordinatefield finds them later. Each
// connection carries its own copy of group and axis, so typing and button clicks in all groups end
// in the same two handlers.
QWidget* TPropMask::coordinategroup(const QString& object, Coordinates group,
                                    std::array<QLineEdit*, 3>& edits) {
    auto* box = new QGroupBox;
    box->setObjectName(object);
    auto* form = new QFormLayout(box);
    for (size_t n = 0; n < 3; ++n) {
        const CoordinateEdit which{group, n};
        edits[n] = new QLineEdit;
        edits[n]->setObjectName(object + QString::number(n));
        // Focus follows the mouse over the edit, so the wheel acts on the edit under it.
        edits[n]->setMouseTracking(true);
        edits[n]->installEventFilter(this);
        connect(edits[n], &QLineEdit::textEdited, this,
                [this, which](const QString& text) { coordinatechanged(which, text); });
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        row->addWidget(edits[n]);
        // Three places are kept per group: group value 1 and axis 2 give 1 * 3 + 2 = 5.
        // updownbutton uses the same sum, so the two must change together.
        auto& buttons = m_updown[static_cast<size_t>(group) * 3 + n];
        for (const bool up : {true, false}) {
            auto* button = new QToolButton;
            button->setObjectName(edits[n]->objectName() + (up ? u"Up"_s : u"Down"_s));
            button->setArrowType(up ? Qt::UpArrow : Qt::DownArrow);
            button->setAutoRepeat(true);
            // A click must leave the focus where it is, because the wheel acts on the focused
            // edit.
            button->setFocusPolicy(Qt::NoFocus);
            connect(button, &QToolButton::clicked, this,
                    [this, which, up] { updownclick(which, up); });
            buttons[up ? 0 : 1] = button;
            row->addWidget(button);
        }
        // The empty label is the one that settexts fills with the axis name; it takes the labels
        // of a group in the order X, Y, Z.
        form->addRow(new QLabel, row);
    }
    return box;
}

QLineEdit* TPropMask::coordinatefield(CoordinateEdit edit) const {
    // The groups' arrays are filled in buildgfxpage. at() throws for an axis above 2 instead of
    // reading past the array.
    switch (edit.group) {
    case Coordinates::Position:
        return positionEdits.at(edit.axis);
    case Coordinates::Rotation:
        return rotationEdits.at(edit.axis);
    case Coordinates::Waypoint:
        return waypointEdits.at(edit.axis);
    case Coordinates::Point:
        return pointEdits.at(edit.axis);
    }
    return nullptr;
}

QToolButton* TPropMask::updownbutton(CoordinateEdit edit, bool up) const {
    // Index 0 is the up button and index 1 the down button, as coordinategroup stored them.
    return m_updown.at(static_cast<size_t>(edit.group) * 3 + edit.axis)[up ? 0 : 1];
}

std::optional<TPropMask::CoordinateEdit> TPropMask::coordinateedit(const QObject* widget) const {
    // focusWidget() gives null when nothing in the dialog has the focus, and null belongs to no
    // edit.
    if (!widget)
        return std::nullopt;
    for (const Coordinates group :
         {Coordinates::Position, Coordinates::Rotation, Coordinates::Waypoint, Coordinates::Point})
        for (size_t axis = 0; axis < 3; ++axis)
            if (coordinatefield({group, axis}) == widget)
                return CoordinateEdit{group, axis};
    return std::nullopt;
}

// The common end of typing, buttons and wheel. The text goes to the setter of its group, which
// returns the value to show or nothing. With a value, the grid cell of a waypoint or point
// follows, and the edit is corrected where its text differs; without one, both keep what they
// show.
void TPropMask::coordinatechanged(CoordinateEdit edit, const QString& text) {
    const auto axis = static_cast<Axis>(edit.axis);
    // Row 0 of the grids is the head, so axis 0 is row 1.
    const int row = static_cast<int>(edit.axis) + 1;
    std::optional<int> value;
    switch (edit.group) {
    case Coordinates::Position:
        value = m_edits.setposition(axis, text);
        break;
    case Coordinates::Rotation:
        value = m_edits.setrotation(axis, text);
        break;
    case Coordinates::Waypoint:
        value = m_edits.setwaypoint(axis, text);
        if (value) {
            // The edits belong to the selected waypoint, so its column is the one to update,
            // shifted by one for the axis letters.
            AdvStringGrid1->item(row, m_edits.selectedwaypoint() + 1)
                ->setText(QString::number(*value));
            widencolumns(*AdvStringGrid1);
        }
        break;
    case Coordinates::Point:
        value = m_edits.setpoint(m_pointcolumn, axis, text);
        if (value) {
            AdvStringGrid2->item(row, m_pointcolumn)->setText(QString::number(*value));
            widencolumns(*AdvStringGrid2);
        }
        break;
    }
    // If the setter returns 7 for a typed "007", the edit is rewritten as 7. Equal text is left
    // alone, which keeps the cursor in place while typing. setText does not emit textEdited, so
    // this does not call the method again.
    if (value && QString::number(*value) != text)
        coordinatefield(edit)->setText(QString::number(*value));
}

// Gives the value from which a turn of the wheel starts. For positions, rotations and waypoints
// this is the number in the record, even if the edit shows text that was not accepted.
int TPropMask::storedcoordinate(CoordinateEdit edit) const {
    const gfxdata& g = m_edits.gfx();
    const auto pick = [&edit](int32_t x, int32_t y, int32_t z) {
        return std::array<int32_t, 3>{x, y, z}.at(edit.axis);
    };
    switch (edit.group) {
    case Coordinates::Position:
        return pick(g.pos3dx, g.pos3dy, g.pos3dz);
    case Coordinates::Rotation:
        return pick(g.drehungx, g.drehungy, g.drehungz);
    case Coordinates::Waypoint: {
        const gfxpoint& w = g.wp[m_edits.selectedwaypoint()];
        return pick(w.x, w.y, w.z);
    }
    case Coordinates::Point:
        // The point edits may hold another node's values until a point is clicked, so the
        // wheel starts from what the edit shows.
        return rules::integer(coordinatefield(edit)->text()).value_or(0);
    }
    return 0;
}

void TPropMask::entercoordinate(CoordinateEdit edit, int value) {
    QLineEdit* field = coordinatefield(edit);
    // setText does not emit textEdited, so coordinatechanged is called directly. The new value
    // then takes the same way as a typed one, including any correction of the edit.
    field->setText(QString::number(value));
    coordinatechanged(edit, field->text());
}

void TPropMask::updownclick(CoordinateEdit edit, bool up) {
    // A rotation button moves by a quarter turn, as the wheel does: a smaller step would be
    // snapped back to where it started.
    const bool rotation = edit.group == Coordinates::Rotation;
    // With a step of 5, a click on the down button passes -5 and the text of the edit to
    // updownentry, together with the range for this kind of value.
    const int by = rotation ? rules::rotationStep : m_step;
    entercoordinate(edit,
                    rules::updownentry(coordinatefield(edit)->text(), up ? by : -by,
                                       rotation ? rules::rotationRange : rules::coordinateRange));
}

// Steps the focused coordinate edit and returns whether there was one. With a step of 10 and a
// stored 100, a delta of 120 enters 110. The size of delta does not matter, so a fast turn in one
// event still makes one step.
bool TPropMask::FormMouseWheel(int delta) {
    const std::optional<CoordinateEdit> edit = coordinateedit(focusWidget());
    if (!edit)
        return false;
    const int by = edit->group == Coordinates::Rotation ? rules::rotationStep : m_step;
    entercoordinate(*edit, storedcoordinate(*edit) + (delta > 0 ? by : -by));
    return true;
}

void TPropMask::wheelEvent(QWheelEvent* event) {
    // Without a focused coordinate edit the event goes on to the base class.
    if (FormMouseWheel(event->angleDelta().y()))
        event->accept();
    else
        QDialog::wheelEvent(event);
}

// Turns a dragged column into a new order of the waypoints. The order is read from the header
// first, then the header is put back, and only then is the data reordered, so the columns stay
// numbered in sequence while the values move.
void TPropMask::AdvStringGrid1ColumnMoved() {
    QHeaderView* header = AdvStringGrid1->horizontalHeader();
    std::array<int, PropertyEdits::waypointCount> order{};
    // order[place] is the waypoint now standing at that place. With waypoints 0, 1, 2 and the last
    // dragged to the front, the list begins 2, 0, 1.
    for (int place = 0; place < PropertyEdits::waypointCount; ++place)
        order[static_cast<size_t>(place)] = header->logicalIndex(place + 1) - 1;
    // The grid goes back to its own column order and shows the waypoints in their new order;
    // the row heads stay in front.
    {
        // moveSection emits sectionMoved, which would call this method again in the middle of the
        // loop.
        const QSignalBlocker quiet(header);
        // Going from left to right, the columns before this one are already in place, so a move
        // brings a column forward and does not disturb them.
        for (int column = 0; column < AdvStringGrid1->columnCount(); ++column)
            header->moveSection(header->visualIndex(column), column);
    }
    // -1 stands for column 0. It turns up when the axis letters were dragged in among the
    // waypoints; the grid has been put back by then and no waypoint is moved.
    if (std::find(order.begin(), order.end(), -1) != order.end())
        return;
    m_edits.reorderwaypoints(order);
    showwaypoints();
}

// Writes all words of the dialog again from the language table. Widgets that are not members are
// found by object name, and several lookups are used without a test for null, so those names must
// exist as the building code set them.
void TPropMask::settexts() {
    setWindowTitle(m_language.gettext(txt::properties));
    for (int n = 0; n < 4; ++n)
        if (auto* label = findChild<QLabel*>(u"HeaderLabel"_s + QString::number(n)))
            label->setText(m_language.gettext(txt::centralControlNr + n));
    // In the order in which the constructor added the tabs.
    const std::array<int, 6> pagetexts{txt::centralControlPage, txt::zonePage,
                                       txt::stationPage,        txt::diverterPage,
                                       txt::generalPage,        txt::graphicsPage};
    for (int n = 0; n < 6; ++n)
        PageControl1->setTabText(n, m_language.gettext(pagetexts[static_cast<size_t>(n)]));
    m_pages.settexts();
    CheckBox64->setText(m_language.gettext(txt::displayDeviceInGraphics));
    const std::array<std::pair<const char*, int>, 4> groups{{{"Position", txt::position},
                                                             {"Rotation", txt::rotation},
                                                             {"WayPoints", txt::waypoints},
                                                             {"Others", txt::graphicsOthers}}};
    for (const auto& [object, number] : groups)
        findChild<QGroupBox*>(QString::fromLatin1(object))->setTitle(m_language.gettext(number));
    // The waypoint and point edits sit in inner groups of their own, so these are searched here
    // and not the outer WayPoints and Others.
    for (const char* object : {"Position", "Rotation", "WayPointEdit", "PointEdit"}) {
        const QList<QLabel*> form =
            findChild<QGroupBox*>(QString::fromLatin1(object))->findChildren<QLabel*>();
        for (qsizetype n = 0; n < form.size() && n < 3; ++n)
            form[n]->setText(m_language.gettext(txt::xAxis + static_cast<int>(n)));
    }
    for (int column = 1; column <= PropertyEdits::pointColumns; ++column)
        AdvStringGrid2->item(0, column)->setText(m_language.gettext(txt::tsA + column - 1));
    // The words were written to the hidden row 0, so the header needs a new copy, and the columns
    // may need more room for it.
    showheads(AdvStringGrid2);
    widencolumns(*AdvStringGrid2);
    findChild<QLabel*>(u"TsLabel"_s)->setText(m_language.gettext(txt::displayTs));
    findChild<QLabel*>(u"ColourLabel"_s)->setText(m_language.gettext(txt::zoneColour));
    findChild<QLabel*>(u"NameLabel"_s)->setText(m_language.gettext(txt::name));
    CheckBox45->setText(m_language.gettext(txt::showName));
    Button2->setText(m_language.gettext(txt::loadFloorPicture));
    CheckBox70->setText(m_language.gettext(txt::useFloorBmp));
    findChild<QLabel*>(u"StepLabel"_s)->setText(m_language.gettext(txt::step));
    // The type list is rebuilt too; the node shown keeps its entry.
    const int selected = ComboBox1->currentIndex();
    const QString shown = ComboBox1->currentText();
    ComboBox1->clear();
    for (int n = 0; n < dt::typeListSize; ++n)
        ComboBox1->addItem(m_language.gettext(dt::typeListFirstText + n));
    ComboBox1->setCurrentIndex(selected);
    if (selected < 0 && ComboBox1->isEditable())
        ComboBox1->setEditText(shown);
}

void TPropMask::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Runs at the first showing only, so a later showing keeps the user's choice to stay on the
    // graphics page.
    if (!m_activated) {
        m_activated = true;
        m_link.setgfxview(false);
        m_graphicsstays = false;
    }
    settexts();
    // Before the first node there is nothing to fill, and the pages stay as they were built.
    if (m_edits.shown())
        ShowNodeProperties(m_edits.device());
    // The exchange restarts with every showing.
    m_link.start(now());
    m_linktimer->start();
}

void TPropMask::hideEvent(QHideEvent* event) {
    // Stopping the link and its timer here pairs with the two starts in showEvent.
    m_link.stop();
    m_linktimer->stop();
    QDialog::hideEvent(event);
}

void TPropMask::keyPressEvent(QKeyEvent* event) {
    // QDialog would close itself on Escape. The key is handled here instead, so what happens is up
    // to the escape callback, and without one the key does nothing.
    if (event->key() == Qt::Key_Escape) {
        if (escape)
            escape();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Gathers the mouse handling of the watched widgets: a move over an edit or grid sets the focus,
// entering the page or a group takes it from the edits, and a release on certain read-only fields
// acts as a click. The base class gives the result, so the widgets still get these events
// themselves.
bool TPropMask::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove) {
        if (const std::optional<CoordinateEdit> edit = coordinateedit(watched))
            coordinatefield(*edit)->setFocus();
        else if (AdvStringGrid1 && watched == AdvStringGrid1->viewport())
            AdvStringGrid1MouseMove();
        else if (AdvStringGrid2 && watched == AdvStringGrid2->viewport())
            AdvStringGrid2MouseMove();
    } else if (event->type() == QEvent::Enter) {
        if (watched == ComboBox73)
            ComboBox73->setFocus();
        else if (watched == m_gfxpage || qobject_cast<QGroupBox*>(watched))
            m_gfxpage->setFocus();
    } else if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == Edit3)
            changedevnr();
        else if (watched == Edit2 && renumber)
            renumber();
        else if (watched == LabeledEdit23)
            LabeledEdit23Click();
    }
    return QDialog::eventFilter(watched, event);
}

// Loads a record into m_edits and fills the whole dialog from it; if show refuses the record, the
// dialog stays as it is. The order matters in places: showfloorpicture has to run before showgfx,
// which looks at whether Image1 is shown when it sets CheckBox70.
void TPropMask::ShowNodeProperties(const CachedDevice& record) {
    if (!m_edits.show(record))
        return;
    // Set while the fields are filled, so that the handlers for type, output and distance return
    // at once and do not take the new contents for input.
    m_filling = true;
    const zvdevice& r = m_edits.device().record;
    const bool top = record.extras.index == rootSlot;
    const std::optional<SlotIndex> above = m_tree.parent(record.extras.index);
    // The root and a node without a parent have no predecessor to name, so a fixed word stands in.
    const QString before = top || !above ? u"Zelva"_s : m_tree.nodetext(*above);
    m_pages.stationbefore()->setText(before);
    // The diverter page leaves the field empty for the root, while the station page shows the
    // fixed word.
    m_pages.diverterbefore()->setText(top ? QString() : before);
    showoutputs();
    showheader();
    m_pages.stationdistance()->setText(rules::distancetext(r.dist));
    m_pages.diverterdistance()->setText(rules::distancetext(r.dist));
    showfloorpicture();
    showpage(r.typ);
    if (r.typ == dt::centralControl) {
        m_pages.showcc(m_edits.cc());
    } else if (r.typ == dt::zone) {
        m_pages.showzone(m_edits.zone());
    } else {
        m_pages.showdevice(r);
    }
    showgfx();
    m_filling = false;
}

void TPropMask::showheader() {
    const zvdevice& r = m_edits.device().record;
    Edit1->setText(QString::number(r.cc));
    // The zone is not a field of its own here but is worked out from the device number.
    Edit2->setText(QString::number(deviceZone(r.devnr)));
    Edit3->setText(TZV20Fkts::devstring(r));
}

void TPropMask::showoutputs() {
    const uint8_t dir = m_edits.device().record.dir;
    // Outputs 0 to 15 are their own list index. A higher value, say 20, becomes entry 16 in the
    // station's list and no selection in the diverter's.
    m_pages.stationoutput()->setCurrentIndex(dir <= 15 ? dir : 16);
    m_pages.diverteroutput()->setCurrentIndex(dir <= 15 ? dir : -1);
}

void TPropMask::showfloorpicture() {
    const zvdevice& r = m_edits.device().record;
    // Cleared before any test, so that the picture of the node shown before cannot remain.
    Image1->clear();
    Image1->setVisible(false);
    // Two cases end here. For a node that is no building the check box is disabled; for a building
    // without a picture folder it stays enabled but unchecked.
    if (r.typ != dt::building || m_dbdir.isEmpty()) {
        CheckBox70->setChecked(false);
        CheckBox70->setEnabled(r.typ == dt::building);
        return;
    }
    CheckBox70->setEnabled(true);
    QImage picture;
    // The picture is looked up by the address part of the device number, the same key under which
    // Button2Click saves it.
    if (FloorPictures(m_dbdir).loadfloorpic(picture, deviceAddress(r.devnr))) {
        Image1->setPixmap(QPixmap::fromImage(picture));
        Image1->setVisible(true);
    } else {
        CheckBox70->setChecked(false);
    }
}

void TPropMask::showpage(uint8_t typ) {
    const nodepage::TypeShow show = nodepage::showpage(typ);
    ComboBox1->setEnabled(show.listEnabled);
    // A type with a text of its own is shown through the edit line, which exists only while the
    // list is editable, so this has to come before setEditText.
    ComboBox1->setEditable(!show.text.isEmpty());
    if (show.text.isEmpty()) {
        ComboBox1->setCurrentIndex(show.entry);
    } else {
        ComboBox1->setCurrentIndex(-1);
        ComboBox1->setEditText(show.text);
    }
    if (!show.keepsPage)
        PageControl1->setCurrentIndex(show.page);
    // Remembers the page that belongs to the type before openpage may pick another one.
    // PageControl1Change and LabeledEdit23Click judge by this page and not by the one that is
    // open.
    m_typepage = PageControl1->currentIndex();
    PageControl1->setCurrentIndex(nodepage::openpage(m_typepage, m_graphicsstays));
}

void TPropMask::PageControl1Change(int picked) {
    // The tab bar has already switched to the picked page; pagechange decides whether it stays,
    // and setCurrentIndex moves back if not. That call does not emit tabBarClicked, so the handler
    // is not started again.
    const nodepage::PageChoice choice = nodepage::pagechange(picked, m_typepage);
    m_graphicsstays = choice.graphicsStays;
    PageControl1->setCurrentIndex(choice.page);
}

// Fills the graphics page from the record in m_edits. The selected waypoint and point column are
// not reset here, so the edits show the same waypoint and column for the new node.
void TPropMask::showgfx() {
    const gfxdata& g = m_edits.gfx();
    showcolour();
    CheckBox64->setChecked(g.exist3d != 0);
    const std::array<int32_t, 3> pos{g.pos3dx, g.pos3dy, g.pos3dz};
    const std::array<int32_t, 3> rot{g.drehungx, g.drehungy, g.drehungz};
    for (size_t n = 0; n < 3; ++n) {
        positionEdits[n]->setText(QString::number(pos[n]));
        rotationEdits[n]->setText(QString::number(rot[n]));
    }
    showwaypoints();
    for (int column = 1; column <= PropertyEdits::pointColumns; ++column) {
        const gfxpoint p = m_edits.point(column);
        AdvStringGrid2->item(1, column)->setText(QString::number(p.x));
        AdvStringGrid2->item(2, column)->setText(QString::number(p.y));
        AdvStringGrid2->item(3, column)->setText(QString::number(p.z));
    }
    showpoint();
    // The grids scroll sideways: a column takes the room its head and its numbers need.
    widencolumns(*AdvStringGrid1);
    widencolumns(*AdvStringGrid2);
    for (size_t bit = 0; bit < tsBoxes.size(); ++bit)
        tsBoxes[bit]->setChecked((g.gfxrs >> bit) & 1);
    // Without its floor picture a building cannot use one.
    CheckBox70->setChecked(Image1->isVisibleTo(this) && g.useBMP != 0);
    LabeledEdit3->setText(name(g));
    CheckBox45->setChecked(g.useName != 0);
}

// Fills the waypoint grid and the edits beside it, which show the selected waypoint. It is also
// called after a reorder, when both can hold other values than before.
void TPropMask::showwaypoints() {
    const gfxdata& g = m_edits.gfx();
    for (int i = 0; i < PropertyEdits::waypointCount; ++i) {
        const gfxpoint& p = g.wp[i];
        AdvStringGrid1->item(1, i + 1)->setText(QString::number(p.x));
        AdvStringGrid1->item(2, i + 1)->setText(QString::number(p.y));
        AdvStringGrid1->item(3, i + 1)->setText(QString::number(p.z));
    }
    const gfxpoint& w = g.wp[m_edits.selectedwaypoint()];
    waypointEdits[0]->setText(QString::number(w.x));
    waypointEdits[1]->setText(QString::number(w.y));
    waypointEdits[2]->setText(QString::number(w.z));
}

void TPropMask::showpoint() {
    const gfxpoint p = m_edits.point(m_pointcolumn);
    pointEdits[0]->setText(QString::number(p.x));
    pointEdits[1]->setText(QString::number(p.y));
    pointEdits[2]->setText(QString::number(p.z));
}

void TPropMask::showcolour() {
    const uint32_t colour = m_edits.gfx().gfxfarbe;
    LabeledEdit23->setText(recorddisplay::colourname(colour));
    // The palette is copied, changed and set again, so roles other than the field's background and
    // text keep their colours.
    QPalette palette = LabeledEdit23->palette();
    const QColor background = toQColor(static_cast<TColor>(colour));
    palette.setColor(QPalette::Base, background);
    palette.setColor(QPalette::Text, textcolour(background));
    LabeledEdit23->setPalette(palette);
}

// Selects a waypoint and loads it into the edits. A click in column 5, row 2 selects waypoint 4
// and passes the Y edit to focuscell. Column 0 and row 0 hold heads and are ignored.
void TPropMask::AdvStringGrid1ClickCell(int column, int row) {
    if (column < 1 || row < 1 || column > PropertyEdits::waypointCount || row > 3)
        return;
    m_edits.selectwaypoint(column - 1);
    m_waypointrow = row;
    const gfxpoint& w = m_edits.gfx().wp[column - 1];
    waypointEdits[0]->setText(QString::number(w.x));
    waypointEdits[1]->setText(QString::number(w.y));
    waypointEdits[2]->setText(QString::number(w.z));
    focuscell(AdvStringGrid1, waypointEdits[static_cast<size_t>(row - 1)], column, row);
}

// Works like the waypoint click, except that the selected column is kept here in m_pointcolumn and
// not in m_edits; coordinatechanged passes it along when a point is stored.
void TPropMask::AdvStringGrid2ClickCell(int column, int row) {
    if (column < 1 || row < 1 || column > PropertyEdits::pointColumns || row > 3)
        return;
    m_pointcolumn = column;
    m_pointrow = row;
    showpoint();
    focuscell(AdvStringGrid2, pointEdits[static_cast<size_t>(row - 1)], column, row);
}

void TPropMask::AdvStringGrid1MouseMove() {
    // Repeats the last click, so the edits show the selected waypoint again and the focus returns
    // to its cell when the mouse comes back to the grid.
    AdvStringGrid1ClickCell(m_edits.selectedwaypoint() + 1, m_waypointrow);
}

void TPropMask::AdvStringGrid2MouseMove() { AdvStringGrid2ClickCell(m_pointcolumn, m_pointrow); }

// The edit of the clicked row takes the focus first and hands it on to the clicked cell, so the
// grid keeps the keyboard and shows where the edits belong.
void TPropMask::focuscell(QTableWidget* grid, QLineEdit* edit, int column, int row) {
    edit->setFocus();
    grid->setFocus();
    grid->setCurrentCell(row, column);
}

void TPropMask::LabeledEdit23Click() {
    const uint8_t typ = m_edits.device().record.typ;
    // The colour can be changed for a node whose type page is the zone page and for buildings; for
    // others the click does nothing.
    if (m_typepage != nodepage::Zone && typ != dt::building)
        return;
    if (const std::optional<uint32_t> colour = m_propdialogs->askcolour()) {
        m_edits.setcolour(*colour);
        showcolour();
    }
    // Cancelled or not, the view gets every node's record again.
    m_link.startpush(now());
}

// Loads a bitmap for a building and saves it as its floor picture. The picture, the check box and
// the record change only after both loading and saving succeeded; a failure leaves them as they
// were and shows no message.
void TPropMask::Button2Click() {
    const zvdevice& r = m_edits.device().record;
    if (r.typ != dt::building || m_dbdir.isEmpty())
        return;
    const QString file = m_propdialogs->askpicture();
    if (file.isEmpty())
        return;
    QImage picture;
    // The format is named, so the file is read as a BMP whatever its ending. Saving is tried only
    // if loading succeeded.
    if (!picture.load(file, "BMP") ||
        !FloorPictures(m_dbdir).savefloorpic(picture, deviceAddress(r.devnr)))
        return;
    Image1->setPixmap(QPixmap::fromImage(picture));
    Image1->setVisible(true);
    CheckBox70->setChecked(true);
    // setChecked does not emit clicked, so the flag has to be stored by a call of its own.
    m_edits.setusebmp(true);
    m_propdialogs->notify(m_language.gettext(txt::floorPictureSaved));
}

void TPropMask::ComboBox73Change() {
    // stepentry turns the typed text into a usable step, which the buttons and the wheel then use
    // for all groups except rotations.
    m_step = rules::stepentry(ComboBox73->currentText());
    if (ComboBox73->currentText() != QString::number(m_step)) {
        // setEditText would emit currentTextChanged and start this handler again.
        const QSignalBlocker quiet(ComboBox73);
        ComboBox73->setEditText(QString::number(m_step));
    }
}

void TPropMask::ComboBox1Change() {
    if (m_filling)
        return;
    // The slot is copied before the edit, because it is needed afterwards to report the change and
    // to read the node back from the tree.
    const SlotIndex slot = m_edits.device().extras.index;
    m_edits.changetype(ComboBox1->currentIndex());
    // Changed or not, the node is shown as the tree now holds it.
    if (treechanged)
        treechanged(slot);
    ShowNodeProperties(m_tree.getdevice(slotnumber(slot)));
}

// Runs from a click on Edit3. As with a type change, treechanged is told first and the node is
// then read from the tree again, so the header shows the number now held there, whether or not it
// was changed.
void TPropMask::changedevnr() {
    const SlotIndex slot = m_edits.device().extras.index;
    m_edits.changedevnr();
    if (treechanged)
        treechanged(slot);
    ShowNodeProperties(m_tree.getdevice(slotnumber(slot)));
}

// The station and diverter pages each have a list for the same output. The station's list is the
// one that is read, so a pick in the diverter's is copied there first; its entries must therefore
// keep the same indexes.
void TPropMask::outputchanged(bool fromdiverter) {
    if (m_filling)
        return;
    if (fromdiverter)
        m_pages.stationoutput()->setCurrentIndex(m_pages.diverteroutput()->currentIndex());
    const SlotIndex slot = m_edits.device().extras.index;
    const std::optional<SlotIndex> above = m_tree.parent(slot);
    // A node without a parent passes type 0 to changeoutput.
    const uint8_t parenttyp = above ? m_tree.getdevice(slotnumber(*above)).record.typ : 0;
    const int entry = m_pages.stationoutput()->currentIndex();
    // The callback runs only when changeoutput reports a change.
    if (m_edits.changeoutput(entry, parenttyp) && treechanged)
        treechanged(slot);
    m_filling = true;
    // Sets both lists to the stored output, so a refused entry disappears and the two pages agree.
    showoutputs();
    m_filling = false;
}

void TPropMask::distancechanged(bool fromdiverter) {
    if (m_filling)
        return;
    QLineEdit* field = fromdiverter ? m_pages.diverterdistance() : m_pages.stationdistance();
    // The method returns the distance that now applies, which need not be the one typed; both
    // pages then show that value.
    const uint16_t dist = m_edits.changedistance(field->text());
    const QString shown = rules::distancetext(dist);
    // Only a differing text is replaced, because setText would move the cursor to the end while
    // the user is typing.
    for (QLineEdit* other : {m_pages.stationdistance(), m_pages.diverterdistance()})
        if (other->text() != shown)
            other->setText(shown);
}
