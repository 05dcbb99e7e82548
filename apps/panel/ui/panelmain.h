#pragma once

#include "apps/panel/paneloptions.h"
#include "apps/panel/stationalert.h"
#include "shared/link/zvfe.h"
#include "shared/model/transport.h"
#include "shared/model/zvbasic.h"

#include <QMainWindow>
#include <QPixmap>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class Notices;
class QLabel;
class QScrollBar;
class QSplitter;
class QTableWidget;
class QTimer;
class TAlert;
class TDravikModul;
class TSetup;
class ZVHistCopy;
class ZVPanelScan;

// TMain: the station panel's full-screen window with the "Send" and "Arrived" grids. Start-up
// runs one step per tick of its Startup timer; the Refresh timer then pulls each pass of the
// scan thread into the grids.
class TMain : public QMainWindow {
    Q_OBJECT
  public:
    // Asked with Yes and No; true for Yes.
    using Question = std::function<bool(const QString&)>;

    explicit TMain(TOptions& options, QWidget* parent = nullptr);
    ~TMain() override;

    // Start-up steps, driven by the Startup timer; true once the last step is done.
    void StartupTimer();
    bool started() const { return m_step > 5; }
    void RefreshTimer();
    void Timer1Timer();
    void setupcolumns();
    void checkstationalerts();
    // Shift+F11 and F12.
    void massconfirm();
    void showoptions();
    // Row commands of the buttons in columns 22 to 24.
    void rowcommand(int grid, int row, int column);

    void setQuestion(Question question) { m_question = std::move(question); }

    QTableWidget* grid(int g) const { return m_grids[g]; }
    QScrollBar* scrollbar(int g) const { return m_scrollbars[g]; }
    QWidget* upperpanel() const { return m_panel4; }
    TAlert* alert() const { return m_alert; }
    TDravikModul* dravikmodul() const { return m_dravikmodul; }
    const transport& rowcopy(int grid, int row) const { return m_rows[grid][row]; }
    bool autofollow(int g) const { return m_follow[g]; }
    ZVPanelScan* scan() const { return m_scan.get(); }
    const QString& lastnotice() const { return m_lastNotice; }
    TZVFE& zvfe() { return m_zvfe; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void firstactivation();
    void loadlayout();
    void savelayout();
    void fitgridrows(int g);
    void fillpanelrow(const transport& record, int row, int g);
    void clearrow(int row, int g);
    void notice(const QString& text);
    void stopthreads();

    TOptions& m_options;
    TZVBasic m_basic;
    TZVFE m_zvfe;
    std::unique_ptr<TSetup> m_setup;
    std::unique_ptr<ZVHistCopy> m_histcopy;
    std::unique_ptr<ZVPanelScan> m_scan;
    StationAlertCheck m_alertcheck;
    TAlert* m_alert;
    TDravikModul* m_dravikmodul;

    QWidget* m_panel4;
    std::array<QLabel*, 2> m_captions{};
    std::array<QTableWidget*, 2> m_grids{};
    std::array<QScrollBar*, 2> m_scrollbars{};
    QSplitter* m_splitter;
    QLabel* m_clock;
    QTimer* m_startup;
    QTimer* m_refresh;
    QTimer* m_timer1;

    std::array<std::array<transport, 256>, 2> m_rows{};
    std::array<bool, 2> m_follow{false, false};
    int m_wheelgrid = 0;
    int m_buttonsize = 45;
    int m_step = 0;
    bool m_busy = false;
    bool m_activated = false;
    int m_counter = 0;
    std::vector<QPixmap> m_statusicons;
    std::vector<QPixmap> m_kindicons;
    std::array<QPixmap, 2> m_checkboxes;
    QString m_lastNotice;
    Notices* m_notices = nullptr;
    Question m_question;
};
