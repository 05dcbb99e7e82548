#pragma once

// Histories and their copies on file for the tests of the history copy and mass confirm.
#include "platform/zvpath.h"
#include "shared/model/transport.h"
#include "shared/plant/historylock.h"
#include "tests/support/testdatadir.h"
#include "tests/support/testfiles.h"
#include "tests/support/transportrecords.h"

#include <QByteArray>
#include <QFile>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace histtest {

constexpr uint32_t recordSize = sizeof(transport);

// The transport at record n of a history, as its writer left it.
inline transport stored(uint32_t n, uint16_t flags, uint32_t tan = 0) {
    transport t = withTan(tan == 0 ? 1000 + n : tan);
    t.ownoffset = n * recordSize;
    t.prevlink = t.ownoffset;
    t.flags = flags;
    t.starttime = 42000.0 + n;
    return t;
}

inline QByteArray bytesOf(const transport& t) {
    return QByteArray(reinterpret_cast<const char*>(&t), recordSize);
}

inline QByteArray bytesOf(const std::vector<transport>& records) {
    return QByteArray(reinterpret_cast<const char*>(records.data()),
                      static_cast<qsizetype>(records.size() * recordSize));
}

// count records, closed unless open says otherwise.
inline std::vector<transport> history(uint32_t count, uint16_t flags = transportFlagClosed) {
    std::vector<transport> records;
    for (uint32_t n = 0; n < count; ++n)
        records.push_back(stored(n, flags));
    return records;
}

inline std::vector<transport> recordsOf(const QByteArray& bytes) {
    std::vector<transport> records(static_cast<size_t>(bytes.size()) / recordSize);
    std::memcpy(records.data(), bytes.constData(), records.size() * recordSize);
    return records;
}

// Writes bytes over the file at pos, as another program does.
inline void patch(const QString& path, qint64 pos, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.seek(pos) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot patch " + path.toStdString());
}

inline void put(const QString& path, const transport& t) { patch(path, t.ownoffset, bytesOf(t)); }

// A data folder with the master history and this PC's copy.
class HistoryFiles {
  public:
    QString master() const { return masterHistoryPath(dir.dataDir()); }
    QString copy() const { return historyCopyPath(dir.localDir()); }
    void writeMaster(const QByteArray& bytes) const { placeFile(master(), bytes); }
    void writeCopy(const QByteArray& bytes) const { placeFile(copy(), bytes); }
    QByteArray masterBytes() const { return fileContent(master()); }
    QByteArray copyBytes() const { return fileContent(copy()); }

    TestDataDir dir;
};

// Holds the lock of a history file on a thread of its own (the lock is re-entrant on one
// thread, so the test's own thread would pass it) until release() or the end of the object.
class LockHeldElsewhere {
  public:
    explicit LockHeldElsewhere(const QString& path)
        : m_thread([this, path] {
              const HistoryLock lock(path);
              std::unique_lock guard(m_mutex);
              m_locked = lock.isLocked();
              m_taken = true;
              m_changed.notify_all();
              m_changed.wait(guard, [this] { return m_released; });
          }) {
        std::unique_lock guard(m_mutex);
        m_changed.wait(guard, [this] { return m_taken; });
    }
    ~LockHeldElsewhere() { release(); }
    bool locked() const { return m_locked; }
    void release() {
        {
            const std::lock_guard guard(m_mutex);
            m_released = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_taken = false;
    bool m_locked = false;
    bool m_released = false;
    std::thread m_thread;
};

} // namespace histtest
