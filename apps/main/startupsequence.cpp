/*
 * Drives the start-up as a state machine: tick() runs the step in m_step, which sets the status
 * text and usually the next step, and then passes the text to the status hook. The dialog steps
 * span several ticks, because the dialog's result is read from the language or settings object
 * after it has closed. m_busy shuts out ticks that arrive while a dialog or a program launch is
 * still running, and m_refused ends the sequence for good. m_dialogShown and m_closedTicks serve
 * both dialogs in turn.
 */
#include "apps/main/startupsequence.h"

#include "shared/link/zvsettings.h"
#include "shared/services/language.h"

namespace {

// Language texts of the splash window's lines.
enum StartupText : int {
    headlineText = 1,
    loadingSettingsText = 5,
    runningText = 6,
    startingGatewayText = 7,
    startingProgramsText = 8,
    historyCopyText = 85,
    scanningText = 86,
    plantLinkText = 87,
};

} // namespace

StartupSequence::StartupSequence(TSettings& settings, TLanguage& language,
                                 ProgramLauncher& launcher, properties& copy, StartupHooks hooks)
    : m_settings(settings), m_language(language), m_launcher(launcher), m_copy(copy),
      m_hooks(std::move(hooks)) {}

const QString& StartupSequence::text(int number) const { return m_language.gettext(number); }

void StartupSequence::tick() {
    if (m_busy || m_step == Done || m_refused)
        return;
    switch (m_step) {
    case Boot:
        boot();
        break;
    case SelectLanguage:
        selectLanguage();
        break;
    case SetLanguage:
        setLanguage();
        break;
    case SettingsDialog:
        settingsDialog();
        break;
    case PlantLink:
        if (m_hooks.openPlantLink)
            m_hooks.openPlantLink(m_copy);
        m_status = text(plantLinkText);
        m_step = HistoryCopy;
        break;
    case HistoryCopy:
        m_status = text(historyCopyText);
        if (m_hooks.startHistoryCopy)
            m_hooks.startHistoryCopy(m_copy);
        m_step = Scanning;
        break;
    case Scanning:
        // On other PCs the step passes without a hook call and the previous status text stays.
        if (m_copy.onlinepc) {
            m_status = text(scanningText);
            if (m_hooks.startScanning)
                m_hooks.startScanning(m_copy);
        }
        m_step = ProgramStarts;
        break;
    case ProgramStarts:
        programStarts();
        break;
    case Finish:
        // Done is set before the hook runs, so a tick arriving from within finish is already
        // ignored.
        m_step = Done;
        m_status = text(runningText);
        if (m_hooks.finish)
            m_hooks.finish(m_copy);
        break;
    }
    if (m_hooks.status)
        m_hooks.status(m_status);
}

void StartupSequence::boot() {
    m_status = QStringLiteral("Collecting informations...");
    // m_copy is a reference, so this fills the record the launcher works with as well.
    m_copy = m_settings.getproperties();
    if (m_copy.exists) {
        m_status = QStringLiteral("set language...");
        m_step = SetLanguage;
    } else {
        m_status = QStringLiteral("select language...");
        m_step = SelectLanguage;
    }
}

void StartupSequence::selectLanguage() {
    const bool showNow = !m_dialogShown;
    if (showNow) {
        m_dialogShown = true;
        m_busy = true;
        if (m_hooks.languageDialog)
            m_hooks.languageDialog();
        m_busy = false;
    }
    if (m_language.isloaded()) {
        m_status = text(loadingSettingsText);
        // Reset for the settings dialog, which uses the same flag and would otherwise not be
        // shown.
        m_dialogShown = false;
        m_step = SettingsDialog;
        return;
    }
    // The tick that showed the chooser does not count as a refusal; the next tick is the first
    // that does.
    if (showNow)
        return;
    // Without a language the program cannot go on; the chooser closed without one ends it the
    // way a refused settings dialog does instead of leaving the splash window up for good.
    refusedTick();
}

void StartupSequence::setLanguage() {
    m_language.setlanguage(m_copy.language);
    if (m_hooks.headline)
        m_hooks.headline(text(headlineText) + u' ');
    m_status = text(loadingSettingsText);
    // A remote PC goes through the settings dialog at every start, even when its settings exist.
    m_step = m_copy.exists && !m_copy.remote ? PlantLink : SettingsDialog;
}

void StartupSequence::settingsDialog() {
    if (!m_dialogShown) {
        m_dialogShown = true;
        m_closedTicks = 0;
        m_busy = true;
        if (m_hooks.settingsDialog)
            m_hooks.settingsDialog();
        m_busy = false;
        return;
    }
    const properties& now = m_settings.record();
    // On a remote PC existing settings prove nothing about this dialog, so dialogdone() decides
    // there; elsewhere it is enough that settings now exist.
    const bool accepted = now.remote ? m_settings.dialogdone() : now.exists;
    if (accepted) {
        // The copy taken in boot() is older than the dialog and must be fetched again before the
        // plant link opens with it.
        m_copy = m_settings.getproperties();
        m_step = PlantLink;
        return;
    }
    refusedTick();
}

// With refusalTicks = 2, a dialog shown on tick 10 and closed without a choice ends the program on
// tick 12.
void StartupSequence::refusedTick() {
    if (++m_closedTicks < refusalTicks)
        return;
    m_refused = true;
    if (m_hooks.endProgram)
        m_hooks.endProgram();
}

void StartupSequence::start(ProgramIndex index) {
    m_busy = true;
    m_launcher.StartProgram(index);
    m_busy = false;
}

void StartupSequence::programStarts() {
    // The substep advances before its work is done, so each launch is tried once, whatever comes
    // of it.
    switch (m_substep++) {
    case 0:
        // This tick only sets the text: tick() shows the status after the step, so launching here
        // would delay the message until the launch was over.
        m_status = text(startingGatewayText);
        break;
    case 1:
        if (m_copy.onlinepc)
            start(ProgramIndex::Gateway);
        m_status = text(startingProgramsText);
        break;
    case 2:
        m_status = text(startingProgramsText);
        if (m_copy.autostart[0])
            start(ProgramIndex::History);
        break;
    case 3:
        if (m_copy.autostart[1])
            start(ProgramIndex::Programmer);
        break;
    case 4:
        if (m_copy.autostart[2])
            start(ProgramIndex::PlantView);
        break;
    case 5:
        if (m_copy.modul[0])
            start(ProgramIndex::CustomerInterface);
        break;
    default:
        m_step = Finish;
        break;
    }
}
