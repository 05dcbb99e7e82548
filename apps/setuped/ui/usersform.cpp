/*
 * Shows the users as an editable table and saves, exports and prints them. The data sits in a
 * UsersGrid, and the table widget only mirrors it: an edit goes through cellchanged into the
 * UsersGrid, and the row is then written back from there. m_showing marks the window's own writes,
 * so that they are not taken for edits. loadsetup replaces the setup and the UsersGrid together,
 * and the first showing fills the table. The transfers with the plant are functions set from
 * outside.
 */
#include "apps/setuped/ui/usersform.h"

#include "apps/setuped/devicecache.h"
#include "apps/setuped/setupedlog.h"
#include "apps/setuped/setupedtexts.h"
#include "apps/setuped/usersexport.h"
#include "apps/setuped/usersgrid.h"
#include "platform/zvpath.h"
#include "shared/link/settingsfiles.h"
#include "shared/link/zvsetup.h"
#include "shared/services/language.h"
#include "shared/services/ui/placementkeeper.h"
#include "shared/ui/columnfit.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace userscolumns;

namespace {

constexpr QSize clientSize{1127, 736};
// Serves twice: as the starting width of the columns and, in columnwidths(), as the width the last
// column counts with in the printout.
constexpr int defaultColumnWidth = 70;
constexpr int rowHeight = 36;
// Pairs of column and least width, applied by showall on each full redraw.
constexpr std::pair<int, int> columnWidths[] = {
    {RowNumber, 50}, {Valid, 40}, {Aktiv, 35}, {Name, 250}};
const QString defaultPdfName = QStringLiteral("ZV2XUsers.pdf");

// The editors of the grid: a drop-down with "---" and the column's choices for that row in the
// pick-list columns, plain text elsewhere. Enter takes the edit and moves on to the next cell.
class PickListDelegate : public QStyledItemDelegate {
  public:
    using Choices = std::function<QStringList(int row, int column)>;
    PickListDelegate(Choices choices, QObject* parent)
        : QStyledItemDelegate(parent), m_choices(std::move(choices)) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        if (!ispicklist(index.column()))
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto* box = new QComboBox(parent);
        box->addItems(m_choices(index.row(), index.column()));
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* box = qobject_cast<QComboBox*>(editor);
        if (!box) {
            QStyledItemDelegate::setEditorData(editor, index);
            return;
        }
        // findText gives -1 for a text that is not among the choices. The max turns that into 0,
        // so the box opens on its first entry and not blank.
        box->setCurrentIndex(std::max(0, box->findText(index.data().toString())));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        // The choices are asked for per row and column, so the text is stored and not its index in
        // the list.
        if (auto* box = qobject_cast<QComboBox*>(editor))
            model->setData(index, box->currentText());
        else
            QStyledItemDelegate::setModelData(editor, model, index);
    }

  protected:
    // Handles Enter before the base class sees it. The edit is committed first, because closing
    // gives up the editor with its contents. Returning true keeps the base class from handling the
    // same key again, which would close the editor without the step to the next cell.
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* editor = qobject_cast<QWidget*>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                Q_EMIT commitData(editor);
                Q_EMIT closeEditor(editor, QAbstractItemDelegate::EditNextItem);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

  private:
    Choices m_choices;
};

void choosepdf(QPrinter& printer, const QString& path) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
}

} // namespace

TUsers::TUsers(const TLanguage& language, DeviceCache& cache, std::function<void()> loadcache,
               QWidget* parent)
    : QDialog(parent), MainMenu(new QMenuBar(this)), Grid(new QTableWidget(userCount, count, this)),
      m_language(language), m_cache(cache), m_loadcache(std::move(loadcache)),
      m_dataFolder(QString::fromUtf16(settingsfiles::noFolder)) {
    setObjectName(QString::fromUtf16(placementName));
    m_placement = new PlacementKeeper(*this, PlacementKeeper::SaveOn::Request);
    FileMenu = MainMenu->addMenu(QStringLiteral("Datei"));
    SortAndSave = FileMenu->addAction(QStringLiteral("Sort and Save"));
    LoadFromCc = FileMenu->addAction(QStringLiteral("Load From CC"));
    ProgramStations = FileMenu->addAction(QStringLiteral("Program Stations"));
    Quit = FileMenu->addAction(QStringLiteral("Quit"));
    ExportMenu = MainMenu->addMenu(QStringLiteral("Export"));
    ExportCsv = ExportMenu->addAction(QStringLiteral("CSV"));
    ExportExcel = ExportMenu->addAction(QStringLiteral("Excel"));
    Print = MainMenu->addAction(QStringLiteral("Print"));
    // Both entries stay off until setloadfromcc and setprogramstations bring a function to call.
    LoadFromCc->setEnabled(false);
    ProgramStations->setEnabled(false);

    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->verticalHeader()->hide();
    Grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Grid->verticalHeader()->setDefaultSectionSize(rowHeight);
    Grid->horizontalHeader()->setDefaultSectionSize(defaultColumnWidth);
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    Grid->horizontalHeader()->setDefaultAlignment(
        Qt::Alignment::fromInt(Qt::AlignCenter | Qt::TextWordWrap));
    Grid->horizontalHeader()->setMinimumHeight(rowHeight);
    Grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setMenuBar(MainMenu);
    layout->addWidget(Grid);
    resize(clientSize);

    // The lambda goes through m_grid each time an editor opens, so the choices come from the
    // current UsersGrid even after loadsetup has replaced it.
    Grid->setItemDelegate(new PickListDelegate(
        [this](int row, int column) { return m_grid->picklist(row, column); }, Grid));
    // Gives m_setup and m_grid their first objects. Other methods use m_grid without a null test,
    // so it must exist before a data folder is known.
    loadsetup(m_dataFolder, QString());

    connect(Grid, &QTableWidget::itemChanged, this, &TUsers::cellchanged);
    connect(SortAndSave, &QAction::triggered, this, &TUsers::sortandsave);
    connect(LoadFromCc, &QAction::triggered, this, [this] {
        if (m_loadfromcc)
            m_loadfromcc();
        // Shows the state at the moment the start function returns. For users merged later, TMain
        // passes refill to the transfer windows as a callback.
        refill();
    });
    connect(ProgramStations, &QAction::triggered, this, [this] {
        if (m_programstations)
            m_programstations();
    });
    // reject ends in done(), so quitting saves the window placement but does not save the users.
    connect(Quit, &QAction::triggered, this, &TUsers::reject);
    connect(ExportCsv, &QAction::triggered, this, [this] { exportdialog(false); });
    connect(ExportExcel, &QAction::triggered, this, [this] { exportdialog(true); });
    connect(Print, &QAction::triggered, this, &TUsers::printdialog);
}

TUsers::~TUsers() = default;

void TUsers::loadsetup(const QString& dataFolder, const QString& headline) {
    m_dataFolder = dataFolder;
    m_headline = headline;
    m_setup = std::make_unique<TSetup>(dataFolder, m_language);
    // Without a data folder the file's name would be relative to the current directory.
    if (dataFolder != QStringView(settingsfiles::noFolder))
        m_setup->loadsetup();
    // The UsersGrid is built on *m_setup, so a new TSetup needs a new UsersGrid, made after the
    // file is loaded.
    m_grid = std::make_unique<UsersGrid>(*m_setup, m_cache, m_language, m_loadcache);
    // Before the first showing there is nothing to redraw; showEvent does the filling then.
    if (m_activated)
        refill();
}

void TUsers::setloadfromcc(std::function<void()> start) {
    m_loadfromcc = std::move(start);
    // An empty function switches the entry off again.
    LoadFromCc->setEnabled(static_cast<bool>(m_loadfromcc));
}

void TUsers::setprogramstations(std::function<void()> start) {
    m_programstations = std::move(start);
    ProgramStations->setEnabled(static_cast<bool>(m_programstations));
}

// Only the first showing fills the table. Later ones skip the refill and show the rows as they
// stood when the window was closed.
void TUsers::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_activated)
        return;
    m_activated = true;
    refill();
    Grid->setFocus();
    settexts();
}

// Escape, Quit, the close button and TMain::closeEvent all arrive here, so this one place saves
// the placement for each of them.
void TUsers::done(int result) {
    m_placement->save();
    QDialog::done(result);
}

void TUsers::settexts() {
    setWindowTitle(m_language.gettext(setupedtexts::editUsers) + QStringLiteral(":    ") +
                   m_headline);
    SortAndSave->setText(m_language.gettext(userstexts::sortAndSave));
    LoadFromCc->setText(m_language.gettext(userstexts::loadFromCc));
    ProgramStations->setText(m_language.gettext(userstexts::programStations));
    Quit->setText(m_language.gettext(userstexts::quit));
    ExportMenu->setTitle(m_language.gettext(userstexts::exportMenu));
    ExportCsv->setText(m_language.gettext(userstexts::csv));
    ExportExcel->setText(m_language.gettext(userstexts::excel));
    Print->setText(m_language.gettext(userstexts::print));
}

void TUsers::refill() {
    m_grid->fill();
    showall();
}

// Works in two passes. clearContents deletes the items, so the first pass gives every cell a new
// one with its flags, and the second lets showrow write the values. The passes stay apart because
// showrow sets m_showing back to false when it returns, which would unguard the rest of the first
// pass.
void TUsers::showall() {
    m_showing = true;
    Grid->clearContents();
    Grid->setHorizontalHeaderLabels(m_grid->titles());
    for (int n = 0; n < userCount; ++n) {
        for (int c = 0; c < count; ++c) {
            auto* item = new QTableWidgetItem;
            if (c == RowNumber) {
                // Without the editable flag no editor opens on the row number.
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                item->setBackground(palette().button());
            } else if (ischeck(c)) {
                // These cells can be ticked but not edited as text, so a change in them is a
                // change of the check state.
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            }
            Grid->setItem(n, c, item);
        }
    }
    m_showing = false;
    for (int n = 0; n < userCount; ++n)
        showrow(n);
    for (const auto& [column, width] : columnWidths)
        Grid->setColumnWidth(column, width);
    // Those widths are the least: a title or a text of the rows in view that needs more gets
    // it, on screen and so on paper, where the printout takes the grid's widths.
    widencolumns(*Grid);
}

// Needs an item in every cell of the row, as showall creates them, because item() gives null for
// an empty cell. A row number from 0 to userCount - 1 is expected.
void TUsers::showrow(int n) {
    m_showing = true;
    const UserRow& row = m_grid->row(n);
    for (int c = 0; c < count; ++c) {
        QTableWidgetItem* item = Grid->item(n, c);
        if (ischeck(c))
            item->setCheckState(row[static_cast<size_t>(c)].checked ? Qt::Checked : Qt::Unchecked);
        else
            item->setText(row[static_cast<size_t>(c)].text);
    }
    m_showing = false;
}

// The table sends itemChanged for the user's edits and for the program's own writes alike. For
// example, a new name in row 3 goes to edittext(3, Name, ...), then showrow(3) rewrites the whole
// row, and the signals from that return at once because m_showing is set. Without the flag each
// write would come back as an edit.
void TUsers::cellchanged(QTableWidgetItem* item) {
    if (m_showing)
        return;
    const int n = item->row();
    const int c = item->column();
    if (ischeck(c))
        m_grid->clickcheck(n, c, item->checkState() == Qt::Checked);
    else
        m_grid->edittext(n, c, item->text());
    // The whole row is written back, so the table shows what the UsersGrid made of the edit,
    // including any effect on other cells of that row.
    showrow(n);
}

// Returns whether the users reached the file. TMain::closeEvent relies on this to keep the editor
// open after a failure.
bool TUsers::sortandsave() {
    // This text is the reason reported when no folder is set: the && below then stops before the
    // UsersGrid is asked, and nothing overwrites it.
    QString error = QStringLiteral("no data folder is set");
    const bool saved =
        m_dataFolder != QStringView(settingsfiles::noFolder) && m_grid->sortandsave(&error);
    if (!saved) {
        qCWarning(lcSetupEd).noquote() << QStringLiteral("The users were not saved: %1").arg(error);
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("The users were not saved: %1").arg(error));
    }
    // Saving can change the order of the rows, so the whole table is redrawn, but without fill(),
    // which refill would call first.
    showall();
    return saved;
}

bool TUsers::exportcsv(const QString& path, QString* error) {
    return usersexport::exportcsv(*m_grid, path, error);
}

bool TUsers::exportxlsx(const QString& path, QString* error) {
    return usersexport::exportxlsx(*m_grid, path, error);
}

std::vector<int> TUsers::columnwidths() const {
    std::vector<int> widths;
    for (int c = 0; c < count; ++c)
        widths.push_back(Grid->columnWidth(c));
    // The stretched last column counts as wide as a plain one, not as the rest of the window.
    widths.back() = defaultColumnWidth;
    return widths;
}

int TUsers::printto(QPrinter& printer, QString* error) {
    // Set here for both callers. In printdialog this comes after the dialog, so the printout is
    // landscape whatever orientation was picked there.
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setFullPage(true);
    const int last = m_grid->lastvalidrow();
    Grid->clearSelection();
    // Marks the rows from 0 to `last` in the table while the print runs; with last = 4 that is
    // five rows. A negative `last` means no valid row, and nothing is marked.
    if (last >= 0)
        Grid->setRangeSelected(QTableWidgetSelectionRange(0, 0, last, count - 1), true);
    const int pages = usersexport::print(printer, *m_grid, m_language, m_headline,
                                         QDate::currentDate(), columnwidths());
    Grid->clearSelection();
    if (pages == 0 && error)
        *error = QStringLiteral("the printer refused the job");
    return pages;
}

int TUsers::printtopdf(const QString& path, QString* error) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    choosepdf(printer, path);
    return printto(printer, error);
}

// `spreadsheet` sets only what the dialog starts with. The name filter selected when the dialog is
// accepted decides which format is written, so a user who came from the Excel entry can still
// choose csv.
void TUsers::exportdialog(bool spreadsheet) {
    const QString xlsxFilter = QStringLiteral("xlsx (*.xlsx)");
    const QString csvFilter = QStringLiteral("csv (*.csv)");
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({xlsxFilter, csvFilter});
    dialog.selectNameFilter(spreadsheet ? xlsxFilter : csvFilter);
    dialog.setDefaultSuffix(spreadsheet ? QStringLiteral("xlsx") : QStringLiteral("csv"));
    // The test for an empty list guards front() below, which needs at least one file.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().front();
    QString error;
    const bool written = dialog.selectedNameFilter() == xlsxFilter ? exportxlsx(path, &error)
                                                                   : exportcsv(path, &error);
    if (!written)
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("%1 could not be written: %2").arg(path, error));
}

void TUsers::printdialog() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    // Set up before the dialog is built, so that without a printer it opens on the PDF file.
    if (QPrinterInfo::availablePrinters().isEmpty())
        choosepdf(printer,
                  zvpath::join(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                               defaultPdfName));
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString error;
    if (printto(printer, &error) == 0)
        QMessageBox::warning(this, windowTitle(), error);
}
