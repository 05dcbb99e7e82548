#pragma once

#include "apps/main/frontendkeys.h"
#include "apps/main/zelva20program.h"
#include "shared/services/ui/notices.h"

#include <QObject>

#include <memory>

class MorvekCounterWindow;
class PlacementKeeper;
class QSystemTrayIcon;
class TAbout;
class TFrontEnd;
class TLanguage;
class TMain;

// The windows of Zelva20 around its logic: splash window, front-end bar, tray icon, about window,
// counter window and the dialogs of the start-up, wired to Zelva20Program.
class Zelva20Windows : public QObject {
    Q_OBJECT

  public:
    Zelva20Windows(const QString& programFolder, TLanguage& language, Zelva20Options options = {});
    ~Zelva20Windows() override;

    // Runs FormCreate and, once the event loop runs, FormActivate. The exit code of a program
    // that must not run comes through the event loop as well.
    void start();

    Zelva20Program& program() { return *m_program; }
    Notices& notices() { return m_notices; }
    TMain& splash() { return *m_main; }
    TFrontEnd& frontEnd() { return *m_frontEnd; }
    // Null until the counter window was first shown.
    MorvekCounterWindow* counterWindow() const { return m_counterWindow.get(); }

    void command(FrontEndCommand command);

  private:
    Zelva20Ui ui();
    void askClose();
    void settingsDialog();
    void savePlacements();
    void showCounterWindow();

    TLanguage& m_language;
    Notices m_notices;
    std::unique_ptr<TMain> m_main;
    std::unique_ptr<TFrontEnd> m_frontEnd;
    std::unique_ptr<Zelva20Program> m_program;
    // Shows the program's counters, so it goes before the program does.
    std::unique_ptr<MorvekCounterWindow> m_counterWindow;
    QSystemTrayIcon* m_tray = nullptr;
    PlacementKeeper* m_frontEndPlacement = nullptr;
    PlacementKeeper* m_counterPlacement = nullptr;
};
