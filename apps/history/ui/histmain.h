#pragma once

#include "apps/history/columnoptions.h"
#include "apps/history/detaillines.h"
#include "apps/history/histfilter.h"
#include "apps/history/historypaging.h"
#include "apps/history/livegrids.h"
#include "apps/history/trsearch.h"
#include "apps/history/ui/exportcontrol.h"
#include "apps/history/ui/perfstat.h"
#include "shared/link/eventfiles.h"
#include "shared/link/eventreader.h"
#include "shared/link/mainprogramwatch.h"
#include "shared/link/properties.h"
#include "shared/link/zvsettings.h"
#include "shared/link/zvsetup.h"
#include "shared/model/zvdatetime.h"
#include "shared/services/ui/modalboxwatch.h"

#include <QMainWindow>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class PlacementKeeper;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QScrollBar;
class QSplitter;
class QTableView;
class QTableWidget;
class SendQueue;
class StatusFiles;
class TGfxStatus;
class TransportAccess;
class THistFilter;
class THistGridOptions;
class TransportModel;
class TCrossTable;
class TTimeStatistics;

// How the viewer is started; tests replace the clock, the monitor start and the prompts.
struct HistoryOptions {
    std::function<ZvDateTime()> now;
    // Starts "ZV20Sonde.exe" with the arguments from the program folder; false when it failed.
    std::function<bool(const QString& programFolder, const QStringList& arguments)> startMonitor;
    std::function<std::optional<QString>()> askPassword;
    std::function<void(const QString&)> notice;
    std::function<void(QDialog&)> showModal; // the filter and column dialogs
    SearchOptions search;
    // The export's file and print dialogs and notices, and those of the performance statistics.
    ExportHooks exports;
    PerfStatHooks performance;
};

// The history viewer's main window "Main": the paged transport grid with its scroll bar, the top
// bar, the detail panel, the menus and the four timers. The first activation reads the settings,
// opens the history, loads the setup and the stored filter and starts the one-second tick; the
// window closes itself once the main program's window "ZV20FrontEnd" is gone (at the fifth tick
// in a row without it). Every close saves "ZV20History.ini" and the filter file.
class FrozenColumns;

class TMain : public QMainWindow {
    Q_OBJECT

  public:
    static constexpr int updateInterval = 1000;
    static constexpr int filterDelay = 1000;
    static constexpr int pollInterval = 100;

    explicit TMain(HistoryOptions options = {}, QWidget* parent = nullptr);
    ~TMain() override;

    // The timers' work, for tests that do not wait for them.
    void UpdateTimerTimer();
    void FilterTimerTimer();
    void SearchPollerTimer();
    bool activated() const { return m_activated; }
    // Waits (processing events) until the search thread has delivered the page asked for last.
    bool waitForPage(int timeoutMs = 5000);

    void requestpage(PageRequest kind, uint32_t position = 0, bool forward = true);
    void refreshpage(bool forced);
    void startcanmonitor();
    transport getselected() const;
    void selectRow(int row);
    void rightClickRow(int row);

    // Controls, named as in the form, for the tests.
    QPushButton* BitBtn1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QCheckBox* CheckBox4 = nullptr;
    QCheckBox* CheckBox5 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* SearchState = nullptr;
    QTableView* AdvStringGrid1 = nullptr;
    // The grid's first four columns, kept in view over its left edge.
    static constexpr int frozenColumnCount = 4;
    QScrollBar* ScrollBar1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QSplitter* Splitter1 = nullptr;
    QWidget* Panel2 = nullptr;
    QTableWidget* AdvStringGrid2 = nullptr; // live zone grid
    QTableWidget* AdvStringGrid3 = nullptr; // live device grid
    QAction* Filter1 = nullptr;
    QAction* ColumnSettings1 = nullptr;

    const TransportModel& model() const { return *m_model; }
    const HistoryPaging& paging() const { return m_paging; }
    ColumnOptions& columns() { return m_columns; }
    HistFilter* filter() const { return m_filter.get(); }
    THistFilter* filterDialog() const { return m_filterDialog.get(); }
    void Filter1Click();
    void ColumnSettings1Click();
    // The statistics windows, shown modally one at a time under the job lock. While the lock is
    // held by them or by an export, paging requests are dropped.
    void TimeStatistics1Click();
    void CrossTable1Click();
    bool joblock() const { return m_jobLock; }
    TCrossTable* crosstable() const { return m_crossTable.get(); }
    TTimeStatistics* timestatistics() const { return m_timeStatistics.get(); }
    // Export, print and the performance statistics.
    void PerformanceStatistics1Click();
    THistExport* exporter() const { return m_export.get(); }
    TPerformanceStat* performancestat() const { return m_perfStat.get(); }

    // The live grids: form row r of a grid is its widget row r - 1.
    void AdvStringGrid2ClickCell(int row);
    void AdvStringGrid3ClickCell(int row);
    void showdevicestate(int row, bool clicked);
    const livegrids::ZoneGrid& zonegrid() const { return m_zones; }
    const livegrids::DeviceGrid* devicegrid() const { return m_devices.get(); }
    TGfxStatus* gfxstatus() const { return m_gfxStatus.get(); }

  Q_SIGNALS:
    void closed();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void buildControls();
    void buildMenu();
    void firstActivation();
    void setCaptions();
    void applycolumns(bool hideSpare);
    void fitrows();
    void showpage();
    void showdetails();
    void submit(const SearchJob& job);
    void CheckBox4Click();
    void updatelivegrids();
    void showzoneevents(uint8_t zone, bool fromDetails);
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);
    void savesettings();
    void showstatistics(QDialog* window);
    void notice(const QString& text);
    ZvDateTime now() const;

    HistoryOptions m_options;
    TSettings m_settings;
    properties m_props;
    QString m_localdir;
    std::unique_ptr<HistFilter> m_filter;
    std::unique_ptr<TrSearch> m_search;
    std::unique_ptr<TSetup> m_setup;
    std::unique_ptr<EventFiles> m_eventFiles;
    std::unique_ptr<EventReader> m_events;
    std::unique_ptr<THistFilter> m_filterDialog;
    std::unique_ptr<THistGridOptions> m_gridOptions;
    EventTexts m_eventTexts;
    QStringList m_memo;
    TransportModel* m_model = nullptr;
    HistoryPaging m_paging;
    ColumnOptions m_columns;
    HistorySettings m_stored;
    SearchPage m_page;

    QTimer m_updateTimer;
    QTimer m_filterTimer;
    QTimer m_searchPoller;
    // Probed at every update tick: the window closes once the main program is gone.
    MainProgramWatch m_mainProgram{[this] { return m_settings.frontendrunning(); }};
    // Closes a box of the program's own once the main program is gone.
    ModalBoxWatch m_modalBoxes{m_mainProgram};
    bool m_activated = false;
    bool m_firstUpdate = true;
    uint8_t m_ticks = 0;
    bool m_userScrolling = false;
    bool m_applyingColumns = false;
    FrozenColumns* m_frozen = nullptr;
    uint32_t m_lastRightTan = 0;
    std::unique_ptr<StatusFiles> m_statusFiles;
    std::unique_ptr<TransportAccess> m_history;
    std::unique_ptr<SendQueue> m_sends;
    std::unique_ptr<TGfxStatus> m_gfxStatus;
    livegrids::ZoneGrid m_zones;
    std::unique_ptr<livegrids::DeviceGrid> m_devices;
    int m_deviceRow = 1;
    uint8_t m_eventZone = 0;
    bool m_eventZoneKnown = false;
    bool m_jobLock = false;
    std::unique_ptr<TCrossTable> m_crossTable;
    // The main window's, then the statistics windows' once they are made.
    std::vector<PlacementKeeper*> m_placements;
    std::unique_ptr<TTimeStatistics> m_timeStatistics;
    std::unique_ptr<THistExport> m_export;
    std::unique_ptr<TPerformanceStat> m_perfStat;
};
