#pragma once

#include "apps/history/perfstat.h"
#include "shared/ui/gridexporttable.h"

#include <QDialog>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class PlacementKeeper;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPagedPaintDevice;
class QPrinter;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableWidget;

// What the window asks of the user; tests answer without dialogs.
struct PerfStatHooks {
    std::function<ZvDateTime()> now;
    std::function<void(const QString&)> notice;
    std::function<std::optional<QString>()> savepath;
    std::function<bool(QPrinter&)> printdialog;
};

// The modal "Performance Statistics" window: a date range and a daily peak window, Recalculate
// runs the two passes in 10 ms ticks, and the grid shows the Total or the Peak block. Print and
// export (".xlsx") take the grid as shown.
class TPerformanceStat : public QDialog {
    Q_OBJECT

  public:
    static constexpr int tickInterval = 10;

    TPerformanceStat(const QString& historyPath, const QString& dbdir, QWidget* parent = nullptr,
                     PerfStatHooks hooks = {});
    ~TPerformanceStat() override;

    void Button2Click();
    void StatistikTimer();
    void showperformance();
    void DateTimePicker1Change();
    bool printto(QPagedPaintDevice& device) const;
    void Button3Click();
    void Button4Click();
    PerfRange range() const;
    const PerformanceStat& statistics() const { return *m_stat; }

    QDateTimeEdit* DateTimePicker1 = nullptr;
    QDateTimeEdit* DateTimePicker2 = nullptr;
    QDateTimeEdit* DateTimePicker3 = nullptr;
    QDateTimeEdit* DateTimePicker4 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QRadioButton* Total = nullptr;
    QRadioButton* Peak = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QTableWidget* AdvStringGrid1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QTimer Statistik;

  protected:
    void showEvent(QShowEvent* event) override;
    // Close, Escape and the title bar all end here: the placement is stored each time.
    void done(int result) override;

  private:
    void setcaptions();
    void firstactivation();
    void notice(const QString& text);
    GridTable shown() const;

    PerfStatHooks m_hooks;
    std::unique_ptr<PerformanceStat> m_stat;
    bool m_activated = false;
    PlacementKeeper* m_placement = nullptr;
    QList<QLabel*> m_labels;
};
