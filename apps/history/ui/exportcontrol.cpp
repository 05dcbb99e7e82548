/*
 * Drives the spreadsheet export, the CSV export and the print of the window, with one export at a
 * time. A click takes the job lock and starts the exporter; after that each timer tick checks for
 * a cancel, advances one step and moves the progress bar. The CSV exporter gets its path before it
 * starts, while for a spreadsheet savelist asks for it after the last step. A started export ends
 * in finish, which stops the timer and releases the lock.
 */
#include "apps/history/ui/exportcontrol.h"

#include "apps/history/exportrows.h"
#include "shared/services/language.h"

#include <QDateTime>
#include <QFileDialog>
#include <QLocale>
#include <QMessageBox>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>

#include <algorithm>

namespace {

const QString spreadsheetFilter = QStringLiteral("Excel (*.xlsx)");
const QString csvFilter = QStringLiteral("CSV (*.csv)");

} // namespace

THistExport::THistExport(QWidget& mainWindow, QProgressBar& progress, const HistFilter& filter,
                         const QString& historyPath, ExportHooks hooks)
    : m_window(mainWindow), m_progress(progress), m_historyPath(historyPath),
      m_hooks(std::move(hooks)), m_message(&mainWindow), m_csv(filter), m_xlsx(filter) {
    ExportPoller.setInterval(pollInterval);
    connect(&ExportPoller, &QTimer::timeout, this, &THistExport::ExportPollerTimer);
}

void THistExport::notice(const QString& text) {
    if (m_hooks.notice)
        m_hooks.notice(text);
    else
        QMessageBox::warning(&m_window, QString(), text);
}

void THistExport::showmessage() {
    m_message.setlinetext(0, 287);
    m_message.setlinetext(1, 288);
    m_message.setlinetext(2, 289);
    m_message.setline(3, QString());
    m_message.setline(4, QString());
    m_message.showmsg(langtext(290), langtext(10));
    m_progress.setRange(0, 100);
    m_progress.setValue(0);
}

void THistExport::Export1Click() {
    if (m_running)
        return;
    // setlock, params and context are called without a test and have no fallback, unlike the
    // dialog hooks. An empty std::function throws when called, so the owner must supply all three.
    m_hooks.setlock(true);
    m_running = true;
    m_csvMode = false;
    m_savePending = false;
    showmessage();
    m_xlsx.start(m_historyPath, m_hooks.params(), m_hooks.context());
    ExportPoller.start();
}

void THistExport::CSVExport1Click() {
    if (m_running)
        return;
    m_hooks.setlock(true);
    const std::optional<QString> path = m_hooks.savepath
                                            ? m_hooks.savepath(csvFilter, QStringLiteral("csv"))
                                            : std::optional<QString>(QFileDialog::getSaveFileName(
                                                  &m_window, QString(), QString(), csvFilter));
    // m_running is not set yet, so only the lock has to be undone. The hook reports a cancel as no
    // value and the Qt dialog as an empty string, hence both tests.
    if (!path || path->isEmpty()) {
        m_hooks.setlock(false);
        return;
    }
    m_running = true;
    m_csvMode = true;
    showmessage();
    if (!m_csv.start(m_historyPath, *path, m_hooks.params(), m_hooks.context(), exporttitles())) {
        finish();
        notice(langtext(291) + m_csv.error());
        return;
    }
    // The first step is taken at once. If it completes the export, finish has already run and the
    // timer must not be started again.
    ExportPollerTimer();
    if (m_running)
        ExportPoller.start();
}

void THistExport::finish() {
    ExportPoller.stop();
    m_message.hidemsg();
    m_running = false;
    m_hooks.setlock(false);
}

void THistExport::ExportPollerTimer() {
    if (!m_running)
        return;
    const bool cancelled = !m_message.isactive();
    if (m_csvMode) {
        // Cancelling does not leave the function: step is still called, and the export ends by the
        // normal way once it returns true.
        if (cancelled)
            m_csv.abort();
        const bool complete = m_csv.step();
        m_progress.setValue(m_csv.progress());
        if (!complete)
            return;
        // Comes before the notice, because a message box runs its own event loop, in which a timer
        // still running would step the finished export again.
        finish();
        if (m_csv.failed())
            notice(langtext(291) + m_csv.error());
        return;
    }
    // The tick whose step returns true only sets m_savePending, and the next one saves. If the
    // third step is the last, saving starts on tick 4, and the event loop can draw the final
    // progress in between.
    if (!m_savePending) {
        if (cancelled)
            m_xlsx.abort();
        m_savePending = m_xlsx.step();
        m_progress.setValue(m_xlsx.progress());
        return;
    }
    // Cleared, and the timer stopped, before savelist opens its file dialog, since ticks would go
    // on arriving while that is open.
    m_savePending = false;
    finish();
    savelist();
}

void THistExport::savelist() {
    if (m_xlsx.truncated())
        notice(langtext(285));
    const std::optional<QString> path =
        m_hooks.savepath ? m_hooks.savepath(spreadsheetFilter, QStringLiteral("xlsx"))
                         : std::optional<QString>(QFileDialog::getSaveFileName(
                               &m_window, QString(), QString(), spreadsheetFilter));
    if (!path || path->isEmpty()) {
        m_xlsx.discard();
        return;
    }
    QString error;
    if (!m_xlsx.save(*path, exporttitles(), &error))
        notice(langtext(291) + error);
}

// An empty picture returns before the painter begins, so nothing is started on the device.
// Otherwise the result is that of ending the painter.
bool THistExport::printwindow(QWidget& window, QPagedPaintDevice& device) {
    const QPixmap picture = window.grab();
    QPainter painter;
    if (picture.isNull() || !painter.begin(&device))
        return false;
    // The window's title and the date above the picture, as text, so that a printout says what
    // it shows and when.
    const QRect page = painter.viewport();
    QFont font = painter.font();
    font.setPointSize(10);
    painter.setFont(font);
    // Measured after the font is set: a point size follows the device's resolution, so the strip's
    // height in device pixels does too.
    const int line = painter.fontMetrics().height() * 2;
    painter.drawText(QRect(page.left(), page.top(), page.width(), line),
                     Qt::AlignLeft | Qt::AlignVCenter, window.windowTitle());
    painter.drawText(
        QRect(page.left(), page.top(), page.width(), line), Qt::AlignRight | Qt::AlignVCenter,
        QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat));
    const QRect area(page.left(), page.top() + line, page.width(), page.height() - line);
    // The smaller of the two ratios decides. A picture of 1200 by 800 in an area of 3000 by 1600
    // is doubled to 2400 by 1600 and leaves 600 free at the right.
    const QSize scaled = picture.size().scaled(area.size(), Qt::KeepAspectRatio);
    painter.drawPixmap(QRect(area.topLeft(), scaled), picture);
    return painter.end();
}

void THistExport::Print1Click() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    const bool accepted = m_hooks.printdialog
                              ? m_hooks.printdialog(printer)
                              : QPrintDialog(&printer, &m_window).exec() == QDialog::Accepted;
    if (accepted && !printwindow(m_window, printer))
        notice(langtext(291) + printer.outputFileName());
}
