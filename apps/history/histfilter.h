#pragma once

#include "apps/history/filterrecord.h"
#include "shared/link/filterfile.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <mutex>

// The one filter of the viewer, shared by the window and the search thread. Every change of the
// record happens under the lock and moves the generation on, so a worker that took a snapshot can
// tell that the filter changed while it worked; the changed flag tells the search thread that its
// index must be rebuilt.
class HistFilter {
  public:
    explicit HistFilter(const QString& dbdir);

    bool matchfilter(const transport& record) const;
    // A consistent copy of the record and the generation it belongs to.
    histfilterrecord snapshot(uint64_t* generation = nullptr) const;
    uint64_t generation() const { return m_generation.load(); }

    bool active() const;
    void setactive(bool on);
    int32_t lastcount() const;
    bool changed() const { return m_changed.load(); }
    void setchanged(bool changed) { m_changed.store(changed); }
    // The TAN filter of a right click: flag and TAN into the record, and the filter changed.
    void settanfilter(bool on, uint32_t tan);
    // Replaces the whole record (the dialog's OK); true when any byte differs.
    bool setrecord(const histfilterrecord& record);

    // Passwords in their stored form, and the master password, that unlock the lock boxes.
    void setpasswords(const QStringList& stored);
    // An empty password slot never matches.
    bool unlocks(const QString& typed) const;

    // Through the filter file of the shared data folder. loadfilter keeps the filter in memory
    // when the file is missing, empty or short.
    ZvResult savefilter();
    ZvResult loadfilter();
    const FilterFile& file() const { return m_file; }

  private:
    void touch();

    FilterFile m_file;
    mutable std::mutex m_mutex;
    histfilterrecord m_record{};
    std::atomic<uint64_t> m_generation{0};
    std::atomic<bool> m_changed{false};
    QStringList m_passwords;
};
