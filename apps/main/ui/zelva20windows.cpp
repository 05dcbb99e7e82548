/*
 * Builds the splash window, the front-end bar and the tray icon, and gives Zelva20Program the
 * callbacks through which it reaches them. Control runs both ways: the program calls the functions
 * of ui() for dialogs, texts and showing or hiding windows, while the bar sends its commands to
 * command(), which turns them into a program start, a dialog or a call on the program. start()
 * checks at once whether the program may run and leaves the rest to the event loop. The counter
 * window is made late, as it needs the counters.
 */
#include "apps/main/ui/zelva20windows.h"

#include "apps/main/gatewayrequest.h"
#include "apps/main/morvekcounter.h"
#include "apps/main/shelllog.h"
#include "apps/main/ui/about.h"
#include "apps/main/ui/frontend.h"
#include "apps/main/ui/morvekcounterwindow.h"
#include "apps/main/ui/zelvapictures.h"
#include "apps/main/ui/zv20main.h"
#include "platform/zvpath.h"
#include "shared/link/ui/passworddialog.h"
#include "shared/link/ui/settingsdialog.h"
#include "shared/services/formini.h"
#include "shared/services/language.h"
#include "shared/services/ui/languagechooser.h"
#include "shared/services/ui/placementkeeper.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QSystemTrayIcon>
#include <QTimer>

namespace {

enum ShellText : int {
    closeTitleText = 12,
    closeQuestionText = 13,
    linkChangedText = 31,
    restartQuestionText = 32,
    changedNoteText = 33,
    restartNeededText = 34,
};

void beepThreeTimes() {
    for (int n = 0; n < 3; ++n)
        QApplication::beep();
}

} // namespace

// The windows are made before the program because ui() hands it callbacks that reach into them.
// The bar's own callback uses m_program, so no command may arrive before the constructor body has
// made it.
Zelva20Windows::Zelva20Windows(const QString& programFolder, TLanguage& language,
                               Zelva20Options options)
    : m_language(language), m_notices(shellCategory), m_main(std::make_unique<TMain>()),
      m_frontEnd(std::make_unique<TFrontEnd>(language, [this](FrontEndCommand c) { command(c); })) {
    m_program = std::make_unique<Zelva20Program>(ui(), programFolder, language, std::move(options));
    // With SaveOn::Request the bar's placement is saved where savePlacements() calls save().
    m_frontEndPlacement = new PlacementKeeper(*m_frontEnd, PlacementKeeper::SaveOn::Request);
    m_tray = new QSystemTrayIcon(QIcon(QPixmap::fromImage(frontEndPicture())), this);
    m_tray->setToolTip(QStringLiteral("Zelva 2.0"));
    connect(m_tray, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // A double click toggles the bar, a single click only brings it to the front, and
                // other reasons, such as the context menu, are ignored.
                if (reason == QSystemTrayIcon::DoubleClick) {
                    m_frontEnd->setVisible(!m_frontEnd->isVisible());
                    return;
                }
                if (reason != QSystemTrayIcon::Trigger)
                    return;
                m_frontEnd->show();
                m_frontEnd->raise();
                m_frontEnd->activateWindow();
            });
}

// The counter window goes first: it shows the program's counters.
Zelva20Windows::~Zelva20Windows() { m_counterWindow.reset(); }

// The callbacks capture this and are moved into the program. Members are destroyed in reverse
// order of declaration, so the program, and the callbacks with it, goes before the bar and the
// splash window they use.
Zelva20Ui Zelva20Windows::ui() {
    Zelva20Ui ui;
    ui.notice = m_notices.handler();
    ui.languageDialog = [this] {
        LanguageChooser chooser(m_language, m_main.get());
        chooser.exec();
    };
    ui.settingsDialog = [this] { settingsDialog(); };
    ui.askPassword = [this]() -> std::optional<QString> {
        // The dialog belongs to whichever window the user can see: the splash window during the
        // start-up, the bar afterwards.
        TPasswordDlg dialog(m_frontEnd->isVisible() ? static_cast<QWidget*>(m_frontEnd.get())
                                                    : m_main.get());
        dialog.Password->clear();
        // A cancelled dialog gives nullopt, which the caller can tell from an empty password that
        // was accepted.
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.Password->text();
    };
    ui.headline = [this](const QString& text) { m_main->setHeadline(text); };
    ui.status = [this](const QString& text) { m_main->setStatus(text); };
    ui.showFrontEnd = [this] {
        m_frontEnd->show();
        if (QSystemTrayIcon::isSystemTrayAvailable())
            m_tray->show();
    };
    ui.dataFolderWritable = [this](bool writable) { m_frontEnd->showDataFolderWritable(writable); };
    ui.offerCounter = [this] {
        m_frontEnd->MorvekCounter1->setVisible(true);
        showCounterWindow();
    };
    ui.askConfirmAll = [this] {
        // No is the default button, so pressing Enter by habit does not confirm all jobs.
        return QMessageBox::warning(m_frontEnd.get(), QStringLiteral("Zelva"),
                                    QString::fromUtf16(Zelva20Program::confirmAllQuestion),
                                    QMessageBox::Yes | QMessageBox::No,
                                    QMessageBox::No) == QMessageBox::Yes;
    };
    ui.confirmAllDone = m_notices.handler();
    ui.hideSplash = [this] { m_main->hide(); };
    ui.shuttingDown = [this] { m_frontEnd->markClosing(); };
    ui.savePlacements = [this] { savePlacements(); };
    ui.beep = beepThreeTimes;
    ui.quit = [](int code) { QCoreApplication::exit(code); };
    return ui;
}

void Zelva20Windows::start() {
    const CreateOutcome created = m_program->FormCreate();
    if (created == CreateOutcome::Run) {
        TFormIni::setfilename(zvpath::join(m_program->localdir(), QStringLiteral("Zelva20.ini")));
        m_main->show();
    }
    // QCoreApplication::exit has no effect before the event loop runs, so FormActivate, which may
    // end the program at once, waits for the first pass of the loop. With m_program as context the
    // call is dropped if the program is destroyed before that.
    QTimer::singleShot(0, m_program.get(), [this] { m_program->FormActivate(); });
}

void Zelva20Windows::savePlacements() {
    // There is no keeper for the counter window until it was first shown.
    if (m_counterPlacement)
        m_counterPlacement->save();
    m_frontEndPlacement->save();
    // The splash window comes up where it was made each time: only its placement is kept.
    saveplacement(*m_main);
}

// The window is made at its first showing: the counters exist from the plant link's step on.
void Zelva20Windows::showCounterWindow() {
    TMorvekCounter* counter = m_program->counter();
    // The command can come before the plant link's step has made the counters; then nothing is
    // shown.
    if (counter == nullptr)
        return;
    if (!m_counterWindow) {
        m_counterWindow = std::make_unique<MorvekCounterWindow>(*counter, m_language);
        m_counterPlacement = new PlacementKeeper(*m_counterWindow);
    }
    m_counterWindow->show();
    m_counterWindow->raise();
    m_counterWindow->activateWindow();
}

// Serves both the start-up sequence and the bar's settings command, so the parent is the splash
// window while that is visible and the bar otherwise. The dialog edits the program's own
// TSettings; the start-up copy is left as it was, and a caller that needs it current has to
// refresh it.
void Zelva20Windows::settingsDialog() {
    TSettings& settings = m_program->settings();
    SettingsDialog dialog(settings, m_language,
                          m_main->isVisible() ? static_cast<QWidget*>(m_main.get())
                                              : m_frontEnd.get());
    dialog.setLanguageChooser([this] {
        LanguageChooser chooser(m_language);
        chooser.exec();
    });
    dialog.exec();
}

void Zelva20Windows::askClose() {
    const auto answer = QMessageBox::question(m_frontEnd.get(), m_language.gettext(closeTitleText),
                                              m_language.gettext(closeQuestionText));
    // On a running program the first FormCloseQuery prepares the shutdown and returns false, and
    // ShutDownTimer ends the program later. The direct exit is taken only when nothing has to be
    // prepared or the preparation is over.
    if (answer == QMessageBox::Yes && m_program->FormCloseQuery())
        QCoreApplication::exit(0);
}

void Zelva20Windows::command(FrontEndCommand command) {
    ProgramLauncher& launcher = m_program->launcher();
    switch (command) {
    case FrontEndCommand::History:
        launcher.StartProgram(ProgramIndex::History);
        break;
    case FrontEndCommand::Programmer:
        launcher.StartProgram(ProgramIndex::Programmer);
        break;
    case FrontEndCommand::PlantView:
        launcher.StartProgram(ProgramIndex::PlantView);
        break;
    case FrontEndCommand::Monitor:
        launcher.StartProgram(ProgramIndex::MonitorOnline);
        break;
    case FrontEndCommand::SetupEditor:
        launcher.StartProgram(ProgramIndex::SetupEditor);
        break;
    case FrontEndCommand::CCUpdate:
        launcher.StartProgram(ProgramIndex::CCUpdate);
        break;
    case FrontEndCommand::Counter:
        showCounterWindow();
        break;
    case FrontEndCommand::ConfirmAll:
        m_program->AskConfirmAll();
        break;
    case FrontEndCommand::Close:
        askClose();
        break;
    case FrontEndCommand::Settings: {
        settingsDialog();
        // Takes the settings over into the start-up copy, also after a cancelled dialog, because
        // the timers and the mass confirm read the copy. The follow-up is then decided from the
        // changes noted in it.
        m_program->copy() = m_program->settings().getproperties();
        const SettingsFollowUp follow = settingsFollowUp(m_program->copy().changes);
        if (follow.askRestart) {
            QMessageBox::information(m_frontEnd.get(), QStringLiteral("Zelva"),
                                     m_language.gettext(linkChangedText) + u'\n' +
                                         m_language.gettext(restartNeededText));
            if (QMessageBox::question(m_frontEnd.get(), QStringLiteral("Zelva"),
                                      m_language.gettext(restartQuestionText)) ==
                QMessageBox::Yes) {
                // The result is not needed: this call starts the shutdown, and the ShutDown timer
                // ends this process a second later, while the relaunch is started right away.
                m_program->FormCloseQuery();
                launcher.StartProgram(ProgramIndex::Relaunch);
            }
        }
        if (follow.changedNote)
            QMessageBox::information(m_frontEnd.get(), QStringLiteral("Zelva"),
                                     m_language.gettext(changedNoteText));
        break;
    }
    case FrontEndCommand::ShowGateway:
        // The beeps tell the user that the request to the gateway could not be placed.
        if (!requestGatewayPopup(m_program->localdir()))
            beepThreeTimes();
        break;
    case FrontEndCommand::About: {
        TAbout about(m_language, m_frontEnd.get());
        about.exec();
        break;
    }
    }
}
