#pragma once

#include "apps/main/launcher.h"
#include "shared/link/properties.h"

#include <QString>

#include <functional>

class TLanguage;
class TSettings;

// What the start-up steps do outside the sequence itself. Every member may be left empty.
struct StartupHooks {
    // Modal dialogs; the sequence learns their outcome from TLanguage and TSettings.
    std::function<void()> languageDialog;
    std::function<void()> settingsDialog;
    // Step 5: the plant link (server mode on the online PC, viewer mode elsewhere).
    std::function<void(const properties&)> openPlantLink;
    // Step 6: the history copy thread.
    std::function<void(const properties&)> startHistoryCopy;
    // Step 7 on the online PC: message-log scanning and the event processing.
    std::function<void(const properties&)> startScanning;
    // Step 9: the front-end bar shown, the splash hidden, the watchdog timers enabled.
    std::function<void(const properties&)> finish;
    // The user refused the settings (or the language): the program ends.
    std::function<void()> endProgram;
    // The splash window's headline (Label1) and status line (Label3).
    std::function<void(const QString&)> headline;
    std::function<void(const QString&)> status;
};

// The main program's start-up: one step per tick of its one-second timer. Steps: 1 settings,
// 2 language dialog (first start) or 3 saved language, 4 settings dialog (first start or a
// remote PC), 5 plant link, 6 history copy, 7 scanning (online PC), 8 program starts one per
// tick, 9 finish. The settings copy it keeps is the program's start-up copy that the launcher
// uses too.
class StartupSequence {
  public:
    enum Step : int {
        Boot = 1,
        SelectLanguage = 2,
        SetLanguage = 3,
        SettingsDialog = 4,
        PlantLink = 5,
        HistoryCopy = 6,
        Scanning = 7,
        ProgramStarts = 8,
        Finish = 9,
        Done = 10,
    };
    // A dialog that was closed without a choice ends the program on this tick after it.
    static constexpr int refusalTicks = 2;

    StartupSequence(TSettings& settings, TLanguage& language, ProgramLauncher& launcher,
                    properties& copy, StartupHooks hooks);

    // One tick of the start-up timer. Ignored while a dialog of a step is open (the timer keeps
    // running under a modal dialog) and after the end.
    void tick();

    int step() const { return m_step; }
    int substep() const { return m_substep; }
    bool finished() const { return m_step == Done; }
    bool refused() const { return m_refused; }
    const QString& statusText() const { return m_status; }

  private:
    void boot();
    void selectLanguage();
    void setLanguage();
    void settingsDialog();
    void programStarts();
    void refusedTick();
    void start(ProgramIndex index);
    const QString& text(int number) const;

    TSettings& m_settings;
    TLanguage& m_language;
    ProgramLauncher& m_launcher;
    properties& m_copy;
    StartupHooks m_hooks;
    int m_step = Boot;
    int m_substep = 0;
    bool m_busy = false;
    bool m_dialogShown = false;
    int m_closedTicks = 0;
    bool m_refused = false;
    QString m_status = QStringLiteral("Collecting informations...");
};
