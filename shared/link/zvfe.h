#pragma once

#include "shared/link/eventcount.h"
#include "shared/link/eventfiles.h"
#include "shared/link/eventreader.h"
#include "shared/link/filterfile.h"
#include "shared/link/floorpicture.h"
#include "shared/link/gfxeditfiles.h"
#include "shared/link/linklogreader.h"
#include "shared/link/progdisplayfile.h"
#include "shared/link/sendqueue.h"
#include "shared/link/serverresets.h"
#include "shared/link/setupccrecords.h"
#include "shared/link/setupdevicerecord.h"
#include "shared/link/setupgfxrecord.h"
#include "shared/link/setupindex.h"
#include "shared/link/setupuserrecord.h"
#include "shared/link/systemsetupfile.h"
#include "shared/link/transportaccess.h"
#include "shared/link/validtime.h"
#include "shared/model/statusfile.h"
#include "shared/model/zvdirectorys.h"

#include <QString>

#include <memory>

// How a program opens the plant link.
enum class LinkMode : uint8_t {
    Viewer = 0, // every program off the online PC: transports come from this PC's history copy
    Writer = 1, // the history viewer on the online PC: transports from the master file
    Server = 2, // the main program on the online PC: the master file, and the start-up repairs
};

// What the repairs and resets of a server start achieved, step by step in the order they run.
// The resets of the status files and display images are the results of their latest tries (see
// TZVFE::retryServerResets).
struct ServerStart {
    ZvResult logRepair = ZvResult::Done;
    ZvResult eventRepair = ZvResult::Done;
    ZvResult historyRepair = ZvResult::Done;
    ZvResult statusReset = ZvResult::Done;
    ZvResult displayReset = ZvResult::Done;
};

// The one object through which a program reaches the files of the plant in the shared data
// folder: message log, send files, event files, transport history, device status, display
// images, live edit files, filter file, floor pictures and the system setup file. Each family
// of files is an object of its own with its own lock, reached here under the names the programs
// use; the forwarding calls below are the usual ones.
//
// The threads of the main program share one plant link. The calls of this object that read the
// message log or the event files move one reader position, meant for the thread that owns the
// object; every other thread that reads them makes a LinkLogReader or an EventReader of its own
// (on getdbdir() and eventfiles()), so that no thread moves another's position.
class TZVFE {
  public:
    TZVFE();
    ~TZVFE();
    TZVFE(const TZVFE&) = delete;
    TZVFE& operator=(const TZVFE&) = delete;

    // Opens the plant link on the shared data folder (with or without a trailing separator).
    // Only the first call has any effect: false for every later one. In Server mode the newest
    // log and event files and the history are repaired, open transports closed, and the status
    // and display image files emptied; serverStart() tells how each step went. The local data
    // directory comes from the data-folder rule (TZVBasic::setdbdir); when it cannot be
    // determined the plant link still opens, and localDirKnown() is false.
    bool init(const QString& folder, LinkMode mode);
    bool isOpen() const { return m_families != nullptr; }
    LinkMode mode() const { return m_mode; }
    bool localDirKnown() const { return m_localDirKnown; }
    const ServerStart& serverStart() const { return m_serverStart; }
    // A reset of the status files or display images that failed at the server start (a full
    // disk) left its file as it was; this tries the resets still due again and tells whether all
    // are done now. Once they are, and off the server mode, it does nothing and returns true.
    // The main program calls it on a timer of its main thread.
    bool retryServerResets();
    // Both status files and the display image file are there at their full size.
    bool statusFilesWhole() const;

    const zvdirectorys& getzvdir() const { return m_dirs; }
    const QString& getdbdir() const { return m_dirs.dbdir; }
    static bool validtime(ZvDateTime t) { return ::validtime(t); }
    // Closes every file the families hold open; they open again on their next use.
    void closeall();

    // The families. Each may be called only between init and the end of the object.
    LinkLogReader& log();
    SendQueue& sendqueue();
    EventFiles& eventfiles();
    EventReader& eventreader();
    TransportAccess& transports();
    StatusFiles& statusfiles();
    ProgDisplayFile& displays();
    GfxEditFiles& gfxedit();
    const FilterFile& filter() const;
    const FloorPictures& floorpictures() const;
    SystemSetupFile& setup();

    // Message log (the object's own reader).
    ZvResult readcan(canmsg20& record, CanReadMode mode, uint32_t offset = 0, ZvDateTime time = 0) {
        return log().readcan(record, mode, offset, time);
    }
    // Send queue.
    ZvResult sendcan(canmsg20& record, bool flush,
                     SendFailure onFailure = SendFailure::KeepQueued) {
        return sendqueue().sendcan(record, flush, onFailure);
    }
    // Event files (the object's own reader).
    ZvResult writeevent(event20& record) { return eventfiles().writeevent(record); }
    ZvResult readevent(event20& record, EventReadMode mode, const QString& path, ZvDateTime t,
                       EventRecordNo& recno) {
        return eventreader().readevent(record, mode, path, t, recno);
    }
    ZvResult findevents(EventFindMode mode, QString& path, ZvDateTime t) {
        return eventreader().findevents(mode, path, t);
    }
    ZvResult openeventfile(const QString& path, ZvDateTime t) {
        return eventreader().openeventfile(path, t);
    }
    // Event records of the months from start to end, for a progress bar.
    uint64_t countevents(ZvDateTime start, ZvDateTime end) {
        return ::countevents(eventfiles().folder(), start, end);
    }
    // Transport history.
    ZvResult readtransport(transport& t, FahrtReadMode mode,
                           HistoryOffset offset = HistoryOffset{0}) {
        return transports().readtransport(t, mode, offset);
    }
    ZvResult edittransport(const transport& t) { return transports().edittransport(t); }
    ZvResult appendtransport(transport& t) { return transports().appendtransport(t); }
    std::optional<HistoryOffset> findTAN(Tan tan) const;
    // Device status.
    ZvResult readstatus(zvstatus& record) { return statusfiles().readstatus(record); }
    ZvResult readstatus2(zvstatus2& record) { return statusfiles().readstatus2(record); }
    ZvResult writestatus(const zvstatus& record) { return statusfiles().writestatus(record); }
    ZvResult writestatus2(const zvstatus2& record) { return statusfiles().writestatus2(record); }
    // Display images.
    ZvResult readprog(progdisplay& record) { return displays().readprog(record); }
    ZvResult writeprog(const progdisplay& record) { return displays().writeprog(record); }
    // Live edit files, filter file, floor pictures.
    ZvResult readgfxedit(gfxdata& gfx, uint16_t& id, uint8_t n, uint8_t& waypoint) {
        return gfxedit().readgfxedit(gfx, id, n, waypoint);
    }
    ZvResult writegfxedit(const gfxdata& gfx, uint16_t id, uint8_t n, uint8_t waypoint) {
        return gfxedit().writegfxedit(gfx, id, n, waypoint);
    }
    ZvResult savefilter(FilterRecord& record) const { return filter().savefilter(record); }
    ZvResult loadfilter(FilterRecord& record) const { return filter().loadfilter(record); }
    bool loadfloorpic(QImage& picture, uint8_t n) const {
        return floorpictures().loadfloorpic(picture, n);
    }
    // System setup file: loads it; the reads below then work on the loaded copy, and writers
    // use setup().document() with the functions of setupindex.h and the setup record files.
    bool opensetup() { return setup().opensetup() == SetupFileState::Loaded; }
    int devindexcount() { return setupfile::devindexcount(setup().document()); }
    QString readdevindex(int n) { return setupfile::readdevindex(setup().document(), n); }
    int32_t readsectiontyp(const QString& section) {
        return setupfile::readsectiontyp(setup().document(), section);
    }
    zvCC readcc(const QString& section) { return setupfile::readcc(setup().document(), section); }
    zvZone readzone(const QString& section) {
        return setupfile::readzone(setup().document(), section);
    }
    zvdevice readdevice(const QString& section) {
        return setupfile::readdevice(setup().document(), section);
    }
    gfxdata readgfx(const QString& section) {
        return setupfile::readgfx(setup().document(), section);
    }
    static user defaultuser(uint16_t n) { return setupfile::defaultuser(n); }

  private:
    struct Families;

    Families& families() const;
    void runServerStart();

    LinkMode m_mode = LinkMode::Viewer;
    zvdirectorys m_dirs;
    bool m_localDirKnown = false;
    ServerStart m_serverStart;
    std::unique_ptr<Families> m_families;
};
