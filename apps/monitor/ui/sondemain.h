#pragma once

#include "apps/monitor/commandline.h"
#include "apps/monitor/monitorclock.h"
#include "apps/monitor/msgtable.h"
#include "apps/monitor/msgtablefile.h"
#include "apps/monitor/pageengine.h"
#include "apps/monitor/pagenavigation.h"
#include "shared/link/mainprogramwatch.h"
#include "shared/link/properties.h"
#include "shared/link/zvfe.h"
#include "shared/link/zvsettings.h"
#include "shared/services/ui/modalboxwatch.h"

#include <QDateTime>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class Notices;
class PlacementKeeper;
class PageModel;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;
class QTableView;
class QTimeEdit;
class TMsgEd;
class TSendMsg;

// How the monitor is started.
struct SondeOptions {
    QStringList arguments; // the command line without the program's name
    MonitorClock clock = steadyMonitorClock();
};

// The monitor's main window "Main": the page grid over the page engine, its navigation buttons,
// keys and mouse-wheel catcher, the zone filter, online mode, and the buttons that open the
// Message Editor and the telegram sender. The first activation reads the settings, opens the
// plant link as a viewer, loads the decoding table and shows the oldest telegrams; 200 ms after
// it the command line is handled. The window closes itself once the main program's window
// "ZV20FrontEnd" is gone, at the fifth probe in a row without it (a probe a second).
class TMain : public QWidget {
    Q_OBJECT

  public:
    static constexpr int onlineInterval = 300;     // ms
    static constexpr int activationDelay = 200;    // ms
    static constexpr int halfSecondInterval = 500; // ms

    explicit TMain(SondeOptions options, QWidget* parent = nullptr);
    ~TMain() override;

    // How the engine's and the forms' messages reach the user; boxes that do not stop the window
    // unless a caller chooses otherwise.
    void setNoticeShower(std::function<void(const QString&)> show);

    // The forms, the engine and the controls, for the program and its tests.
    TMsgEd& msgEd() const { return *m_msgEd; }
    TSendMsg& sendMsg() const { return *m_sendMsg; }
    PageEngine& engine() { return m_engine; }
    const PageModel& pageModel() const { return *m_model; }
    bool activated() const { return m_activated; }
    QTableView& grid() const { return *m_grid; }
    QCheckBox& onlineBox() const { return *m_online; }
    QCheckBox& allBox() const { return *m_all; }
    QListWidget& zoneList() const { return *m_zones; }
    QSlider& wheel() const { return *m_wheel; }
    QSlider& refreshDelay() const { return *m_delay; }
    QLabel& wheelLabel() const { return *m_wheelLabel; }
    QLineEdit& argumentEdit() const { return *m_edit; }
    QDateEdit& datePicker() const { return *m_date; }
    QTimeEdit& timePicker() const { return *m_time; }
    QPushButton& button(const QString& caption) const;
    const QTimer& onlineTimer() const { return m_onlineTimer; }

    // The timers' work, also for tests that do not wait for them.
    void activationTick();
    void halfSecondTick();
    void onlineTick();

  Q_SIGNALS:
    // The window was closed: the program ends.
    void closed();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildControls();
    void firstActivation();
    void handleCommandLine();
    void SetupGrid();
    void focusWheel();
    void setOnline(bool on);
    void showFromFirstRow();
    void pageShown();
    void wheelMoved(int position);
    void zoneItemChanged(int zone, bool checked);
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);
    bool datePickerFocused() const;
    ZvDateTime pickedTime() const;
    void setPickers(ZvDateTime time);
    void gotoPicked();
    void showSeekSteps();
    void openEditor();
    void openSender();
    void notice(const QString& text);

    SondeOptions m_options;
    MonitorCommand m_command;
    TSettings m_settings;
    properties m_settingsCopy;
    QString m_localdir;
    std::unique_ptr<TZVFE> m_link;
    MsgTable m_table;
    std::unique_ptr<MsgTableFile> m_tableFile;
    PageEngine m_engine;
    PageNavigation m_navigation;
    HalfSecondTicks m_ticks;
    PageModel* m_model = nullptr;
    std::function<void(const QString&)> m_showNotice;
    Notices* m_notices = nullptr;
    PlacementKeeper* m_placement = nullptr;
    PlacementKeeper* m_sendMsgPlacement = nullptr;

    std::unique_ptr<TMsgEd> m_msgEd;
    std::unique_ptr<TSendMsg> m_sendMsg;

    QTableView* m_grid = nullptr;
    QCheckBox* m_online = nullptr;
    QCheckBox* m_all = nullptr;
    QListWidget* m_zones = nullptr;
    QSlider* m_wheel = nullptr;
    QSlider* m_delay = nullptr;
    QLabel* m_wheelLabel = nullptr;
    QLineEdit* m_edit = nullptr;
    QDateEdit* m_date = nullptr;
    QTimeEdit* m_time = nullptr;

    QTimer m_onlineTimer;
    QTimer m_activationTimer;
    QTimer m_halfSecondTimer;
    // Probed on every second half-second tick: the window closes once the main program is gone.
    MainProgramWatch m_mainProgram{[this] { return m_settings.frontendrunning(); }};
    // Closes a box of the program's own once the main program is gone.
    ModalBoxWatch m_modalBoxes{m_mainProgram};
    bool m_activated = false;
    bool m_firstActivationDone = false;
    bool m_commandLineHandled = false;
    bool m_hints = false;
    // The time last given to the pickers, as long as they still show it: a picker keeps whole
    // milliseconds, a jump to a telegram's own time must not miss it by a rounding.
    struct Picked {
        QDateTime shown;
        ZvDateTime time = 0;
    };
    std::optional<Picked> m_picked;
};
