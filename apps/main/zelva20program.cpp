/*
 * Runs the life of the main program as a chain of timers. FormCreate records whether the program
 * may run, and FormActivate acts on it: it ends the program or starts the Startup timer, whose
 * ticks drive the start-up sequence. The sequence calls back into this class to open the plant
 * link, start the history copy and finish, which starts the watchdog and clean-up timers. The
 * online PC gets a plant side fed by the settings and wired to counters, messenger and sample
 * module; other PCs get a viewer link. Closing takes two passes through FormCloseQuery, with the
 * ShutDown timer between them.
 */
#include "apps/main/zelva20program.h"

#include "apps/main/defaultfiles.h"
#include "apps/main/diskclean.h"
#include "apps/main/dravikmodul.h"
#include "apps/main/gatewayrequest.h"
#include "apps/main/morvekcounter.h"
#include "apps/main/plantside.h"
#include "shared/link/presencenames.h"
#include "shared/link/zvfe.h"
#include "shared/model/zvbasic.h"
#include "shared/model/zvclock.h"
#include "shared/plant/confirmall.h"
#include "shared/plant/zvhistcopy.h"
#include "shared/services/language.h"

#include <QDateTime>
#include <QDir>

Zelva20Program::Zelva20Program(Zelva20Ui ui, const QString& programFolder, TLanguage& language,
                               Zelva20Options options, QObject* parent)
    : QObject(parent), m_ui(std::move(ui)), m_options(std::move(options)),
      m_programFolder(programFolder), m_language(language), m_settings(language) {
    Startup.setInterval(startupInterval);
    ShutDown.setInterval(shutdownInterval);
    Timer1.setInterval(watchdogInterval);
    DiskClean.setInterval(diskCleanInterval);
    ConfirmSuspended.setInterval(confirmSuspendedInterval);
    connect(&Startup, &QTimer::timeout, this, &Zelva20Program::StartupTimer);
    connect(&ShutDown, &QTimer::timeout, this, &Zelva20Program::ShutDownTimer);
    connect(&Timer1, &QTimer::timeout, this, &Zelva20Program::Timer1Timer);
    connect(&DiskClean, &QTimer::timeout, this, &Zelva20Program::DiskCleanTimer);
    connect(&ConfirmSuspended, &QTimer::timeout, this, &Zelva20Program::ConfirmSuspendedTimer);

    LauncherHooks hooks;
    hooks.gatewayRunning = [this] {
        // Before FormCreate has found the local directory there is no place to look for the
        // gateway's presence, so it counts as not running.
        return !m_localdir.isEmpty() &&
               windowPresent(m_localdir, presence::title(presence::gateway));
    };
    hooks.askPassword = [this]() -> std::optional<QString> {
        // Without a password dialog the answer is the same as for a cancelled one.
        return m_ui.askPassword ? m_ui.askPassword() : std::nullopt;
    };
    hooks.notice = [this](const QString& text) { notice(text); };
    hooks.getproperties = [this] { return m_settings.getproperties(); };
    m_launcher = std::make_unique<ProgramLauncher>(m_programFolder, m_copy, std::move(hooks));

    StartupHooks steps;
    steps.languageDialog = [this] {
        if (m_ui.languageDialog)
            m_ui.languageDialog();
    };
    steps.settingsDialog = [this] {
        if (m_ui.settingsDialog)
            m_ui.settingsDialog();
    };
    steps.openPlantLink = [this](const properties& p) { openPlantLink(p); };
    steps.startHistoryCopy = [this](const properties& p) { startHistoryCopy(p); };
    steps.finish = [this](const properties&) { finish(); };
    steps.endProgram = [this] {
        Startup.stop();
        // Once FormCreate has let the program run, the first query returns false and ShutDownTimer
        // ends the program; endProgram is called here only if nothing is left to prepare.
        if (FormCloseQuery())
            endProgram(0);
    };
    steps.headline = [this](const QString& text) {
        if (m_ui.headline)
            m_ui.headline(text);
    };
    steps.status = [this](const QString& text) {
        if (m_ui.status)
            m_ui.status(text);
    };
    m_startup =
        std::make_unique<StartupSequence>(m_settings, m_language, *m_launcher, m_copy, steps);
}

// Stops the work in the same order as FormCloseQuery, for a program destroyed without a close
// request. The plant side goes first, as its callbacks hold raw pointers to the messenger, the
// counters and the sample module.
Zelva20Program::~Zelva20Program() {
    if (m_plantSide)
        m_plantSide->stop();
    if (m_messenger)
        m_messenger->stop();
    if (m_viewerCopy)
        m_viewerCopy->terminate();
}

void Zelva20Program::notice(const QString& text) {
    if (m_ui.notice)
        m_ui.notice(text);
}

// Finds the outcome but ends nothing, since the event loop may not run yet. A later finding
// replaces an earlier one: a second instance that also lacks the language table ends as
// LanguageMissing. Without a local directory it returns early, because the presence and the
// default files both need that directory.
CreateOutcome Zelva20Program::FormCreate() {
    TZVBasic basic;
    if (!basic.setdbdir(QString()) || basic.getzvdir().localdir.isEmpty()) {
        m_created = CreateOutcome::NoLocalDirectory;
        return m_created;
    }
    m_localdir = basic.getzvdir().localdir;
    if (!m_frontEnd.hold(m_localdir, presence::title(presence::mainProgram)))
        m_created = CreateOutcome::StartedTwice;
    const DefaultFilesOutcome files = CopyDefaultFiles(
        m_programFolder, m_localdir, [this](const QString& text) { notice(text); });
    if (files.languageMissing)
        m_created = CreateOutcome::LanguageMissing;
    return m_created;
}

void Zelva20Program::FormActivate() {
    switch (m_created) {
    case CreateOutcome::NoLocalDirectory:
        notice(QString::fromUtf16(noLocalDirectoryText));
        endProgram(1);
        return;
    case CreateOutcome::LanguageMissing:
        // No notice is given here, as CopyDefaultFiles was handed the notice callback in
        // FormCreate.
        endProgram(1);
        return;
    case CreateOutcome::StartedTwice:
        notice(QString::fromUtf16(startedTwiceText));
        endProgram(1);
        return;
    case CreateOutcome::Run:
        break;
    }
    // The directories go into the settings and the language before the first tick, so that the
    // steps of the sequence find them set.
    m_settings.initdirs();
    m_language.setlangdir(m_localdir);
    Startup.start();
}

void Zelva20Program::StartupTimer() {
    m_startup->tick();
    if (m_startup->finished())
        Startup.stop();
}

// The counters are loaded here rather than with the scanning step: the plant side's event
// processing starts with the plant link and may bring a counter telegram before step 7.
void Zelva20Program::openPlantLink(const properties& settings) {
    m_counter = std::make_unique<TMorvekCounter>(m_language, settings.onlinepc, zvclock::now);
    m_counter->LoadCounters(settings.dirs.dbdir);
    if (settings.onlinepc) {
        startPlantSide(settings);
        return;
    }
    // A viewer has no plant side, so it owns its link itself; link() hides the difference from
    // callers.
    m_viewerLink = std::make_unique<TZVFE>();
    m_viewerLink->init(settings.dirs.dbdir, LinkMode::Viewer);
}

// The order matters: plantWiring() copies the raw pointers of the messenger, the sample module and
// the counters, so all three have to exist by then, and a call any earlier would capture null.
void Zelva20Program::startPlantSide(const properties& settings) {
    MessengerOptions mail;
    mail.verifyCertificate = settings.smtpverifycert;
    mail.timing = m_options.mailTiming;
    m_messenger = std::make_unique<TMessenger>(mail);
    // The mixers are read before the scanners run, as the second scanner asks for them.
    m_dravik = std::make_unique<TDravikModul>(m_localdir);
    if (settings.modul[0])
        m_dravik->LoadMixers(settings.dirs.dbdir);
    m_plantSide = std::make_unique<PlantSide>(plantWiring());
    // The watcher is set before the start, so that the result of the very first write can already
    // reach the bar.
    m_plantSide->writes().watch([this](bool writable) {
        if (m_ui.dataFolderWritable)
            m_ui.dataFolderWritable(writable);
    });
    m_plantSide->start(settings);
    retryStatusResets();
    m_messenger->StartMessenger();
}

// Tries the outstanding resets again and reports the result as that of the status files, from
// which the watcher learns whether the folder takes writes. On a viewer PC it does nothing.
void Zelva20Program::retryStatusResets() {
    if (m_plantSide)
        m_plantSide->writes().report(DataFolderWriter::StatusFiles,
                                     m_plantSide->link().retryServerResets());
}

PlantSideWiring Zelva20Program::plantWiring() {
    PlantSideWiring wiring;
    // The scanners fetch the settings through this call, so they can see values changed after the
    // start, unlike the settings passed to start().
    wiring.scan.getproperties = [this] { return m_settings.getproperties(); };
    TMessenger* messenger = m_messenger.get();
    wiring.scan.TriggerErrorMail = [messenger](int kind) { messenger->TriggerErrorMail(kind); };
    wiring.events.QueueArrivalMail = [messenger](const transport& record) {
        messenger->QueueArrivalMail(record);
    };
    TMorvekCounter* counter = m_counter.get();
    wiring.events.SetCounter = [counter](uint8_t zone, uint16_t a, uint16_t b) {
        counter->SetCounter(zone, a, b);
    };
    wiring.events.ResetCounter = [counter](uint8_t zone, ZvDateTime time) {
        counter->ResetCounter(zone, time);
    };
    wiring.events.LogCounterState = [counter](uint32_t state, ZvDateTime time) {
        counter->LogCounterState(state, time);
    };
    TDravikModul* dravik = m_dravik.get();
    wiring.events.ReportSampleArrival = [dravik](uint16_t bottle, ZvDateTime time) {
        dravik->ReportSampleArrival(bottle, time);
    };
    wiring.scan.RecordSampleBottle = [dravik](uint16_t id, uint16_t bottle, ZvDateTime time) {
        dravik->RecordSampleBottle(id, bottle, time);
    };
    return wiring;
}

void Zelva20Program::startHistoryCopy(const properties& settings) {
    // On the online PC the plant side runs its history copy beside the scanners.
    if (m_plantSide)
        return;
    m_viewerCopy = std::make_unique<ZVHistCopy>();
    m_viewerCopy->copyhistory(settings.dirs.dbdir);
    m_viewerCopy->start();
}

// The plant side comes first; otherwise the viewer link is returned, which is null until the link
// is opened.
TZVFE* Zelva20Program::link() const {
    if (m_plantSide)
        return &m_plantSide->link();
    return m_viewerLink.get();
}

// The bar is shown before the splash window hides, so that the user is not left without a window.
// The watchdog starts only here, so its first gateway start comes 20 seconds after the start-up.
void Zelva20Program::finish() {
    Startup.stop();
    if (m_copy.onlinepc && m_copy.morvekcount && m_ui.offerCounter)
        m_ui.offerCounter();
    if (m_ui.showFrontEnd)
        m_ui.showFrontEnd();
    if (m_ui.hideSplash)
        m_ui.hideSplash();
    Timer1.start();
    DiskClean.start();
}

void Zelva20Program::Timer1Timer() {
    if (m_ui.hideSplash)
        m_ui.hideSplash();
    // The watchdog asks for the gateway every 20 seconds; the gatewayRunning hook lets the
    // launcher see one that runs already.
    if (m_copy.onlinepc)
        m_launcher->StartProgram(ProgramIndex::Gateway);
    // A start on a full disk left the status files as they were; they are reset once there is
    // room.
    retryStatusResets();
}

void Zelva20Program::DiskCleanTimer() {
    // The timer ticks every three hours (10800000 ms) on every PC, but only the online PC starts
    // the clean-up, and only when it is due.
    if (m_copy.onlinepc && cleanupDueNow(m_copy.dirs.dbdir, QDateTime::currentDateTime()))
        m_launcher->StartProgram(ProgramIndex::FileManager);
}

void Zelva20Program::AskConfirmAll() {
    // A missing question counts as No, so that no mass confirm runs unasked.
    if (!m_ui.askConfirmAll || !m_ui.askConfirmAll())
        return;
    // Before the start-up has read the settings, or without a shared data folder, there is no
    // history to confirm; a relative path would name a file beside the process's directory.
    if (!QDir::isAbsolutePath(m_copy.dirs.dbdir)) {
        notice(QStringLiteral("Mass confirm: there is no shared data folder."));
        return;
    }
    // The object is made at the first run and reused; resume() sets it going, and the timer then
    // looks once a second whether it has suspended itself again.
    if (!m_confirmAll)
        m_confirmAll = std::make_unique<ConfirmAll>(m_copy.dirs.dbdir);
    m_confirmAll->resume();
    ConfirmSuspended.start();
}

void Zelva20Program::ConfirmSuspendedTimer() {
    if (!m_confirmAll || !m_confirmAll->suspended())
        return;
    // Stopped before the report, so that a run is reported once.
    ConfirmSuspended.stop();
    if (m_ui.confirmAllDone)
        m_ui.confirmAllDone(m_confirmAll->resulttext());
}

// Passes through three states. The first call sets m_shutdownPrepared, stops the work, starts the
// ShutDown timer and returns false; calls during the wait only repeat the shuttingDown callback
// and return false; after ShutDownTimer has set m_shutdownReady the answer is true. A program that
// was not allowed to run has started nothing and may end at once.
bool Zelva20Program::FormCloseQuery() {
    if (m_created != CreateOutcome::Run || m_shutdownReady)
        return true;
    if (m_ui.shuttingDown)
        m_ui.shuttingDown();
    if (m_shutdownPrepared)
        return false;
    m_shutdownPrepared = true;
    // The timers stop first, so that no tick starts the gateway again or touches the plant side
    // during the shutdown.
    Startup.stop();
    Timer1.stop();
    DiskClean.stop();
    ShutDown.start();
    if (m_plantSide)
        m_plantSide->stop();
    // After the plant side, which queues the arrival mails.
    if (m_messenger)
        m_messenger->stop();
    if (m_viewerCopy)
        m_viewerCopy->terminate();
    if (m_viewerLink)
        m_viewerLink->closeall();
    // The request is made in any case; the beep follows only when it failed.
    if (!requestGatewayClose(m_localdir) && m_ui.beep)
        m_ui.beep();
    if (m_ui.savePlacements)
        m_ui.savePlacements();
    return false;
}

// Stopping the timer makes it a single shot. With m_shutdownReady set, the query now returns true
// and the program ends with code 0.
void Zelva20Program::ShutDownTimer() {
    ShutDown.stop();
    m_shutdownReady = true;
    if (FormCloseQuery())
        endProgram(0);
}

void Zelva20Program::endProgram(int code) {
    // Several paths can lead here, so only the first one releases the presence and passes its exit
    // code on.
    if (m_ended)
        return;
    m_ended = true;
    m_frontEnd.release();
    if (m_ui.quit)
        m_ui.quit(code);
}
