#pragma once

#include "apps/history/exportcsv.h"
#include "apps/history/exportxlsx.h"
#include "shared/services/ui/zvmsg.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

class QPagedPaintDevice;
class QPrinter;
class QProgressBar;
class QWidget;

// What the main window gives its export and print; tests replace the dialogs.
struct ExportHooks {
    std::function<void(bool)> setlock;   // the window's job lock
    std::function<RowContext()> context; // as the grid draws its rows
    std::function<ExportParams()> params;
    // The file to write, asked with the filter and default suffix given; nothing when cancelled.
    std::function<std::optional<QString>(const QString& filter, const QString& suffix)> savepath;
    std::function<void(const QString&)> notice;
    std::function<bool(QPrinter&)> printdialog;
};

// The main window's export of the whole filtered history to a spreadsheet or a CSV file, in
// steps on a 10 ms timer with the message window's Cancel, and its print of the window itself.
// The job lock is held from the start of an export to its end, however it ends.
class THistExport : public QObject {
    Q_OBJECT

  public:
    static constexpr int pollInterval = 10;

    THistExport(QWidget& mainWindow, QProgressBar& progress, const HistFilter& filter,
                const QString& historyPath, ExportHooks hooks);

    void Export1Click();
    void CSVExport1Click();
    void ExportPollerTimer();
    void Print1Click();
    bool running() const { return m_running; }
    TZVMsg& message() { return m_message; }

    // The window as a picture scaled to the page, under a line with its title and the date.
    static bool printwindow(QWidget& window, QPagedPaintDevice& device);

    QTimer ExportPoller;

  private:
    void showmessage();
    void finish();
    void savelist();
    void notice(const QString& text);

    QWidget& m_window;
    QProgressBar& m_progress;
    QString m_historyPath;
    ExportHooks m_hooks;
    TZVMsg m_message;
    CsvExport m_csv;
    XlsxExport m_xlsx;
    bool m_csvMode = false;
    bool m_running = false;
    bool m_savePending = false;
};
