#pragma once

#include "apps/history/statistics.h"
#include "apps/history/ui/statisticsrun.h"

#include <QDialog>

#include <memory>

class CrossTableModel;
class QAction;
class QMenuBar;
class QPagedPaintDevice;
class QProgressBar;
class QPushButton;
class QTableView;

// The cross table window "CrossTable": how many arrived transports went from which sender
// (columns) to which receiver (rows), counted by its own statistics thread. Start runs a job with
// the keys of the checked mode item; the poller draws the result once the thread rests. Closing
// the window during a run leaves the run going; its result shows at the next opening.
class TCrossTable : public QDialog {
    Q_OBJECT

  public:
    TCrossTable(HistFilter& filter, const QString& historyPath, QWidget* parent = nullptr,
                StatisticsOptions options = {});
    ~TCrossTable() override;

    void startrun();
    void PollerTimer();
    // Shows a result in the grid, its key texts as the mode item checked now says.
    void drawmatrix(StatisticsMatrix matrix);
    void Button1Click() { m_statistik.stop(); }
    void Device1Click(QAction* clicked);
    // Prints the grid landscape, fitted to the page width; false when the device took nothing.
    bool printto(QPagedPaintDevice& device) const;
    void Print1Click();

    Statistik& statistik() { return m_statistik; }
    const CrossTableModel& model() const { return *m_model; }
    bool running() const { return m_run->running(); }

    QMenuBar* MainMenu1 = nullptr;
    QAction* close1 = nullptr;
    QAction* Start1 = nullptr;
    QAction* Device1 = nullptr;
    QAction* Destination1 = nullptr;
    QAction* Print1 = nullptr;
    QTableView* AdvStringGrid1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* Button1 = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void setCaptions();
    void placeoverlay();
    void fitcolumns();

    Statistik m_statistik;
    CrossTableModel* m_model = nullptr;
    std::unique_ptr<StatisticsRun> m_run;
};
