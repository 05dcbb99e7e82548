/*
 * Shows one device's state in a window that is built once and then refilled. The constructor
 * builds the controls, then sets their texts; after that, data enters through showstatus, either
 * straight from the opener or through opendevice, which first reads the records. showstatus passes
 * the records to helpers that turn them into texts, colours and bits, and copies the results into
 * grids, labels and the painted picture. The device number kept there is used later by the
 * transport scan and the slot cancel button, so it has to be set before the list is filled. The
 * checked radio button decides which list the third page shows.
 */
#include "shared/ui/gfxstatus.h"

#include "shared/link/devicetypes.h"
#include "shared/link/zvsetup.h"
#include "shared/model/deviceid.h"
#include "shared/model/statusfile.h"
#include "shared/services/language.h"
#include "shared/services/ui/colorconvert.h"
#include "shared/services/ui/placementkeeper.h"
#include "shared/ui/columnfit.h"
#include "shared/ui/devicecommands.h"
#include "shared/ui/gfxpurge.h"
#include "shared/ui/statepictures.h"
#include "shared/ui/typepictures.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <functional>

namespace {

// One row more than there are slots: row 0 holds the titles, so slot s stands in row s + 1.
constexpr int listRows = devicelists::slotCount + 1;
constexpr int rowHeight = 20;

// Where a row of bit marks stands on its page and which pictures it shows.
struct MarkRow {
    int captionTop;
    // The two pictures of a bit may share a top or not: the inputs use 35 for both, while a set
    // flag shows at 115 and a cleared one at 130, so it moves up by 15 pixels.
    int offTop;
    int onTop;
    statepictures::Mark off;
    statepictures::Mark on;
};

// A row of bit marks under their captions, 30 pixels apart: each bit has an "off" and an "on"
// picture, and only one of the two shows.
template <size_t N>
void buildmarks(QWidget* page, const MarkRow& row, const std::function<QString(int)>& caption,
                std::array<QLabel*, N>& offs, std::array<QLabel*, N>& ons) {
    const QPixmap offPicture = QPixmap::fromImage(statepictures::mark(row.off));
    const QPixmap onPicture = QPixmap::fromImage(statepictures::mark(row.on));
    for (size_t i = 0; i < N; ++i) {
        // Bit 0 starts at 5, bit 3 at 5 + 30 * 3 = 95; a picture is 25 wide, which leaves a gap of
        // 5.
        const int left = 5 + 30 * static_cast<int>(i);
        auto* label = new QLabel(caption(static_cast<int>(i)), page);
        label->move(left + 8, row.captionTop);
        offs[i] = new QLabel(page);
        ons[i] = new QLabel(page);
        offs[i]->setPixmap(offPicture);
        ons[i]->setPixmap(onPicture);
        offs[i]->setGeometry(left, row.offTop, 25, 25);
        ons[i]->setGeometry(left, row.onTop, 25, 25);
        // Every bit starts as off, so just one picture of each pair shows before the first
        // showmarks.
        ons[i]->hide();
    }
}

// Bit i of the value belongs to the pair at index i: bits = 5 (binary 101) turns marks 0 and 2 on
// and the others off. Both pictures are set each time, so the result doesn't depend on what showed
// before. Bits beyond N are ignored.
template <size_t N>
void showmarks(unsigned bits, const std::array<QLabel*, N>& offs,
               const std::array<QLabel*, N>& ons) {
    for (size_t i = 0; i < N; ++i) {
        const bool on = bits & (1u << i);
        offs[i]->setVisible(!on);
        ons[i]->setVisible(on);
    }
}

// A brush that runs from the start colour at the left edge to the end colour at the right.
// ObjectMode makes the coordinates 0 to 1 relative to what is painted, so one brush fits cells of
// any width.
QBrush gradient(TColor start, TColor end) {
    QLinearGradient g(0, 0, 1, 0);
    g.setCoordinateMode(QGradient::ObjectMode);
    g.setColorAt(0, toQColor(start));
    g.setColorAt(1, toQColor(end));
    return QBrush(g);
}

// A QTableWidget has no item in a cell until one is set, so the item is made on first use and
// reused afterwards. Row and column must lie inside the grid: only then does setItem put the item
// in place and take ownership of it.
QTableWidgetItem* cell(QTableWidget* grid, int row, int column) {
    QTableWidgetItem* item = grid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        grid->setItem(row, column, item);
    }
    return item;
}

void setcell(QTableWidget* grid, int row, int column, const QString& text) {
    cell(grid, row, column)->setText(text);
}

// Note the order of the arguments: columns come before rows here, while QTableWidget takes rows
// first. The parent owns the grid.
QTableWidget* makegrid(QWidget* parent, int columns, int rows) {
    auto* grid = new QTableWidget(rows, columns, parent);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(rowHeight);
    // The style's own minimum for a section could otherwise hold the rows higher than rowHeight.
    grid->verticalHeader()->setMinimumSectionSize(0);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->setFocusPolicy(Qt::NoFocus);
    // One line per cell: a wrapped text would be cut at the fixed row height.
    grid->setWordWrap(false);
    return grid;
}

// Row 0 of each grid holds the titles, as a fixed row.
void titlerow(QTableWidget* grid) {
    for (int column = 0; column < grid->columnCount(); ++column)
        cell(grid, 0, column)->setBackground(QColor(220, 220, 220));
}

} // namespace

// The picture page's state pictures: six slots of four layers each, and the rotary pointer.
class TGfxStatus::PictureView : public QWidget {
  public:
    // The view keeps a reference, not a copy, so the state must live as long as the view paints.
    // It isn't told of changes either: whoever alters the state has to call update().
    PictureView(const statepicture::PictureState& state, QWidget* parent)
        : QWidget(parent), m_state(state) {
        // The view covers part of the same area as the entry grid, so mouse events must pass
        // through to the widgets beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        using namespace statepicture;
        QPainter p(this);
        for (int slot = 0; slot < slotCount; ++slot) {
            const PictureState::Slot& s = m_state.slot(slot);
            // The base layer carries the slot: without it neither the pointer nor the other layers
            // are drawn, even if they are marked visible.
            if (!m_state.visible(slot, Base))
                continue;
            p.drawImage(s.position, statepictures::statepicture(s.index));
            // Only slot 0 has a pointer. Its ends are offsets from the slot's position, and it is
            // drawn over the base picture but under the layers that follow.
            if (slot == 0 && m_state.shownpointer()) {
                p.setPen(QPen(QColor(0, 255, 0), 2));
                p.drawLine(s.position + m_state.shownpointer()->from,
                           s.position + m_state.shownpointer()->to);
            }
            // Pictures 0, 1 and 2 are fixed for these layers, unlike the base picture, whose index
            // comes from the slot. They share its position, so a later one lies over an earlier
            // one.
            for (const auto& [layer, picture] :
                 {std::pair{Arrow, 0}, std::pair{Warning, 1}, std::pair{Question, 2}})
                if (m_state.visible(slot, layer))
                    p.drawImage(s.position, statepictures::statepicture(picture));
        }
    }

  private:
    const statepicture::PictureState& m_state;
};

// m_purge is made in the initialiser list because settexts writes the captions of its buttons.
// buildControls has to run before settexts, as the control pointers are null until then.
TGfxStatus::TGfxStatus(DeviceStateLinks links, QWidget* parent)
    : QWidget(parent, Qt::Window), m_links(links),
      m_purge(std::make_unique<TGfxPurge>(links.sends, this)) {
    setObjectName(QStringLiteral("GfxStatus"));
    new PlacementKeeper(*this);
    setWindowTitle(QStringLiteral("Device State"));
    resize(413, 695);
    buildControls();
    settexts();
}

// Defined here and not in the header, where TGfxPurge is only declared: unique_ptr needs the
// complete type to delete it.
TGfxStatus::~TGfxStatus() = default;

void TGfxStatus::buildControls() {
    GroupBox1 = new QGroupBox(this);
    auto* groupLayout = new QVBoxLayout(GroupBox1);
    Label19 = new QLabel(GroupBox1);
    Label20 = new QLabel(GroupBox1);
    Label21 = new QLabel(GroupBox1);
    AdvStringGrid1 = makegrid(GroupBox1, 2, 9);
    AdvStringGrid1->setObjectName(QStringLiteral("AdvStringGrid1"));
    // 9 * 20 + 4 = 184 pixels, enough for the title row and the eight status rows that showgrids
    // fills.
    AdvStringGrid1->setFixedHeight(9 * rowHeight + 4);
    for (QWidget* w : {static_cast<QWidget*>(Label19), static_cast<QWidget*>(Label20),
                       static_cast<QWidget*>(Label21), static_cast<QWidget*>(AdvStringGrid1)})
        groupLayout->addWidget(w);

    PageControl1 = new QTabWidget(this);
    TabSheet1 = new QWidget;
    TabSheet2 = new QWidget;
    TabSheet3 = new QWidget;
    // The tabs are added without a caption; settexts names them by index, so their order here must
    // match the indexes there.
    PageControl1->addTab(TabSheet1, QString());
    PageControl1->addTab(TabSheet2, QString());
    PageControl1->addTab(TabSheet3, QString());

    // Only the title row exists at first; showgrids sets the row count for each device.
    AdvStringGrid2 = makegrid(TabSheet1, 4, 1);
    AdvStringGrid2->setObjectName(QStringLiteral("AdvStringGrid2"));
    AdvStringGrid2->setGeometry(4, 4, 170, 240);
    AdvStringGrid2->setColumnWidth(0, 30);
    AdvStringGrid2->setColumnWidth(1, 40);
    AdvStringGrid2->setColumnWidth(2, 40);
    AdvStringGrid2->setColumnWidth(3, 150);
    // Made after the entry grid and on the same page, so it is stacked above the grid. It reads
    // m_picture directly.
    m_pictureView = new PictureView(m_picture, TabSheet1);
    m_pictureView->setGeometry(0, 0, 400, 260);
    Image1 = new QLabel(TabSheet1);
    Image1->setGeometry(350, 200, typePictureSize.width(), typePictureSize.height());
    Button1 = new QPushButton(TabSheet1);
    Button1->setGeometry(4, 270, 120, 28);
    Button1->setAutoDefault(false);
    CheckBox1 = new QCheckBox(TabSheet1);
    CheckBox1->setGeometry(140, 270, 200, 28);
    // The maintenance mode is shown, never set from here.
    CheckBox1->setEnabled(false);

    buildmarks(
        TabSheet2, {10, 35, 35, statepictures::Mark::InputOff, statepictures::Mark::InputOn},
        [](int i) { return QString(QChar(u'A' + i)); }, m_inputsOff, inputsOn);
    buildmarks(
        TabSheet2, {95, 130, 115, statepictures::Mark::FlagOff, statepictures::Mark::FlagOn},
        [](int i) { return QStringLiteral("M%1").arg(i); }, m_flagsOff, flagsOn);

    auto* listLayout = new QVBoxLayout(TabSheet3);
    auto* radios = new QHBoxLayout;
    RadioButton1 = new QRadioButton(TabSheet3);
    RadioButton2 = new QRadioButton(TabSheet3);
    RadioButton3 = new QRadioButton(TabSheet3);
    RadioButton1->setChecked(true);
    for (QRadioButton* r : {RadioButton1, RadioButton2, RadioButton3}) {
        radios->addWidget(r);
        // Connected to pressed, so the view changes as the button goes down; the handler checks
        // the button itself, because Qt would do so only on release.
        connect(r, &QRadioButton::pressed, this, [this, r] { RadioButton3MouseDown(r); });
    }
    listLayout->addLayout(radios);
    AdvStringGrid3 = makegrid(TabSheet3, 5, listRows);
    AdvStringGrid3->setObjectName(QStringLiteral("AdvStringGrid3"));
    const int widths[] = {35, 25, 50, 100, 125};
    for (int column = 0; column < 5; ++column)
        AdvStringGrid3->setColumnWidth(column, widths[column]);
    listLayout->addWidget(AdvStringGrid3);

    SendState = new QLabel(this);
    SendState->setStyleSheet(QStringLiteral("color: rgb(208, 0, 0)"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    // The stretch of 1 gives the tabs the height that is left over when the window grows.
    layout->addWidget(PageControl1, 1);
    layout->addWidget(SendState);

    connect(Button1, &QPushButton::clicked, this, &TGfxStatus::Button1Click);
}

// Puts in the texts of the current language. The window and group titles set here last only until
// showowner replaces them with the device's own.
void TGfxStatus::settexts() {
    setWindowTitle(langtext(420));
    setcell(AdvStringGrid1, 0, 0, langtext(420));
    titlerow(AdvStringGrid1);
    GroupBox1->setTitle(langtext(420));
    PageControl1->setTabText(0, langtext(430));
    PageControl1->setTabText(1, langtext(445));
    PageControl1->setTabText(2, langtext(446));
    Button1->setText(langtext(457));
    CheckBox1->setText(langtext(459));
    RadioButton1->setText(langtext(452));
    RadioButton2->setText(langtext(453));
    RadioButton3->setText(langtext(454));
    m_purge->Button1->setText(langtext(991));
    m_purge->Button2->setText(langtext(992));
    m_purge->Button3->setText(langtext(993));
    m_purge->Button4->setText(langtext(994));
    m_purge->Button5->setText(langtext(458));
    // Runs the handler as if the slots button had been pressed, which writes the list's titles for
    // the starting view.
    RadioButton3MouseDown(RadioButton1);
    for (int row = 1; row < listRows; ++row)
        setcell(AdvStringGrid3, row, 0, QString::number(row - 1));
    placeslotbuttons();
}

// The transport views cut the list to 11 rows, which takes the buttons of the rows beyond along;
// the slots view puts back what is missing.
void TGfxStatus::placeslotbuttons() {
    // Starts at 1 because the title row gets no button. Rows that still have one are skipped, so
    // repeated calls add nothing.
    for (int row = 1; row < listRows; ++row) {
        if (AdvStringGrid3->cellWidget(row, 1))
            continue;
        auto* x = new QPushButton(QStringLiteral("X"));
        x->setFixedSize(18, 18);
        x->setEnabled(m_links.slotCancel);
        // Capturing the row is enough, as a button stays in its row; the handler reads the slot
        // number from that row's first column. setCellWidget hands the button to the grid, which
        // deletes it with the row.
        connect(x, &QPushButton::clicked, this, [this, row] { AdvStringGrid3ButtonClick(1, row); });
        AdvStringGrid3->setCellWidget(row, 1, x);
    }
}

void TGfxStatus::setlisttitles() {
    titlerow(AdvStringGrid3);
    const bool slotsView = RadioButton1->isChecked();
    // The first title depends on slots or transports, the second on the direction: slots use 447
    // and 448, sent transports 451 and 448, received ones 451 and 455. The last two are the same
    // in all views.
    const int titles[] = {slotsView ? 447 : 451, slotsView || RadioButton2->isChecked() ? 448 : 455,
                          456, 449};
    // Column 1 is left out: it holds the cancel buttons and has no title.
    const int columns[] = {0, 2, 3, 4};
    for (int k = 0; k < 4; ++k)
        setcell(AdvStringGrid3, 0, columns[k], langtext(titles[k]));
    // The button column shows only in the slots view, and only if cancelling is enabled in the
    // links.
    AdvStringGrid3->setColumnWidth(1, slotsView && m_links.slotCancel ? 25 : 0);
    AdvStringGrid3->setColumnHidden(1, !(slotsView && m_links.slotCancel));
}

// The button is checked first, since setlisttitles reads the checked state; the radio buttons
// share a parent, so Qt unchecks the others. Only the titles change at once: the rows follow with
// the next showstatus, because no status record is kept here.
void TGfxStatus::RadioButton3MouseDown(QRadioButton* sender) {
    sender->setChecked(true);
    setlisttitles();
    m_transports.invalidate();
}

void TGfxStatus::showstatus(bool newDevice, uint8_t zonestate, const zvdevice& device,
                            const zvstatus& status, const zvstatus2& status2) {
    // The service dialog gets the same device and zone state as this window, so the two refer to
    // one device when the dialog is opened.
    m_purge->setdevice(device, zonestate);
    m_device = device.devnr;
    m_zonestate = zonestate;
    if (devicestate::hasstatusrows(device)) {
        showgrids(newDevice, device, status);
        // Setting the box from the record must not look like a click, so its signals are held back
        // for this block.
        const QSignalBlocker blocker(CheckBox1);
        CheckBox1->setChecked(devicestate::maintenance(status2));
    }
    CheckBox1->setEnabled(false);
    m_picture.showpicture(device, status, newDevice);
    // The view paints from m_picture but doesn't notice that it changed, so the repaint is asked
    // for here.
    m_pictureView->update();
    showinputs(devicestate::inputbits(status));
    showmflags(devicestate::flagbits(status));
    showlist(status);
    // Only a newly chosen device brings the window to the front and clears the last send message.
    // A refresh leaves a hidden window hidden and the message in place. show() comes before
    // fitlist, which resizes only a visible window.
    if (newDevice) {
        Image1->setPixmap(QPixmap::fromImage(typepicture(devicetypes::typeimage(device.typ))));
        SendState->clear();
        show();
        raise();
    }
    showowner(device);
    fitlist();
}

void TGfxStatus::fitlist() {
    widencolumns(*AdvStringGrid3);
    // The columns are widened in any case, but a hidden window has no settled layout to measure,
    // so it isn't resized.
    if (!isVisible())
        return;
    // Carries out any pending layout now, so that the page width read below is up to date.
    layout()->activate();
    // The window grows by what the list's columns need beyond its room, rather than hide a
    // column's end behind a scroll bar.
    int width = 0;
    for (int column = 0; column < AdvStringGrid3->columnCount(); ++column)
        if (!AdvStringGrid3->isColumnHidden(column))
            width += AdvStringGrid3->columnWidth(column);
    // Measured from the page in front: a page behind it gets its size only when it is shown.
    const QMargins margins = TabSheet3->layout()->contentsMargins();
    // The scroll bar's width is set aside whether or not it shows, so its appearance later doesn't
    // cover a column.
    const int room = PageControl1->currentWidget()->width() - margins.left() - margins.right() -
                     2 * AdvStringGrid3->frameWidth() -
                     AdvStringGrid3->verticalScrollBar()->sizeHint().width();
    // With columns of 400 pixels in all and room for 380, the window grows by 20. It never shrinks
    // here, so a width the operator chose is kept.
    const int missing = width - room;
    if (missing > 0)
        resize(this->width() + missing, height());
}

void TGfxStatus::showgrids(bool newDevice, const zvdevice& device, const zvstatus& status) {
    const devicestate::StatusGrid texts = devicestate::statusgrid(status);
    for (int row = 1; row <= 8; ++row) {
        // An empty optional leaves the cell as it is. Grid row 1 takes index 0 of the left and
        // right texts, row 8 takes index 7.
        const auto show = [&](int column, const std::optional<CellText>& text) {
            if (!text)
                return;
            QTableWidgetItem* item = cell(AdvStringGrid1, row, column);
            item->setText(text->text);
            item->setBackground(gradient(text->startcolour, text->endcolour));
        };
        show(0, texts.left[static_cast<size_t>(row - 1)]);
        show(1, texts.right[static_cast<size_t>(row - 1)]);
    }
    // Dropping all rows also drops the items of the previous device. A refresh keeps the items and
    // only rewrites them, and the titles are written anew below in both cases.
    if (newDevice)
        AdvStringGrid2->setRowCount(0);
    // One row for each entry plus the titles. entryrows must not give more entries than this
    // count, since cell needs rows that exist.
    AdvStringGrid2->setRowCount(devicestate::entrymask(device).count + 1);
    const int titles[] = {431, 432, 433};
    for (int column = 0; column < 3; ++column)
        setcell(AdvStringGrid2, 0, column, langtext(titles[column]));
    titlerow(AdvStringGrid2);
    int row = 1;
    for (const devicestate::EntryRow& entry : devicestate::entryrows(device, status)) {
        const QString texts4[] = {QString::number(entry.entry), entry.value, entry.flags,
                                  entry.flagtext.text};
        for (int column = 0; column < 4; ++column) {
            QTableWidgetItem* item = cell(AdvStringGrid2, row, column);
            item->setText(texts4[column]);
            // The entry number is grey like the titles; the other three columns share the colours
            // of the flag text.
            item->setBackground(
                column == 0 ? QBrush(QColor(220, 220, 220))
                            : gradient(entry.flagtext.startcolour, entry.flagtext.endcolour));
        }
        ++row;
    }
    fitentrygrid();
}

void TGfxStatus::fitentrygrid() {
    widencolumns(*AdvStringGrid2);
    // The grid is as wide as its columns, so no text hides behind a scroll bar while the tab
    // has room; the picture behind it stays in view to its right.
    int width = 2 * AdvStringGrid2->frameWidth();
    for (int column = 0; column < AdvStringGrid2->columnCount(); ++column)
        width += AdvStringGrid2->columnWidth(column);
    if (AdvStringGrid2->verticalScrollBar()->isVisible())
        width += AdvStringGrid2->verticalScrollBar()->width();
    // Only the width changes. Columns of 30, 40, 40 and 150 with a frame of 1 pixel and no scroll
    // bar give 262.
    AdvStringGrid2->resize(width, AdvStringGrid2->height());
}

void TGfxStatus::showinputs(uint8_t inputs) { showmarks(inputs, m_inputsOff, inputsOn); }

void TGfxStatus::showmflags(uint16_t flags) { showmarks(flags, m_flagsOff, flagsOn); }

void TGfxStatus::showlist(const zvstatus& status) {
    if (RadioButton1->isChecked())
        ShowSlots(status);
    else
        ShowTransports(RadioButton2->isChecked() ? devicelists::TransportListMode::Sent
                                                 : devicelists::TransportListMode::Received);
}

void TGfxStatus::ShowSlots(const zvstatus& status) {
    // The full row count comes back first, because placeslotbuttons can only put buttons into rows
    // that exist.
    AdvStringGrid3->setRowCount(listRows);
    placeslotbuttons();
    m_slots.update(status, m_links.setup);
    for (int s = 0; s < devicelists::slotCount; ++s) {
        const devicelists::SlotList::Row& row = m_slots.row(s);
        // Written each time: after a transport view the column holds that view's numbers, or
        // nothing in rows that were cut. The cancel button reads the slot from here.
        setcell(AdvStringGrid3, s + 1, 0, QString::number(s));
        setcell(AdvStringGrid3, s + 1, 2, row.destination);
        setcell(AdvStringGrid3, s + 1, 3, row.name);
        setcell(AdvStringGrid3, s + 1, 4, row.time);
        // A slot that isn't shown is hidden and not removed, so slot s stays in row s + 1.
        AdvStringGrid3->setRowHidden(s + 1, !row.shown);
    }
}

void TGfxStatus::ShowTransports(devicelists::TransportListMode mode) {
    // Shortening the grid deletes the items and buttons of the rows beyond; ShowSlots restores
    // them.
    AdvStringGrid3->setRowCount(devicelists::transportRows + 1);
    m_transports.scan(m_links.history, m_device, mode, m_links.setup);
    for (int n = 0; n < devicelists::transportRows; ++n) {
        const devicelists::TransportScan::Row& row = m_transports.row(n);
        setcell(AdvStringGrid3, n + 1, 0, row.number);
        setcell(AdvStringGrid3, n + 1, 2, row.destination);
        setcell(AdvStringGrid3, n + 1, 3, row.name);
        setcell(AdvStringGrid3, n + 1, 4, row.time);
        // The slots view may have hidden this row, and a hidden row stays hidden until told
        // otherwise.
        AdvStringGrid3->setRowHidden(n + 1, false);
    }
}

void TGfxStatus::showowner(const zvdevice& device) {
    const devicestate::OwnerLines lines = devicestate::ownerlines(device, m_links.setup);
    setWindowTitle(lines.caption);
    m_purge->setWindowTitle(lines.purge);
    GroupBox1->setTitle(lines.group);
    Label19->setText(lines.phone);
    Label20->setText(lines.email);
    Label21->setText(lines.comment);
}

// All records are read before showstatus is called, so a failure at any step leaves the window
// untouched. Each status record is requested by the id set in it beforehand.
bool TGfxStatus::opendevice(uint8_t cc, uint8_t zone, uint8_t address, bool newDevice) {
    const uint16_t id = makeDeviceId(zone, address);
    zvdevice device{};
    if (!m_links.setup.getdevice(id, device) || device.cc != cc)
        return false;
    zvstatus head{};
    head.id = makeDeviceId(zone, zoneHeadAddress);
    if (m_links.status.readstatus(head) != ZvResult::Done)
        return false;
    zvstatus status{};
    status.id = id;
    zvstatus2 status2{};
    status2.id = id;
    if (m_links.status.readstatus(status) != ZvResult::Done ||
        m_links.status.readstatus2(status2) != ZvResult::Done)
        return false;
    // A zone head that was read but never written has no state to report; 255 stands for that, the
    // same value m_zonestate starts with.
    showstatus(newDevice, head.written ? head.zonestate : uint8_t{255}, device, status, status2);
    return true;
}

void TGfxStatus::Button1Click() { m_purge->exec(); }

void TGfxStatus::AdvStringGrid3ButtonClick(int, int row) {
    if (!RadioButton1->isChecked() || !m_links.slotCancel)
        return;
    // The slot comes from the number shown in the row, so row 4 of the slots view gives slot 3.
    QTableWidgetItem* item = AdvStringGrid3->item(row, 0);
    bool ok = false;
    const int slot = item ? item->text().toInt(&ok) : 0;
    // Nothing is sent for a slot that the last update did not find active.
    if (!m_slots.active(ok ? slot : 0))
        return;
    const bool sent = devicecommands::sendnow(
        m_links.sends, {devicecommands::slotcancel(m_device, static_cast<uint8_t>(slot))});
    // A successful send clears an earlier error message, a failed one shows it.
    SendState->setText(sent ? QString() : langtext(995));
}

void TGfxStatus::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Done once, on the first show, when the layout has given the grid its real width. Later shows
    // need nothing, as the filter reacts to each resize.
    if (!m_activated) {
        m_activated = true;
        splitstatusgrid();
        // From now on the halves follow the grid, which the layout widens with the window.
        AdvStringGrid1->installEventFilter(this);
    }
}

void TGfxStatus::splitstatusgrid() {
    // Five pixels are kept free, and the division drops a remainder: a grid of 390 gives (390 - 5)
    // / 2 = 192 for each half.
    const int half = (AdvStringGrid1->width() - 5) / 2;
    AdvStringGrid1->setColumnWidth(0, half);
    AdvStringGrid1->setColumnWidth(1, half);
}

// The grid already has its new width when the Resize event arrives. The event is passed on and not
// consumed, so the grid handles it as usual.
bool TGfxStatus::eventFilter(QObject* watched, QEvent* event) {
    if (watched == AdvStringGrid1 && event->type() == QEvent::Resize)
        splitstatusgrid();
    return QWidget::eventFilter(watched, event);
}

// This class doesn't set WA_DeleteOnClose, so closing only hides the window and a later showstatus
// with newDevice can show it again.
void TGfxStatus::closeEvent(QCloseEvent* event) { event->accept(); }

void TGfxStatus::keyPressEvent(QKeyEvent* event) {
    // A plain QWidget window, unlike a QDialog, doesn't close on Escape by itself.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
