/*
 * Lets the user pick a period and daily peak hours, has m_stat work through the history in
 * timer-driven slices, and shows the total or the peak result in a grid that can be printed or
 * saved as an Excel file. Button2Click checks the input and starts the timer, StatistikTimer runs
 * one slice per tick, and showperformance fills the grid after the last one. Switching between
 * total and peak only redraws from m_stat, without a new calculation. Print and export take their
 * cells from the grid, so they give what is on display.
 */
#include "apps/history/ui/perfstat.h"

#include "apps/history/datetimetext.h"
#include "apps/history/perfstatgrid.h"
#include "shared/model/zvbasic.h"
#include "shared/model/zvclock.h"
#include "shared/services/language.h"
#include "shared/services/ui/placementkeeper.h"
#include "shared/ui/columnfit.h"
#include "shared/ui/gridexportprint.h"
#include "shared/ui/xlsxfile.h"

#include <QDateTimeEdit>
#include <QFileDialog>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Gives the time as a fraction of the day: 15:00 is 54,000,000 ms of 86,400,000, so 0.625. The
// cast to double keeps the division from being cut to whole numbers.
double timeofday(const QTime& time) { return time.msecsSinceStartOfDay() / double(msecsPerDay); }

} // namespace

TPerformanceStat::TPerformanceStat(const QString& historyPath, const QString& dbdir,
                                   QWidget* parent, PerfStatHooks hooks)
    : QDialog(parent), m_hooks(std::move(hooks)),
      m_stat(std::make_unique<PerformanceStat>(historyPath, dbdir)) {
    setObjectName(QStringLiteral("PerformanceStat"));
    // With SaveOn::Request the placement is stored when done() asks for it.
    m_placement = new PlacementKeeper(*this, PlacementKeeper::SaveOn::Request);
    setModal(true);
    resize(1100, 420);
    auto* panel = new QGridLayout;
    // The index ties things together: label i stands above fields[i] below and gets texts[i] in
    // setcaptions, so the three lists must keep the same order.
    for (int i = 0; i < 5; ++i)
        m_labels << new QLabel(this);
    DateTimePicker1 = new QDateTimeEdit(this);
    DateTimePicker2 = new QDateTimeEdit(this);
    DateTimePicker3 = new QDateTimeEdit(this);
    DateTimePicker4 = new QDateTimeEdit(this);
    for (QDateTimeEdit* date : {DateTimePicker1, DateTimePicker2}) {
        date->setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
        date->setCalendarPopup(true);
    }
    for (QDateTimeEdit* time : {DateTimePicker3, DateTimePicker4})
        time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    DateTimePicker1->setTime(QTime(0, 0));
    DateTimePicker2->setTime(QTime(23, 59, 59));
    // The peak hours start as 10:00 to 15:00. Unlike the two period pickers, these are not
    // overwritten by firstactivation.
    DateTimePicker3->setTime(QTime(10, 0));
    DateTimePicker4->setTime(QTime(15, 0));
    Edit1 = new QLineEdit(this);
    Edit1->setReadOnly(true);
    // Connected after Edit1 exists, because the handler writes to it.
    for (QDateTimeEdit* date : {DateTimePicker1, DateTimePicker2})
        connect(date, &QDateTimeEdit::dateTimeChanged, this,
                &TPerformanceStat::DateTimePicker1Change);
    const QList<QWidget*> fields = {DateTimePicker1, DateTimePicker2, DateTimePicker3,
                                    DateTimePicker4, Edit1};
    for (int i = 0; i < 5; ++i) {
        panel->addWidget(m_labels[i], 0, i);
        panel->addWidget(fields[i], 1, i);
    }
    auto* display = new QGroupBox(this);
    display->setObjectName(QStringLiteral("RadioGroup1"));
    auto* radios = new QVBoxLayout(display);
    Total = new QRadioButton(display);
    Peak = new QRadioButton(display);
    radios->addWidget(Total);
    radios->addWidget(Peak);
    Total->setChecked(true);
    // One connection is enough: the two buttons exclude each other, so Total toggles whichever is
    // clicked. It is made after setChecked, as showperformance uses the grid, progress bar and
    // Button2, which do not exist yet at this point.
    connect(Total, &QRadioButton::toggled, this, &TPerformanceStat::showperformance);
    panel->addWidget(display, 0, 5, 2, 1);
    Button2 = new QPushButton(this);
    QFont bold = Button2->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 4);
    Button2->setFont(bold);
    panel->addWidget(Button2, 0, 6, 2, 1);

    AdvStringGrid1 = new QTableWidget(0, 15, this);
    // The small grid font of the main window, so that "100.00%" fits its narrow column.
    AdvStringGrid1->setFont(QFont(QStringLiteral("Arial"), 8));
    AdvStringGrid1->verticalHeader()->hide();
    AdvStringGrid1->horizontalHeader()->setMinimumHeight(44);
    // Two lines of title in the narrow columns rather than cut words.
    AdvStringGrid1->horizontalHeader()->setDefaultAlignment(
        Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    AdvStringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The grid has 15 columns, but the ones from perfColumnCount on are never filled and stay
    // hidden.
    for (int column = perfColumnCount; column < 15; ++column)
        AdvStringGrid1->setColumnHidden(column, true);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->hide();
    Button1 = new QPushButton(this);
    Button3 = new QPushButton(this);
    Button4 = new QPushButton(this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ProgressBar1, 1);
    buttons->addStretch();
    for (QPushButton* b : {Button3, Button4, Button1})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(panel);
    layout->addWidget(AdvStringGrid1, 1);
    layout->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &TPerformanceStat::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TPerformanceStat::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TPerformanceStat::Button4Click);
    Statistik.setInterval(tickInterval);
    connect(&Statistik, &QTimer::timeout, this, &TPerformanceStat::StatistikTimer);
    // Comes last because it writes to nearly all the controls made above.
    setcaptions();
}

TPerformanceStat::~TPerformanceStat() = default;

// Runs in the constructor and again before each table is filled, where it also puts the column
// widths back to their built-in values.
void TPerformanceStat::setcaptions() {
    setWindowTitle(langtext(950) + QStringLiteral("   ") + TZVBasic::getversion());
    const int texts[] = {951, 952, 953, 954, 966};
    for (int i = 0; i < 5; ++i)
        m_labels[i]->setText(langtext(texts[i]));
    // The group box has no member; it is found by the object name set in the constructor, so the
    // two strings must stay equal.
    findChild<QGroupBox*>(QStringLiteral("RadioGroup1"))->setTitle(langtext(967));
    Total->setText(langtext(965));
    Peak->setText(langtext(968));
    Button2->setText(langtext(955));
    Button1->setText(langtext(101));
    Button3->setText(langtext(802));
    Button4->setText(langtext(803));
    AdvStringGrid1->setHorizontalHeaderLabels(perftitles());
    for (int column = 0; column < perfColumnCount; ++column)
        AdvStringGrid1->setColumnWidth(column, perfwidths()[static_cast<size_t>(column)]);
}

void TPerformanceStat::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The defaults are set at the first show only, so a period the user entered survives hiding
    // and showing the dialog again.
    if (!m_activated)
        firstactivation();
}

void TPerformanceStat::firstactivation() {
    m_activated = true;
    const PerfRange month = previousmonth(m_hooks.now ? m_hooks.now() : zvclock::now());
    DateTimePicker1->setDateTime(toQDateTime(month.start));
    DateTimePicker2->setDateTime(toQDateTime(month.end));
    // The change signal is sent only when a picker's value really changes, so the day count is
    // written here in any case.
    DateTimePicker1Change();
}

// Accepting, Escape and closing the window all end here, so the placement is saved whichever way
// the dialog is left.
void TPerformanceStat::done(int result) {
    m_placement->save();
    QDialog::done(result);
}

void TPerformanceStat::notice(const QString& text) {
    if (m_hooks.notice)
        m_hooks.notice(text);
    else
        QMessageBox::warning(this, windowTitle(), text);
}

// Pickers 1 and 2 give date and time of the period; of pickers 3 and 4 only the time of day
// counts.
PerfRange TPerformanceStat::range() const {
    return {fromQDateTime(DateTimePicker1->dateTime()), fromQDateTime(DateTimePicker2->dateTime()),
            timeofday(DateTimePicker3->time()), timeofday(DateTimePicker4->time())};
}

void TPerformanceStat::DateTimePicker1Change() {
    Edit1->setText(QString::number(rangedays(range())));
}

void TPerformanceStat::Button2Click() {
    const PerfRange wanted = range();
    // An empty period or empty peak hours end the click before m_stat is touched, so an earlier
    // result stays as it is.
    switch (checkrange(wanted)) {
    case PerfRangeCheck::EmptyPeriod:
        notice(langtext(969));
        return;
    case PerfRangeCheck::EmptyPeak:
        notice(langtext(970));
        return;
    case PerfRangeCheck::Good:
        break;
    }
    if (!m_stat->start(wanted)) {
        notice(QStringLiteral("Read-Error!"));
        return;
    }
    // The work goes on in timer ticks, which leaves the window responsive. showperformance enables
    // the button and hides the bar again.
    Button2->setEnabled(false);
    ProgressBar1->show();
    Statistik.start();
}

void TPerformanceStat::StatistikTimer() {
    // Read before slice(), which may move on to the next pass; the error check below is meant for
    // the pass this tick began with.
    const int pass = m_stat->pass();
    const bool done = m_stat->slice();
    if (pass == 1 && m_stat->readerror())
        notice(QStringLiteral("Read-Error!"));
    ProgressBar1->setRange(0, static_cast<int>(std::min<int64_t>(m_stat->maximum(), INT_MAX)));
    // QProgressBar ignores values outside its range, so the position is held to the maximum: 120
    // of 100 still shows a full bar.
    ProgressBar1->setValue(static_cast<int>(std::min(m_stat->position(), m_stat->maximum())));
    if (!done)
        return;
    Statistik.stop();
    showperformance();
}

// Reads titles and cells back from the grid as formatted text. Before the first calculation the
// table has titles but no rows, and a cell without an item becomes an empty text.
GridTable TPerformanceStat::shown() const {
    GridTable table;
    for (int column = 0; column < perfColumnCount; ++column)
        table.titles << AdvStringGrid1->horizontalHeaderItem(column)->text();
    for (int row = 0; row < AdvStringGrid1->rowCount(); ++row) {
        std::vector<GridCell> cells;
        for (int column = 0; column < perfColumnCount; ++column) {
            const QTableWidgetItem* item = AdvStringGrid1->item(row, column);
            cells.push_back(GridCell::textcell(item ? item->text() : QString()));
        }
        table.rows.push_back(std::move(cells));
    }
    return table;
}

void TPerformanceStat::showperformance() {
    ProgressBar1->hide();
    Button2->setEnabled(true);
    const bool peak = !Total->isChecked();
    const std::optional<GridTable> table =
        performancetable(peak ? m_stat->peak() : m_stat->total(), m_stat->range(), peak);
    // Without a table the grid keeps its present content; the bar and Button2 have been reset
    // already.
    if (!table)
        return;
    AdvStringGrid1->clearContents();
    // Resetting the widths first lets a column that was widened for an earlier table become narrow
    // again.
    setcaptions();
    // The rows must exist before setItem is called for them. The table owns the new items, and the
    // next clearContents deletes them.
    AdvStringGrid1->setRowCount(static_cast<int>(table->rows.size()));
    for (int row = 0; row < AdvStringGrid1->rowCount(); ++row)
        for (int column = 0; column < perfColumnCount; ++column) {
            auto* item = new QTableWidgetItem(
                table->rows[static_cast<size_t>(row)][static_cast<size_t>(column)].text);
            item->setTextAlignment(column == 0 ? Qt::AlignLeft | Qt::AlignVCenter
                                               : Qt::AlignRight | Qt::AlignVCenter);
            AdvStringGrid1->setItem(row, column, item);
        }
    // The built-in widths are the least; "100.00%" and long zone names widen their columns.
    widencolumns(*AdvStringGrid1);
}

// Returns true only if printgrid reports more than 0. The title takes its period from m_stat, and
// the peak hours are added when Peak is chosen.
bool TPerformanceStat::printto(QPagedPaintDevice& device) const {
    const PerfRange r = m_stat->range();
    GridPrintOptions options;
    options.title = langtext(950) + QStringLiteral(": ") + datetimetext(r.start) +
                    QStringLiteral(" - ") + datetimetext(r.end);
    if (Peak->isChecked())
        options.title += QStringLiteral("    ") + langtext(968) + QStringLiteral(": ") +
                         clocktext(r.peakStart) + QStringLiteral(" - ") + clocktext(r.peakEnd);
    options.date = datetimetext(zvclock::now());
    // The print uses the built-in widths, not the ones widencolumns set on screen.
    options.columnWidths.assign(perfwidths().begin(), perfwidths().end());
    return printgrid(device, shown(), options) > 0;
}

void TPerformanceStat::Button3Click() {
    QPrinter printer(QPrinter::HighResolution);
    // Set before the dialog opens, so that landscape is the preset the user can still change.
    printer.setPageOrientation(QPageLayout::Landscape);
    const bool accepted = m_hooks.printdialog
                              ? m_hooks.printdialog(printer)
                              : QPrintDialog(&printer, this).exec() == QDialog::Accepted;
    // A cancelled dialog ends quietly; only a failed print brings the notice.
    if (accepted && !printto(printer))
        notice(langtext(291) + printer.outputFileName());
}

void TPerformanceStat::Button4Click() {
    const QString filter = QStringLiteral("Excel (*.xlsx)");
    const std::optional<QString> path =
        m_hooks.savepath ? m_hooks.savepath()
                         : std::optional<QString>(
                               QFileDialog::getSaveFileName(this, QString(), QString(), filter));
    // A cancelled file dialog returns an empty path, while a hook can also return no path; both
    // end without a notice.
    if (!path || path->isEmpty())
        return;
    QString error;
    if (!writexlsxfile(*path, shown(), QStringLiteral("Sheet1"), &error))
        notice(langtext(291) + error);
}
