#pragma once

#include <QString>

#include <memory>

// Advisory lock around a read-modify-write of a file that several programs (or threads) change:
// the settings "ZV2X.ini", the setup file "ZV2XSystemSetup.zvw" and the gateway's control file
// "ZV20Bivex.ini". Saves replace files atomically, so readers need no lock; writers take one so
// that no program's changes are lost between another's load and save:
//
//     FileLock lock(path);
//     if (!lock.isLocked())
//         return report(lock.errorString());
//     IniDocument ini;
//     ini.open(path);                  // a missing file is fine: the save creates it
//     ini.writeBool(...);
//     if (!ini.save())
//         return report(ini.errorString());
//
// or simply IniDocument::update(path, edit). The lock is a kernel lock on "<file>.lock" beside
// the file (the lock file stays). It is re-entrant on one thread (saveform may run inside a
// caller's lock on the same file), exclusive between threads and programs, and ends with the
// process that holds it, also when that process crashes. Release it on the thread that took it;
// hold it for one read-modify-write, never across user input.
class FileLock {
  public:
    static constexpr int defaultTimeoutMs = 5000;

    explicit FileLock(const QString& filePath, int timeoutMs = defaultTimeoutMs);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool isLocked() const { return m_locked; }
    // Why the lock was not taken, for the user.
    const QString& errorString() const { return m_error; }

    struct Holder;

  private:
    std::shared_ptr<Holder> m_holder;
    bool m_locked = false;
    QString m_error;
};
