/*
 * Builds the cross table window and carries a statistics run from the menu to the grid. startrun
 * sets the key mode and starts m_run, whose hooks lead back here: one places the progress bar and
 * the button over the grid, the other draws the finished matrix. Drawing hands the matrix to the
 * model and then fits the columns to its texts, and printing reads the same model.
 */
#include "apps/history/ui/crosstable.h"

#include "apps/history/crosstablemodel.h"
#include "shared/services/language.h"
#include "shared/ui/gridexportprint.h"

#include <QActionGroup>
#include <QDate>
#include <QHeaderView>
#include <QMenuBar>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The grid's cells as the window opens: wide enough for short keys and counts.
constexpr int usualWidth = 64;

} // namespace

TCrossTable::TCrossTable(HistFilter& filter, const QString& historyPath, QWidget* parent,
                         StatisticsOptions options)
    : QDialog(parent), m_statistik(filter, options) {
    setObjectName(QStringLiteral("CrossTable"));
    m_statistik.openhistory(historyPath);
    resize(800, 600);

    MainMenu1 = new QMenuBar(this);
    close1 = MainMenu1->addAction(QString());
    Start1 = MainMenu1->addAction(QString());
    QMenu* mode1 = MainMenu1->addMenu(QString());
    mode1->setObjectName(QStringLiteral("Mode1"));
    Device1 = mode1->addAction(QString());
    Destination1 = mode1->addAction(QString());
    // A QActionGroup is exclusive by default, so checking one mode unchecks the other. That is why
    // startrun and drawmatrix need to look at Destination1 alone.
    auto* modes = new QActionGroup(this);
    for (QAction* item : {Device1, Destination1}) {
        item->setCheckable(true);
        modes->addAction(item);
    }
    Destination1->setChecked(true);
    Print1 = MainMenu1->addAction(QString());
    connect(close1, &QAction::triggered, this, &QDialog::accept);
    connect(Start1, &QAction::triggered, this, &TCrossTable::startrun);
    connect(modes, &QActionGroup::triggered, this, &TCrossTable::Device1Click);
    connect(Print1, &QAction::triggered, this, &TCrossTable::Print1Click);

    m_model = new CrossTableModel(this);
    AdvStringGrid1 = new QTableView(this);
    AdvStringGrid1->setModel(m_model);
    AdvStringGrid1->horizontalHeader()->hide();
    AdvStringGrid1->verticalHeader()->hide();
    AdvStringGrid1->setSelectionMode(QAbstractItemView::ContiguousSelection);
    AdvStringGrid1->horizontalHeader()->setDefaultSectionSize(usualWidth);
    AdvStringGrid1->verticalHeader()->setDefaultSectionSize(20);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setMenuBar(MainMenu1);
    layout->addWidget(AdvStringGrid1);

    // The bar and the button are children of the grid and in no layout, so they lie over its cells
    // and placeoverlay has to position them by hand.
    ProgressBar1 = new QProgressBar(AdvStringGrid1);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->hide();
    Button1 = new QPushButton(AdvStringGrid1);
    Button1->hide();
    // Made after the bar and the button, because both are dereferenced here.
    m_run = std::make_unique<StatisticsRun>(
        m_statistik, *ProgressBar1, *Button1,
        StatisticsRun::Hooks{.place = [this] { placeoverlay(); },
                             .finished = [this] { drawmatrix(m_statistik.getmatrix()); }});
    setCaptions();
}

// Members go in reverse order of declaration, so m_run goes before m_statistik, which it was given
// by reference. The child widgets follow later, in the base class destructor.
TCrossTable::~TCrossTable() = default;

void TCrossTable::setCaptions() {
    setWindowTitle(langtext(220));
    close1->setText(langtext(101));
    Start1->setText(langtext(224));
    // The menu is kept in no field and is found by its object name. The name must stay the one set
    // in the constructor, or findChild returns null.
    findChild<QMenu*>(QStringLiteral("Mode1"))->setTitle(langtext(221));
    Device1->setText(langtext(222));
    Destination1->setText(langtext(223));
    Print1->setText(langtext(802));
    Button1->setText(langtext(10));
}

void TCrossTable::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    setCaptions();
}

// The resize in the constructor sends its event only when the window is shown, so the grid, the
// bar and the button exist by the time this runs.
void TCrossTable::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    placeoverlay();
}

// The button is sized to its caption first, since its width decides where it goes: in a grid 700
// wide, a button of 100 starts at 350 - 50 = 300. Its top at 30 leaves 10 pixels below the bar.
void TCrossTable::placeoverlay() {
    const int width = AdvStringGrid1->width();
    ProgressBar1->setGeometry(0, 0, width, 20);
    Button1->adjustSize();
    Button1->move(width / 2 - Button1->width() / 2, 30);
}

void TCrossTable::startrun() {
    // The mode is taken by the job the thread starts next; a running job keeps its own.
    m_statistik.setmode(Destination1->isChecked() ? MatrixKeys::Destinations
                                                  : MatrixKeys::Stations);
    m_run->start();
}

void TCrossTable::PollerTimer() { m_run->poll(); }

// The columns are measured from the model's cells, so the result has to be set first.
void TCrossTable::drawmatrix(StatisticsMatrix matrix) {
    m_model->setresult(std::move(matrix), !Destination1->isChecked());
    fitcolumns();
}

void TCrossTable::fitcolumns() {
    // Each result starts from the usual width; station keys and large counts widen the columns,
    // all alike. No count exceeds the total of all pairs, so its digits, each as wide as the
    // widest digit, hold every count; of the keys only the widest is measured as a cell. That
    // keeps the drawing of a thousand keys as quick as that of ten.
    const QFontMetrics fm(AdvStringGrid1->font());
    // A cell's text, its margins and the grid line beside it.
    const int line = AdvStringGrid1->showGrid() ? 1 : 0;
    const auto cell = [this, line](int column, int row) {
        return AdvStringGrid1->sizeHintForIndex(m_model->index(row, column)).width() + line;
    };
    int digit = 0;
    for (char16_t d = u'0'; d <= u'9'; ++d)
        digit = std::max(digit, fm.horizontalAdvance(QChar(d)));
    const QString total = m_model->celltext(1, 1);
    // The hint for the total's cell already contains its text, which is swapped here for as many
    // widest digits. For a total of 1234 that is 26 wide, with a hint of 32 and a digit of 7, this
    // gives 32 + 28 - 26 = 34.
    const int counts =
        cell(1, 1) + digit * static_cast<int>(total.size()) - fm.horizontalAdvance(total);
    // Columns 0 and 1 are left out here and measured on their own below. Without key columns
    // widestKey stays 0, and keys, then 0 too, has no effect on the maximum.
    int widestKey = 0;
    int keyText = 0;
    for (int column = 2; column < m_model->columnCount(); ++column) {
        const int text = fm.horizontalAdvance(m_model->celltext(column, 0));
        if (text > keyText) {
            keyText = text;
            widestKey = column;
        }
    }
    const int keys = widestKey > 0 ? cell(widestKey, 0) : 0;
    AdvStringGrid1->horizontalHeader()->setDefaultSectionSize(
        std::max({usualWidth, keys, counts, cell(1, 0)}));
    // Must follow the default size, which also resizes the columns already there and would
    // overwrite this width.
    AdvStringGrid1->setColumnWidth(0, std::max({usualWidth, keys, cell(0, 0), cell(0, 1)}));
}

// Any action other than Device1, even null, selects Destination1, so a direct call leaves exactly
// one mode checked too.
void TCrossTable::Device1Click(QAction* clicked) {
    Device1->setChecked(clicked == Device1);
    Destination1->setChecked(clicked != Device1);
}

bool TCrossTable::printto(QPagedPaintDevice& device) const {
    // The orientation has to be set before painting on the device begins.
    device.setPageOrientation(QPageLayout::Landscape);
    GridPrintOptions options;
    options.title = QStringLiteral("Zelva   ");
    options.date = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    options.columnWidths = {80, 64};
    return printgrid(device, m_model->table(), options) > 0;
}

void TCrossTable::Print1Click() {
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        printto(printer);
}
