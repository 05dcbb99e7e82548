/*
 * Makes the objects behind the two windows and keeps them alive between openings. They build on
 * one another: the link is opened first, the block transfer uses it, and the download and the
 * programmer use both. When a download finishes, its results go to the main window through the
 * hooks.
 */
#include "apps/setuped/ui/downloadwindows.h"

#include "apps/setuped/download.h"
#include "apps/setuped/setupedlog.h"
#include "apps/setuped/stationprog.h"
#include "apps/setuped/ui/downloaddialog.h"
#include "apps/setuped/ui/stationprogdialog.h"
#include "shared/plant/blocktrans.h"

DownloadWindows::DownloadWindows(TLanguage& language, TSetup& users, const properties& settings,
                                 Hooks hooks, QWidget* parent)
    : QObject(parent), m_settings(settings), m_hooks(std::move(hooks)),
      m_setupfile(settings.dirs.dbdir) {
    // A failed init is logged and the construction goes on, so the windows exist in either case.
    if (!m_link.init(settings.dirs.dbdir, LinkMode::Viewer))
        qCWarning(lcSetupEd) << "The plant link was open already.";
    m_blocks = std::make_unique<TBlockTrans>(m_link);
    m_download = std::make_unique<SetupDownload>(m_link, *m_blocks, users, m_hooks.finddevice);
    m_programmer = std::make_unique<StationProgrammer>(
        users, m_link.statusfiles(),
        [this](const blockrecord& block) { return m_blocks->sendblock(block); },
        [this] { return m_blocks->sendstatus(); });
    m_downloadwindow = new TDownload(*m_download, language, m_hooks.confirm, parent);
    m_stationwindow = new TProgStatNames(
        *m_programmer, language,
        [this]() -> const IniDocument& {
            // Opens the setup file anew on each request, so the station list follows what was last
            // saved.
            m_setupfile.opensetup();
            return m_setupfile.document();
        },
        parent);
    // Connected here and not in the window, so the hooks run even if it was closed meanwhile. Each
    // hook is tested because calling an empty std::function throws.
    connect(m_download.get(), &SetupDownload::finished, this,
            [this](bool setupSaved, bool usersMerged) {
                if (setupSaved && m_hooks.setupsaved)
                    m_hooks.setupsaved();
                if (usersMerged && m_hooks.usersmerged)
                    m_hooks.usersmerged();
            });
}

// Defined here because the unique_ptr members need their complete types, which the header only
// declares. They are destroyed in reverse order, the users of m_link before m_link.
DownloadWindows::~DownloadWindows() = default;

void DownloadWindows::showdownload(int mode) {
    if (m_downloadwindow->ShowDownload(mode, m_settings))
        m_downloadwindow->exec();
}

void DownloadWindows::loadsetup() { showdownload(0); }

void DownloadWindows::loadusers() { showdownload(1); }

void DownloadWindows::programstations() { m_stationwindow->exec(); }
