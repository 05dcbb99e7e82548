#pragma once

#include "shared/services/filelock.h"

#include <QString>

// The advisory locks of the transport history, kept by every program that changes it:
//
// - The lock of the master "JobHist20.zvw" in the shared data folder is taken by every writer of
//   it (the event processing around each append and each read-modify-write of a record, mass
//   confirm around each batch of records, the station panel's confirm), so that no change made
//   between another writer's read and write of a record is lost. A writer that rewrites a whole
//   record reads that record afresh under the lock and keeps the bits it does not own
//   (mergeConfirmed in historyconfirm.h keeps a confirmation).
// - The lock of the local copy "JobHist20_copy.zvw" is taken by every copier of it (the history
//   copy thread of the main program and that of the station panel on the same PC), so that two
//   copiers never write the copy at once.
//
// Readers take neither: records are written whole at their own offsets, and the copy is
// updated in place, never renamed over, so a reader never finds it missing.
//
// Each is a kernel lock (it ends with the process that holds it, also on a crash) on the file
// "<history file>.lock" beside the history file, plus a lock inside the program, since on
// network shares two handles of one program do not exclude each other. The lock file is a file
// of its own because network shares emulate these locks with record locks, which a program loses
// on a file when it closes any handle of that file, and because the start-up repair of the
// history puts a new file in its place. Re-entrant on one thread; exclusive between threads and
// programs. Hold it for one short change, never across a wait for anything else.
class HistoryLock {
  public:
    static constexpr int defaultTimeoutMs = 2000;

    // historyPath is the history file the lock guards; waits at most timeoutMs for it.
    explicit HistoryLock(const QString& historyPath, int timeoutMs = defaultTimeoutMs);

    bool isLocked() const { return m_lock.isLocked(); }
    // Why the lock was not taken.
    const QString& errorString() const { return m_lock.errorString(); }

  private:
    FileLock m_lock;
};

// The master history in a shared data folder and the copy in a local data directory (either
// with or without a trailing separator).
QString masterHistoryPath(const QString& dbdir);
QString historyCopyPath(const QString& localdir);
