#include "shared/link/zvfe.h"

#include "shared/model/zvbasic.h"

#include <QFileInfo>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcLink, "zelva.link")

} // namespace

struct TZVFE::Families {
    Families(const zvdirectorys& dirs, bool writer)
        : sendqueue(dirs.dbdir), eventfiles(dirs.dbdir), eventreader(eventfiles),
          transports(dirs, writer), statusfiles(dirs.dbdir), displays(dirs.dbdir),
          resets(statusfiles, displays), gfxedit(dirs.localdir), filter(dirs.dbdir),
          floorpictures(dirs.dbdir), setup(dirs.dbdir) {
        log.init(dirs.dbdir);
    }

    LinkLogReader log;
    SendQueue sendqueue;
    EventFiles eventfiles;
    EventReader eventreader;
    TransportAccess transports;
    StatusFiles statusfiles;
    ProgDisplayFile displays;
    ServerResets resets;
    GfxEditFiles gfxedit;
    FilterFile filter;
    FloorPictures floorpictures;
    SystemSetupFile setup;
};

TZVFE::TZVFE() = default;

TZVFE::~TZVFE() = default;

bool TZVFE::init(const QString& folder, LinkMode mode) {
    if (m_families)
        return false;
    TZVBasic basic;
    m_localDirKnown = basic.setdbdir(folder);
    m_dirs = basic.getzvdir();
    if (!m_localDirKnown)
        qCWarning(lcLink) << "the local data directory could not be set up:" << m_dirs.localdir;
    m_mode = mode;
    m_families = std::make_unique<Families>(m_dirs, mode != LinkMode::Viewer);
    if (mode == LinkMode::Server)
        runServerStart();
    return true;
}

void TZVFE::runServerStart() {
    // Each step runs whatever the one before it achieved: a file that could not be repaired is
    // left as it was, and the status and display images are emptied all the same.
    Families& f = *m_families;
    m_serverStart.logRepair = f.log.repaircanfile(LogRepair::NewestFile);
    m_serverStart.eventRepair = f.eventfiles.repaireventfile();
    m_serverStart.historyRepair = f.transports.repairjobhist();
    // The resets report their own failures, and are tried again by retryServerResets.
    f.resets.run(FailureRun::Clock::now());
    m_serverStart.statusReset = f.resets.statusResult();
    m_serverStart.displayReset = f.resets.displayResult();
    const auto report = [](const char* step, ZvResult result) {
        if (result != ZvResult::Done)
            qCWarning(lcLink) << step << "at the server start failed with result"
                              << static_cast<int>(result);
    };
    // No log file or history yet (a new plant) is nothing to repair; the event files report
    // their own.
    if (m_serverStart.logRepair != ZvResult::NotFound)
        report("the repair of the newest log file", m_serverStart.logRepair);
    if (m_serverStart.historyRepair != ZvResult::NotOpen || QFileInfo::exists(f.transports.path()))
        report("the repair of the history", m_serverStart.historyRepair);
}

bool TZVFE::retryServerResets() {
    if (m_mode != LinkMode::Server || !m_families)
        return true;
    ServerResets& resets = m_families->resets;
    if (!resets.done()) {
        resets.run(FailureRun::Clock::now());
        m_serverStart.statusReset = resets.statusResult();
        m_serverStart.displayReset = resets.displayResult();
    }
    return resets.done();
}

bool TZVFE::statusFilesWhole() const { return families().resets.filesWhole(); }

void TZVFE::closeall() {
    if (!m_families)
        return;
    Families& f = *m_families;
    f.log.shutdown();
    f.sendqueue.closesendfile();
    f.eventfiles.closeall();
    f.eventreader.close();
    f.transports.close();
    f.statusfiles.close();
    f.displays.close();
    f.gfxedit.close();
}

TZVFE::Families& TZVFE::families() const {
    // A program that reaches a file before it has opened the plant link would read or write
    // relative to whatever the current directory is.
    if (!m_families)
        qFatal("the plant link is used before init");
    return *m_families;
}

LinkLogReader& TZVFE::log() { return families().log; }
SendQueue& TZVFE::sendqueue() { return families().sendqueue; }
EventFiles& TZVFE::eventfiles() { return families().eventfiles; }
EventReader& TZVFE::eventreader() { return families().eventreader; }
TransportAccess& TZVFE::transports() { return families().transports; }
StatusFiles& TZVFE::statusfiles() { return families().statusfiles; }
ProgDisplayFile& TZVFE::displays() { return families().displays; }
GfxEditFiles& TZVFE::gfxedit() { return families().gfxedit; }
const FilterFile& TZVFE::filter() const { return families().filter; }
const FloorPictures& TZVFE::floorpictures() const { return families().floorpictures; }
SystemSetupFile& TZVFE::setup() { return families().setup; }

std::optional<HistoryOffset> TZVFE::findTAN(Tan tan) const {
    return families().transports.findTAN(tan);
}
