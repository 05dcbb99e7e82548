/*
 * Shows the panel's options in line edits, check boxes and three grids, and writes them back on
 * OK. Showing the dialog fills its widgets from the option store through showoptions; OK checks
 * the folder, sorts the destination and device grids, turns their rows into option values, stores
 * them and then writes them out. The column order of the grids is shared knowledge between
 * showoptions and Button1Click, so the two have to change together. A language choice goes to the
 * store at once, without waiting for OK.
 */
#include "apps/panel/ui/optionsdialog.h"

#include "apps/panel/optionsinput.h"
#include "shared/link/passwordcheck.h"
#include "shared/model/zvbasic.h"
#include "shared/services/language.h"
#include "shared/services/ui/languagechooser.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The device and column counts include the hidden row 0, so 129 rows leave 128 for devices and 51
// leave 50 for columns. The destination grid uses its row 0, so all 511 rows hold entries.
constexpr int destinationRows = 511;
constexpr int deviceRows = 129;
constexpr int columnRows = 51;

// A cell that was never filled has no item; it reads as empty text, and in checked as not ticked.
QString cellText(const QTableWidget& grid, int row, int column) {
    const QTableWidgetItem* item = grid.item(row, column);
    return item ? item->text() : QString();
}

bool checked(const QTableWidget& grid, int row, int column) {
    const QTableWidgetItem* item = grid.item(row, column);
    return item && item->checkState() == Qt::Checked;
}

// Reuses the item that is there, so filling the grid again allocates nothing new; a new item
// belongs to the grid.
void setText(QTableWidget& grid, int row, int column, const QString& text) {
    auto* item = grid.item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        grid.setItem(row, column, item);
    }
    item->setText(text);
}

void setCheck(QTableWidget& grid, int row, int column, bool on) {
    auto* item = grid.item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        grid.setItem(row, column, item);
    }
    // Leaving out the editable flag keeps text from being typed beside the box; the user can just
    // tick it.
    item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

QTableWidget* makeGrid(int rows, int columns, QWidget* parent) {
    auto* grid = new QTableWidget(rows, columns, parent);
    grid->verticalHeader()->setDefaultSectionSize(22);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

// The device and column grids keep their entries from row 1 on, below where a fixed header row
// would be; the widget has a header of its own, so row 0 is hidden rather than left open to
// typing that nothing would read.
QTableWidget* makeHeaderedGrid(int rows, int columns, QWidget* parent) {
    QTableWidget* grid = makeGrid(rows, columns, parent);
    grid->setRowHidden(0, true);
    grid->verticalHeader()->hide();
    return grid;
}

} // namespace

// Indexed by the column number of the main grids. The -1 marks the one column whose name is not a
// language text: column 17 gives "Error", while column 18 gives language text 916. A number
// outside 0 to 26 gives an empty string.
QString columnname(int column) {
    static const int texts[] = {110, 119, 114, 116, 132, 116, 115, 116, 133,
                                116, 134, 135, 136, 137, 124, 122, 123, -1,
                                916, 171, 880, 170, 919, 917, 918, 932, 933};
    if (column < 0 || column >= static_cast<int>(std::size(texts)))
        return {};
    return texts[column] < 0 ? QStringLiteral("Error") : langtext(texts[column]);
}

TOptionsDialog::TOptionsDialog(TOptions& options, QWidget* parent)
    : QDialog(parent), m_options(options) {
    setObjectName(QStringLiteral("Options"));
    setWindowTitle(QStringLiteral("Station Panel Options"));
    auto* layout = new QGridLayout(this);

    auto* dirs = new QGroupBox(this);
    // setcaptions finds the box by this object name and uses the result without a null test, so
    // the name must stay the same in both places.
    dirs->setObjectName(QStringLiteral("GroupBox1"));
    auto* dirsLayout = new QGridLayout(dirs);
    ButtonedEdit1 = new QLineEdit(dirs);
    auto* pick = new QPushButton(QStringLiteral("..."), dirs);
    LabeledEdit1 = new QLineEdit(dirs);
    LabeledEdit2 = new QLineEdit(dirs);
    LabeledEdit1->setReadOnly(true);
    LabeledEdit2->setReadOnly(true);
    dirsLayout->addWidget(new QLabel(langtext(19) + QLatin1Char(':'), dirs), 0, 0);
    dirsLayout->addWidget(ButtonedEdit1, 0, 1);
    dirsLayout->addWidget(pick, 0, 2);
    dirsLayout->addWidget(new QLabel(langtext(18) + QLatin1Char(':'), dirs), 1, 0);
    dirsLayout->addWidget(LabeledEdit1, 1, 1, 1, 2);
    dirsLayout->addWidget(new QLabel(langtext(56) + QLatin1Char(':'), dirs), 2, 0);
    dirsLayout->addWidget(LabeledEdit2, 2, 1, 1, 2);
    connect(pick, &QPushButton::clicked, this, [this] {
        const QString folder =
            QFileDialog::getExistingDirectory(this, langtext(19), ButtonedEdit1->text());
        // A cancelled folder dialog returns an empty string, which leaves the old entry in place.
        if (!folder.isEmpty())
            ButtonedEdit1->setText(QDir::toNativeSeparators(folder) + QDir::separator());
    });
    layout->addWidget(dirs, 0, 0, 1, 3);

    auto* lang = new QGroupBox(langtext(53), this);
    auto* langLayout = new QHBoxLayout(lang);
    Edit1 = new QLineEdit(lang);
    Edit1->setReadOnly(true);
    auto* change = new QPushButton(langtext(30), lang);
    langLayout->addWidget(Edit1);
    langLayout->addWidget(change);
    connect(change, &QPushButton::clicked, this, [this] { Button3Click(); });
    layout->addWidget(lang, 1, 0, 1, 3);

    auto* destBox = new QGroupBox(langtext(306) + QLatin1Char(':'), this);
    auto* destLayout = new QVBoxLayout(destBox);
    AdvStringGrid1 = makeGrid(destinationRows, 1, destBox);
    AdvStringGrid1->horizontalHeader()->hide();
    destLayout->addWidget(AdvStringGrid1);
    layout->addWidget(destBox, 2, 0);

    auto* devBox = new QGroupBox(langtext(912), this);
    auto* devLayout = new QVBoxLayout(devBox);
    AdvStringGrid2 = makeHeaderedGrid(deviceRows, 4, devBox);
    AdvStringGrid2->setHorizontalHeaderLabels(
        {langtext(326), langtext(327), langtext(205), langtext(209)});
    for (int c = 0; c < 2; ++c)
        AdvStringGrid2->setColumnWidth(c, 60);
    devLayout->addWidget(AdvStringGrid2);
    layout->addWidget(devBox, 2, 1);

    auto* colBox = new QGroupBox(langtext(127) + QLatin1Char(':'), this);
    auto* colLayout = new QVBoxLayout(colBox);
    AdvStringGrid3 = makeHeaderedGrid(columnRows, 3, colBox);
    AdvStringGrid3->setHorizontalHeaderLabels({QString(), langtext(914), langtext(913)});
    // Row r stands for column r - 1, since row 0 is hidden. Names end at column 26, so rows 28 to
    // 50 get an empty name.
    for (int r = 1; r < columnRows; ++r)
        setText(*AdvStringGrid3, r, 0, columnname(r - 1));
    colLayout->addWidget(AdvStringGrid3);
    layout->addWidget(colBox, 2, 2);

    auto* misc = new QWidget(this);
    auto* miscLayout = new QGridLayout(misc);
    Edit2 = new QLineEdit(misc);
    Edit2->setEchoMode(QLineEdit::Password);
    Edit3 = new QLineEdit(misc);
    miscLayout->addWidget(new QLabel(langtext(66), misc), 0, 0);
    miscLayout->addWidget(Edit2, 0, 1);
    miscLayout->addWidget(new QLabel(langtext(915), misc), 1, 0);
    miscLayout->addWidget(Edit3, 1, 1);
    auto* end = new QGroupBox(langtext(930), misc);
    auto* endLayout = new QGridLayout(end);
    CheckBox1 = new QCheckBox(langtext(931), end);
    CheckBox2 = new QCheckBox(langtext(934), end);
    Edit5 = new QLineEdit(end);
    endLayout->addWidget(CheckBox1, 0, 0, 1, 3);
    endLayout->addWidget(CheckBox2, 1, 0);
    endLayout->addWidget(Edit5, 1, 1);
    endLayout->addWidget(new QLabel(QStringLiteral("h"), end), 1, 2);
    miscLayout->addWidget(end, 0, 2, 2, 1);
    layout->addWidget(misc, 3, 0, 1, 3);

    auto* ok = new QPushButton(langtext(9), this);
    auto* cancel = new QPushButton(langtext(10), this);
    ok->setObjectName(QStringLiteral("Button1"));
    cancel->setObjectName(QStringLiteral("Button2"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons, 4, 0, 1, 3);
    connect(ok, &QPushButton::clicked, this, &TOptionsDialog::Button1Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(1100, 760);
}

// Filling the widgets at the show event rather than in the constructor means that edits dropped by
// Cancel do not come back when the same dialog is shown again.
void TOptionsDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    setcaptions();
    showoptions();
}

// Kept apart from the constructor because Button3Click calls it again after a language choice.
// Language text 0 is what appears as the language name.
void TOptionsDialog::setcaptions() {
    setWindowTitle(langtext(2) + QStringLiteral("  ") + TZVBasic::getversion());
    findChild<QGroupBox*>(QStringLiteral("GroupBox1"))->setTitle(langtext(15));
    Edit1->setText(langtext(0));
}

// Overwrites the widgets with the stored options, so edits not yet stored are lost. Rows beyond
// the stored entries are emptied too, as they may still hold earlier input.
void TOptionsDialog::showoptions() {
    const PanelOptions o = m_options.getoptions();
    ButtonedEdit1->setText(o.dirs.dbdir);
    LabeledEdit1->setText(o.dirs.progdir);
    LabeledEdit2->setText(o.dirs.localdir);
    // The stored password is never shown, not even as its length.
    Edit2->clear();
    Edit3->setText(o.statname);
    // Destinations appear as upper-case hexadecimal. The cast to unsigned keeps a negative value
    // from being printed with a minus sign: -1 shows as FFFFFFFF.
    for (int r = 0; r < destinationRows; ++r)
        setText(*AdvStringGrid1, r, 0,
                r < static_cast<int>(o.destinations.size())
                    ? QString::number(static_cast<uint32_t>(o.destinations[r]), 16).toUpper()
                    : QString());
    for (int r = 1; r < deviceRows; ++r) {
        const bool held = r - 1 < static_cast<int>(o.alertdevices.size());
        const AlertDevice d = held ? o.alertdevices[r - 1] : AlertDevice{};
        // The 16-bit id is shown as its high and low byte in decimal: id 258 (0x0102) gives 1 and
        // 2. Working on the unsigned form keeps the shift from bringing in a sign.
        const auto id = static_cast<uint16_t>(d.id);
        setText(*AdvStringGrid2, r, 0, held ? QString::number(id >> 8) : QString());
        setText(*AdvStringGrid2, r, 1, held ? QString::number(id & 0xFF) : QString());
        setCheck(*AdvStringGrid2, r, 2, held && (d.bits & 0x01));
        setCheck(*AdvStringGrid2, r, 3, held && (d.bits & 0x80));
    }
    // The two flags of a column lie side by side: column 5 uses entries 10 and 11 of visible and
    // is shown in grid row 6.
    for (int c = 0; c < PanelOptions::gridColumns; ++c) {
        setCheck(*AdvStringGrid3, c + 1, 1, o.visible[2 * c]);
        setCheck(*AdvStringGrid3, c + 1, 2, o.visible[2 * c + 1]);
    }
    CheckBox1->setChecked(o.extconfirm);
    CheckBox2->setChecked(o.autoconfirm);
    Edit5->setText(QString::number(o.autoconfirmtime));
}

// Moves whole rows, not just the key column, so texts and check marks stay together. An entry of
// the order is an old row counted from r: with r = 1 and an order of 2, 0, 1, old row 3 becomes
// row 1. The order has to name each row once, or items would be lost or set twice.
void TOptionsDialog::sortgrid(QTableWidget& grid, int c, int r) {
    if (c < 0 || c >= grid.columnCount() || r >= grid.rowCount())
        return;
    QStringList keys;
    for (int i = r; i < grid.rowCount(); ++i)
        keys << cellText(grid, i, c);
    const std::vector<int> order = sortOrder(keys);
    std::vector<std::vector<QTableWidgetItem*>> rows;
    for (int i = r; i < grid.rowCount(); ++i) {
        std::vector<QTableWidgetItem*> items;
        // takeItem hands the item over without deleting it, so it can be set again in its new row.
        // An empty cell gives null and stays empty.
        for (int col = 0; col < grid.columnCount(); ++col)
            items.push_back(grid.takeItem(i, col));
        rows.push_back(items);
    }
    for (size_t i = 0; i < order.size(); ++i)
        for (int col = 0; col < grid.columnCount(); ++col)
            grid.setItem(r + static_cast<int>(i), col, rows[order[i]][col]);
}

// An empty folder, the word "none" or a folder that does not exist ends the attempt with a
// warning; the dialog stays open and nothing has been stored by then.
void TOptionsDialog::Button1Click() {
    const QString folder = ButtonedEdit1->text().trimmed();
    if (folder.isEmpty() || folder == QStringLiteral("none") || !QDir(folder).exists()) {
        QMessageBox::warning(this, windowTitle(), langtext(55));
        return;
    }
    // Starting from the stored options keeps those that the dialog has no widget for, such as the
    // language and the reader's port.
    PanelOptions o = m_options.getoptions();
    o.dirs.dbdir = folder;
    const QString typed = Edit2->text();
    // Nothing typed keeps the password; typing the one it is keeps its stored form.
    if (!typed.isEmpty() && !passwordMatches(typed, o.password))
        o.password = hashPassword(typed);
    o.statname = Edit3->text();

    sortgrid(*AdvStringGrid1, 0, 0);
    QStringList cells;
    for (int r = 0; r < AdvStringGrid1->rowCount(); ++r)
        cells << cellText(*AdvStringGrid1, r, 0);
    o.destinations = parseDestinations(cells);

    // Sorting by the second byte first and then by the first orders the rows by both, provided
    // that sortOrder leaves rows with equal keys in their order. Swapping the two calls would make
    // the second byte the leading key.
    sortgrid(*AdvStringGrid2, 1, 1);
    sortgrid(*AdvStringGrid2, 0, 1);
    std::vector<AlertRow> rows;
    for (int r = 1; r < AdvStringGrid2->rowCount(); ++r)
        rows.push_back({cellText(*AdvStringGrid2, r, 0), cellText(*AdvStringGrid2, r, 1),
                        checked(*AdvStringGrid2, r, 2), checked(*AdvStringGrid2, r, 3)});
    o.alertdevices = parseAlertRows(rows);

    for (int c = 0; c < PanelOptions::gridColumns; ++c) {
        o.visible[2 * c] = checked(*AdvStringGrid3, c + 1, 1);
        o.visible[2 * c + 1] = checked(*AdvStringGrid3, c + 1, 2);
    }
    o.extconfirm = CheckBox1->isChecked();
    o.autoconfirm = CheckBox2->isChecked();
    bool ok = false;
    // Text that is no whole number, an empty field included, falls back to the default hours.
    const int hours = Edit5->text().trimmed().toInt(&ok);
    o.autoconfirmtime = ok ? hours : PanelOptions::autoConfirmDefault;
    // The store takes the values before the file is written, so a failed write brings a warning
    // while the running panel goes on with the new options. The dialog closes either way.
    m_options.setoptions(o);
    QString error;
    if (!m_options.writeoptions(&error))
        QMessageBox::warning(this, windowTitle(), error);
    // Shows what the store now holds and also clears the typed password from its field.
    showoptions();
    accept();
}

// The language goes into the store whatever the chooser returned, and Cancel in this dialog does
// not take it back. OK later writes it along with the rest, as Button1Click starts from the stored
// options.
void TOptionsDialog::Button3Click() {
    LanguageChooser chooser(TLanguage::instance(), this);
    chooser.exec();
    PanelOptions o = m_options.getoptions();
    o.language = TLanguage::instance().getlanguage();
    m_options.setoptions(o);
    setcaptions();
}
