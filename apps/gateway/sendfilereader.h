#pragma once

#include "apps/gateway/sendfileremoval.h"
#include "platform/recordfile.h"
#include "shared/link/sendfilefinder.h"
#include "shared/model/canmsg20.h"
#include "shared/model/zvdatetime.h"
#include "shared/services/failurerun.h"

#include <QString>

#include <cstdint>
#include <functional>

// Results of reading the send files; the gateway compares them by name.
enum class SendRead : uint8_t {
    Delivered = 0,  // a record was taken
    NoFile = 1,     // there is no send file
    NothingNew = 2, // everything there is was read
    OpenFailed = 3, // a send file could not be opened; tried again at the next call
    Incomplete = 7, // the last record is still being written; read again at the next call
};

// The gateway's side of the send files in "CAN-Data": it is their only reader, makes every new
// one and deletes them once read. Writers append to the newest (shared/link/sendqueue.h); the
// reader takes the records of the oldest in order and moves on when a newer one has content.
// One object, one thread.
class SendFileReader {
  public:
    // A send file grown past this many bytes makes the writers move on to a new one.
    static constexpr int64_t rotateAbove = 3'200'000;

    // dataFolder: the shared data folder. now: the local time that names new files.
    explicit SendFileReader(const QString& dataFolder,
                            std::function<ZvDateTime()> now = defaultNow());

    // The next record of the send files.
    SendRead readsendcan(canmsg20& record);

    // Makes a new, empty send file for the writers, unless two or more exist already (a reader
    // that is behind never makes them move on by more than one file). False when none was made.
    bool newsendfile();
    // Deletes every send file, then makes one empty file: telegrams queued while no gateway ran
    // are discarded. Run once at start, before the first read.
    void clearsendfiles();
    // The name (without folder) that the next new file gets: the day of the first call or of the
    // last new file, and a counter that starts at 0000 each day; new = true counts on.
    QString sendcanname(bool newName);

    const QString& folder() const { return m_folder; }
    // The file being read (empty when none) and the offset of its next record.
    const QString& readPath() const { return m_readPath; }
    int64_t readOffset() const { return m_offset; }
    // Deletions of finished files put off because a writer held the lock or had appended.
    uint64_t deferredRemovals() const { return m_deferred; }
    // Torn records that crashed writers left at the end of finished files (reported as lost).
    uint64_t tornTails() const { return m_tornTails; }

  private:
    static std::function<ZvDateTime()> defaultNow();

    bool openRead(const QString& path);
    SendRead readAt(canmsg20& record);
    SendRead moveOn(canmsg20& record);
    struct Listing {
        int count = 0;
        QString newest;
    };
    Listing listSendFiles() const;
    bool createSendFile(const QString& name);

    QString m_folder;
    std::function<ZvDateTime()> m_now;
    SendFileFinder m_finder;
    RecordFile m_file;
    QString m_readPath;
    int64_t m_offset = 0;

    // Naming of new files.
    bool m_named = false;
    ZvDateTime m_namedAt = 0;
    uint16_t m_counter = 0;
    int m_counterDay = 0;

    uint64_t m_deferred = 0;
    uint64_t m_tornTails = 0;
    // A finished file that will not go is tried at every tick: told as a run, not every time.
    FailureRun m_removalFailures;
};
