#pragma once

#include "apps/gateway/gatewayprogram.h"
#include "apps/gateway/sendstatistics.h"

#include <QWidget>

#include <functional>
#include <vector>

class PlacementKeeper;
class QLabel;
class QTableWidget;
class TLanguage;

// What the front window reads: the lines in use (port 0 first), the send path's counters and
// whether the message log in the shared data folder can be written (taken as writable when not
// given).
struct BivexFrontSource {
    std::function<std::vector<GatewayPortView>()> ports;
    std::function<SendCounters()> counters;
    std::function<bool()> dataFolderWritable;
};

// The gateway's operator view "BivexFront": one grid row per line with its port, zone, state,
// message rate and status. Above the grid, in the colours of a dead line, a bar says that the
// shared data folder cannot be written, for as long as that lasts. It is created hidden;
// closing it (Escape or the window's close button) only hides it and the gateway goes on.
// Shift+E shows the send statistics.
class TBivexFront : public QWidget {
    Q_OBJECT

  public:
    static constexpr int gridRows = maxGatewayPorts;
    static constexpr int gridColumns = 5;

    TBivexFront(BivexFrontSource source, TLanguage& language, QWidget* parent = nullptr);

    // Header texts and caption in the current language.
    void setcaptions();
    // Rows of the lines in use from the source; the others stay hidden. The data folder bar.
    void refresh();
    // Stores the placement in the program's placement file; failures are logged.
    void savePlacement() const;

    // How the send statistics reach the user; a message box unless a caller chooses otherwise.
    void setStatisticsShower(std::function<void(const QString&)> show);

    QTableWidget& grid() const { return *m_grid; }
    // The bar that says the shared data folder cannot be written; hidden while it can.
    QLabel& dataFolderBar() const { return *m_dataFolderBar; }

  Q_SIGNALS:
    // The user closed the window.
    void closedByUser();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    bool handleKey(const QKeyEvent& key);
    void fillRow(int row, const GatewayPortView& view);

    BivexFrontSource m_source;
    TLanguage& m_language;
    QLabel* m_dataFolderBar;
    QTableWidget* m_grid;
    std::function<void(const QString&)> m_showStatistics;
    PlacementKeeper* m_placement = nullptr;
};
