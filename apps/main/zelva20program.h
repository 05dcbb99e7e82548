#pragma once

#include "apps/main/launcher.h"
#include "apps/main/messenger.h"
#include "apps/main/startupsequence.h"
#include "platform/presencelock.h"
#include "shared/link/properties.h"
#include "shared/link/zvsettings.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class ConfirmAll;
class PlantSide;
struct PlantSideWiring;
class TDravikModul;
class TLanguage;
class TMorvekCounter;
class TZVFE;
class ZVHistCopy;

// What the program's windows do for its logic. Every member may be left empty, so a test scripts
// only what it looks at.
struct Zelva20Ui {
    // Messages of a program that may run unattended: logged, and they must never hold the timers.
    std::function<void(const QString&)> notice;
    // Modal dialogs of the start-up and the password gate (nothing: cancelled).
    std::function<void()> languageDialog;
    std::function<void()> settingsDialog;
    std::function<std::optional<QString>()> askPassword;
    // The splash window's headline and status line.
    std::function<void(const QString&)> headline;
    std::function<void(const QString&)> status;
    std::function<void()> showFrontEnd;
    // Step 9 on the online PC with the counter feature on: the bar's counter menu item is
    // offered and the counter window shown.
    std::function<void()> offerCounter;
    // The shared data folder stopped taking the program's writes (false) or takes them again.
    std::function<void(bool writable)> dataFolderWritable;
    // The mass confirm's question (true: go ahead) and the report of a finished run.
    std::function<bool()> askConfirmAll;
    std::function<void(const QString&)> confirmAllDone;
    std::function<void()> hideSplash;
    // The shutdown has begun: the bar's close button says so, the placements are saved.
    std::function<void()> shuttingDown;
    std::function<void()> savePlacements;
    // The gateway's ini file could not be written at shutdown.
    std::function<void()> beep;
    // Ends the program's event loop with the code.
    std::function<void(int)> quit;
};

// What the program's tests change; the program itself keeps the defaults.
struct Zelva20Options {
    MessengerTiming mailTiming;
};

// What FormCreate found.
enum class CreateOutcome {
    Run,
    StartedTwice,     // "ZV20FrontEnd" is held by another instance
    LanguageMissing,  // the program folder holds no language table
    NoLocalDirectory, // the local data directory cannot be determined or created
};

// The main program Zelva20 without its windows: single instance, default files, start-up
// sequence, launcher, gateway watchdog, disk clean-up trigger and the orderly shutdown, each
// driven by a timer of its own whose tick is a public method, so tests can run the program tick
// by tick.
//
// The plant side runs on the online PC (PlantSide: plant link in server mode, block transfer,
// scanners, event processing, history copy) together with the e-mail notifications (TMessenger)
// and the customer sample module (TDravikModul), which the event processing and the scanners
// feed; any other PC opens the plant link in viewer mode and runs the history copy only. Every PC
// keeps the counters (TMorvekCounter); only the online PC's event processing changes them and
// writes their files.
class Zelva20Program : public QObject {
    Q_OBJECT

  public:
    static constexpr int startupInterval = 1000;
    static constexpr int shutdownInterval = 1000;
    static constexpr int watchdogInterval = 20000;
    static constexpr int diskCleanInterval = 10800000;
    static constexpr int confirmSuspendedInterval = 1000;
    static constexpr char16_t startedTwiceText[] = u"Zelva started twice!";
    static constexpr char16_t confirmAllQuestion[] = u"Set 'man. Confirm' for all Jobs?";
    static constexpr char16_t noLocalDirectoryText[] =
        u"Zelva cannot find or create its local data directory (PUBLIC/Velmora/Zelva2x/) "
        u"and will shut down.";

    // programFolder: where the programs and the default files are (the executable's folder).
    explicit Zelva20Program(Zelva20Ui ui, const QString& programFolder, TLanguage& language,
                            Zelva20Options options = {}, QObject* parent = nullptr);
    ~Zelva20Program() override;

    // At creation: the directories, the single-instance check (the presence of "ZV20FrontEnd"
    // is held from here on, as the bar exists hidden from the start) and the default files.
    CreateOutcome FormCreate();
    // At the first activation: ends a program that must not run (message first), else takes
    // the directories into the settings and the language and starts the start-up timer.
    void FormActivate();
    // The close request: true when the program may end now. The first request prepares the
    // shutdown (scanning stopped, files closed, the gateway told to close, placements saved)
    // and lets ShutDownTimer end the program one second later.
    bool FormCloseQuery();

    void StartupTimer();
    void ShutDownTimer();
    void Timer1Timer();
    void retryStatusResets();
    void DiskCleanTimer();
    // Shift+F11: after the question, a mass confirm run of the master history on the start-up
    // copy's shared data folder; ConfirmSuspended reports the run once it has finished.
    void AskConfirmAll();
    void ConfirmSuspendedTimer();

    ProgramLauncher& launcher() { return *m_launcher; }
    StartupSequence& startup() { return *m_startup; }
    TSettings& settings() { return m_settings; }
    // The start-up copy of the settings.
    properties& copy() { return m_copy; }
    const QString& localdir() const { return m_localdir; }
    const QString& programFolder() const { return m_programFolder; }
    // The plant link in use: the plant side's on the online PC; null before step 5.
    TZVFE* link() const;
    PlantSide* plantSide() const { return m_plantSide.get(); }
    bool shutdownPrepared() const { return m_shutdownPrepared; }
    // Null before step 5; the messenger and the customer module exist on the online PC only.
    TMorvekCounter* counter() const { return m_counter.get(); }
    TMessenger* messenger() const { return m_messenger.get(); }
    TDravikModul* dravik() const { return m_dravik.get(); }
    // Null before the first mass confirm.
    ConfirmAll* confirmAll() const { return m_confirmAll.get(); }

    QTimer Startup;
    QTimer ShutDown;
    QTimer Timer1;
    QTimer DiskClean;
    QTimer ConfirmSuspended;

  private:
    void notice(const QString& text);
    void openPlantLink(const properties& settings);
    void startPlantSide(const properties& settings);
    PlantSideWiring plantWiring();
    void startHistoryCopy(const properties& settings);
    void finish();
    void endProgram(int code);

    Zelva20Ui m_ui;
    const Zelva20Options m_options;
    const QString m_programFolder;
    TLanguage& m_language;
    TSettings m_settings;
    properties m_copy;
    QString m_localdir;
    PresenceLock m_frontEnd;
    CreateOutcome m_created = CreateOutcome::Run;
    std::unique_ptr<ProgramLauncher> m_launcher;
    std::unique_ptr<StartupSequence> m_startup;
    // The plant side calls into these three, so they are made before it and outlive it.
    std::unique_ptr<TMorvekCounter> m_counter;
    std::unique_ptr<TDravikModul> m_dravik;
    std::unique_ptr<TMessenger> m_messenger;
    std::unique_ptr<PlantSide> m_plantSide;
    std::unique_ptr<ConfirmAll> m_confirmAll;
    std::unique_ptr<TZVFE> m_viewerLink;
    std::unique_ptr<ZVHistCopy> m_viewerCopy;
    bool m_shutdownPrepared = false;
    bool m_shutdownReady = false;
    bool m_ended = false;
};
