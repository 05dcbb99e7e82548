#pragma once

#include "apps/history/statistics.h"
#include "apps/history/timestat.h"
#include "apps/history/ui/statisticsrun.h"

#include <QDialog>

#include <memory>
#include <vector>

class QAction;
class QBarSeries;
class QBarSet;
class QCategoryAxis;
class QChartView;
class QGraphicsSimpleTextItem;
class QLineSeries;
class QMenuBar;
class QPagedPaintDevice;
class QProgressBar;
class QPushButton;
class QValueAxis;

// The time statistics window "TimeStatistics": per hour, weekday, week, month or day of the
// year, the number of arrived transports that match the filter (bars) and their average duration
// in seconds (line). The first activation starts a run of its own statistics thread; the mode
// items switch views from the stored results without a new run.
class TTimeStatistics : public QDialog {
    Q_OBJECT

  public:
    TTimeStatistics(HistFilter& filter, const QString& historyPath, QWidget* parent = nullptr,
                    StatisticsOptions options = {});
    ~TTimeStatistics() override;

    void startrun();
    void PollerTimer();
    void Button1Click() { m_statistik.stop(); }
    void std1Click(QAction* clicked);
    void drawchart();
    bool printto(QPagedPaintDevice& device);
    void print1Click();

    Statistik& statistik() { return m_statistik; }
    const StatisticsResults& results() const { return m_results; }
    TimeView view() const;
    const TimeChart& chart() const { return m_chart; }
    bool running() const { return m_run->running(); }
    // The marks drawn on the bars, in the order of the bars that carry one, and those of the
    // line's points; a mark that found no free place is hidden.
    const std::vector<QGraphicsSimpleTextItem*>& barMarks() const { return m_barMarks; }
    const std::vector<QGraphicsSimpleTextItem*>& lineMarks() const { return m_lineMarks; }

    QMenuBar* MainMenu1 = nullptr;
    QAction* beenden1 = nullptr;
    QAction* start1 = nullptr;
    QAction* std1 = nullptr;
    QAction* tag1 = nullptr;
    QAction* week1 = nullptr;
    QAction* monat1 = nullptr;
    QAction* jahr1 = nullptr;
    QAction* print1 = nullptr;
    QChartView* Chart1 = nullptr;
    QBarSeries* Series1 = nullptr;
    QBarSet* Series1Bars = nullptr;
    QLineSeries* Series2 = nullptr;
    QCategoryAxis* Categories = nullptr;
    QValueAxis* LeftAxis = nullptr;
    QValueAxis* RightAxis = nullptr;
    QPushButton* Button1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void setCaptions();
    void clearseries();
    void centrebutton();
    void placemarks();
    void labelbars();
    void clearmarks();

    Statistik m_statistik;
    StatisticsResults m_results;
    TimeChart m_chart;
    // Bar index and its mark; the chart draws no percentages itself, so the window does. The
    // line's marks are the window's too, so that both kinds keep out of each other's way.
    std::vector<QGraphicsSimpleTextItem*> m_barMarks;
    std::vector<int> m_markedBars;
    std::vector<QGraphicsSimpleTextItem*> m_lineMarks;
    std::vector<int> m_markedPoints;
    QStringList m_labels;
    bool m_firstActivation = true;
    std::unique_ptr<StatisticsRun> m_run;
};
