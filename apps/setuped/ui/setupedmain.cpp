/*
 * Runs the editor's start window from its first showing to its close. The constructor settles what
 * needs only the local folder: the form ini's file name and the presence lock. Everything that
 * depends on the properties waits for the first show event, which hands the data folder to the
 * tree window and the user table and then starts the timer. The timer watches the main program and
 * asks for a close once it is gone. Every close runs through closeEvent, where unsaved work can
 * still keep the window open.
 */
#include "apps/setuped/ui/setupedmain.h"

#include "apps/setuped/setupedlog.h"
#include "apps/setuped/setupedtexts.h"
#include "apps/setuped/ui/downloadwindows.h"
#include "apps/setuped/ui/usersform.h"
#include "platform/zvpath.h"
#include "shared/link/presencenames.h"
#include "shared/link/settingsfiles.h"
#include "shared/link/systemsetupfile.h"
#include "shared/link/zvsettings.h"
#include "shared/model/zvbasic.h"
#include "shared/services/formini.h"
#include "shared/services/language.h"
#include "shared/services/ui/placementkeeper.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tx = setupedtexts;

namespace {

constexpr QSize clientSize{263, 100};
constexpr int buttonWidth = 245;

} // namespace

// The members are built in the order the header declares them. m_cache therefore exists before
// m_users, which is handed it, and m_mainProgram before m_modalBoxes, which is built on it.
TMain::TMain(TSettings& settings, TLanguage& language, TreeDialogs* dialogs,
             std::chrono::milliseconds questionGrace)
    : Label1(new QLabel(this)), Button1(new QPushButton(this)), Button2(new QPushButton(this)),
      Timer1(new QTimer(this)), m_settings(settings), m_language(language),
      m_deved(language, dialogs, this),
      m_users(new TUsers(
          language, m_cache, [this] { LoadDeviceCache(); }, this)),
      m_mainProgram([this] { return m_settings.frontendrunning(); }),
      m_modalBoxes(m_mainProgram, questionGrace) {
    setObjectName(QStringLiteral("Main"));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Zelva Setup Editor "));
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setText(QStringLiteral("Edit System Setup"));
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setText(QStringLiteral("Edit Users"));
    for (QPushButton* button : {Button1, Button2})
        button->setFixedWidth(buttonWidth);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(timerInterval);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Button1, 0, Qt::AlignHCenter);
    layout->addWidget(Button2, 0, Qt::AlignHCenter);
    setFixedSize(clientSize);
    m_placement = new PlacementKeeper(*this, PlacementKeeper::SaveOn::Request);

    m_settings.initdirs();
    const QString localdir = m_settings.record().dirs.localdir;
    TFormIni::setfilename(zvpath::join(localdir, QStringLiteral("ZV20SetupEd.ini")));
    m_presenceheld = m_presence.hold(localdir, presence::title(presence::setupEditor));
    // A presence held elsewhere does not stop the start. It is logged, and presenceheld() answers
    // false.
    if (!m_presenceheld)
        qCWarning(lcSetupEd) << "Another setup editor runs on this PC; the 3D view sees one.";

    connect(Button1, &QPushButton::clicked, this, [this] { m_deved.exec(); });
    connect(Button2, &QPushButton::clicked, this, [this] { m_users->exec(); });
    connect(Timer1, &QTimer::timeout, this, &TMain::Timer1Timer);
}

TMain::~TMain() = default;

// Qt sends a show event again after the window was hidden or minimised, so m_activated lets the
// setup run on the first one only.
void TMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_activated) {
        m_activated = true;
        firstactivation();
    }
}

// The order matters here: the properties come first because all later steps take folders, language
// or headline from them, and settexts comes last because it needs the language chosen.
void TMain::firstactivation() {
    Label1->setText(TZVBasic::getversion());
    m_properties = m_settings.getproperties();
    m_language.setlangdir(m_properties.dirs.localdir);
    m_language.setlanguage(m_properties.language);
    m_deved.setsettings(m_properties.dirs.dbdir, m_properties.headline);
    m_deved.propmask().setfolders(m_properties.dirs.localdir, m_properties.dirs.dbdir);
    m_users->loadsetup(m_properties.dirs.dbdir, m_properties.headline);
    // Load from CC (tree window and user table) and Program Stations (user table) reach the
    // plant through the data folder; without one their menu entries stay off.
    if (m_properties.dirs.dbdir != QStringView(settingsfiles::noFolder)) {
        // TUsers::loadsetup puts a new TSetup in place of the one made in its constructor, so
        // setup() is asked only after that call.
        auto* transfers = new DownloadWindows(
            m_language, m_users->setup(), m_properties,
            {.finddevice = [this](uint8_t cc,
                                  uint8_t address) { return m_cache.finddeviceid(cc, address); },
             .setupsaved = [this] { m_deved.Button5Click(); },
             .usersmerged = [this] { m_users->refill(); },
             .confirm =
                 [this](const QString& question) {
                     return QMessageBox::question(this, windowTitle(), question) ==
                            QMessageBox::Yes;
                 }},
            this);
        m_deved.LoadfromCC1->setEnabled(true);
        connect(m_deved.LoadfromCC1, &QAction::triggered, transfers, &DownloadWindows::loadsetup);
        // The cache is read again before the transfer starts, so that finddevice above looks up
        // ids from the setup file as it is at that moment.
        m_users->setloadfromcc([this, transfers] {
            LoadDeviceCache();
            transfers->loadusers();
        });
        m_users->setprogramstations([transfers] { transfers->programstations(); });
    }
    Timer1->start();
    settexts();
}

void TMain::settexts() {
    setWindowTitle(m_language.gettext(tx::mainCaption));
    Button2->setText(m_language.gettext(tx::editUsers));
    Button1->setText(m_language.gettext(tx::editSystemSetup));
}

// A close asked for here can still be refused. closeEvent then starts the timer again, and the
// watch goes on with the next tick.
void TMain::Timer1Timer() {
    if (m_mainProgram.gone()) {
        close();
        return;
    }
    m_deved.setgfxview(m_settings.windowexists(presence::title(presence::plantViewPad)));
}

// Each call reads the setup file anew, so devices saved since the last call are found.
void TMain::LoadDeviceCache() {
    // Without a data folder the file's name would be relative to the current directory.
    if (m_properties.dirs.dbdir == QStringView(settingsfiles::noFolder)) {
        qCWarning(lcSetupEd) << "No data folder is set: the device cache stays empty.";
        m_cache.LoadDeviceCache(IniDocument{});
        return;
    }
    SystemSetupFile file(m_properties.dirs.dbdir);
    file.opensetup();
    m_cache.LoadDeviceCache(file.document());
}

void TMain::closeEvent(QCloseEvent* event) {
    // Stopped before the question is asked, because a tick during the box's event loop could call
    // close() a second time.
    Timer1->stop();
    // The users live in the setup file too: one question covers the tree and the user table.
    const bool treechanged = m_deved.treechanged();
    // Both flags are taken before anything is saved, so saving the tree cannot change whether the
    // users are saved too.
    const bool userschanged = m_users->changed();
    // Answering no ends the test at confirm, and the window closes with the changes dropped. After
    // a yes the tree is saved first. If Button4Click fails, the test is already true and the user
    // table is not tried; if it succeeds, sortandsave decides.
    if ((treechanged || userschanged) &&
        m_deved.dialogs().confirm(m_language.gettext(tx::saveChanges)) &&
        ((treechanged && !m_deved.Button4Click()) || (userschanged && !m_users->sortandsave()))) {
        // The error box said why; the editor stays, so the changes can still be saved.
        event->ignore();
        Timer1->start();
        return;
    }
    // done() makes a running exec() of these windows return. For the user table it also saves the
    // window placement.
    if (m_deved.isVisible())
        m_deved.done(QDialog::Rejected);
    if (m_users->isVisible())
        m_users->done(QDialog::Rejected);
    // The keeper saves on request only, so the placement is written by this call, once the close
    // can no longer be refused.
    m_placement->save();
    m_presence.release();
    m_presenceheld = false;
    event->accept();
    Q_EMIT ended();
}

// A plain QWidget does nothing on Escape, unlike a QDialog. Going through close() means that
// Escape asks about unsaved changes as well.
void TMain::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
