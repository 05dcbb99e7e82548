#pragma once

#include "shared/model/zvdatetime.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>

// The customer sample module of the main program: books sample bottles through the customer
// exchange files (exchangefiles.h) that the customer interface DravikIF reads.
//
// - A mixer reports a filled bottle (RecordSampleBottle, on the second scanner's thread): the
//   mixer's current batch data from "dravik_out.zvw" become the bottle's section of
//   "dravik_TBH_List.zvw" in the shared data folder.
// - A bottle arrives (ReportSampleArrival, on the main thread): the bottle joins a queue, and
//   the oldest queued bottle is posted as the request in "dravik_in.zvw" as soon as DravikIF has
//   taken the request before it ("send" 0 or missing). A timer on the main thread tries again
//   while bottles wait, so no arrival overwrites one that was not booked yet.
//
// The mixers come from section "modul0" of "ZV2X.ini" in the local data directory: "mischeranz"
// mixers, mixer i named "mischer<i>" (also its section in "dravik_out.zvw") with the device
// address "mischerdev<i>" (the sender byte of its telegrams).
//
// Errors never stop the plant side: the last one stands in errortext() (errorChanged reaches the
// object's thread) and every one is logged in the category "zelva.dravik".
class TDravikModul : public QObject {
    Q_OBJECT

  public:
    static constexpr std::chrono::milliseconds postInterval{1000};
    static constexpr int maxMixers = 255;

    struct Mixer {
        QString name;
        uint8_t address = 0;
        friend bool operator==(const Mixer&, const Mixer&) = default;
    };

    // localdir: the local data directory, where "ZV2X.ini", "dravik_out.zvw" and
    // "dravik_in.zvw" are.
    explicit TDravikModul(QString localdir, QObject* parent = nullptr);
    // Bottles still queued are lost with the program; they are named in the log.
    ~TDravikModul() override;

    // Reads the mixer table; dbdir: the shared data folder, home of the bottle list. True when
    // the module is loaded (at least one mixer). Call once, before the scanners start.
    bool LoadMixers(const QString& dbdir);
    // Any thread. Nothing happens before the module is loaded or for a device that is no mixer.
    void RecordSampleBottle(uint16_t id, uint16_t bottle, ZvDateTime time);
    // Main thread.
    void ReportSampleArrival(uint16_t bottle, ZvDateTime time);

    enum class PostResult {
        Idle,    // no bottle waits
        Posted,  // the oldest bottle is the request now
        Waiting, // DravikIF has not taken the request before, or holds the file's lock
        Failed,  // the request file could not be read or written (errortext)
    };
    // What the timer does: posts the oldest queued bottle when the slot is free.
    PostResult postNextRequest();

    bool loaded() const { return m_loaded.load(); }
    QList<Mixer> mixers() const;
    int queued() const { return static_cast<int>(m_queue.size()); }
    QString errortext() const;
    // Bottles the list file could not take.
    uint64_t lostbottles() const { return m_lostBottles.load(); }

  Q_SIGNALS:
    void errorChanged(const QString& text);

  private:
    struct Arrival {
        uint16_t bottle;
        ZvDateTime time;
    };

    void seterror(const QString& text, const QString& detail);
    bool readMixers();

    const QString m_localdir;
    QString m_dbdir;
    mutable std::mutex m_mutex; // guards m_mixers, m_dbdir and m_error
    QList<Mixer> m_mixers;
    QString m_error;
    std::atomic<bool> m_loaded = false;
    std::atomic<uint64_t> m_lostBottles = 0;
    std::deque<Arrival> m_queue;
    QTimer m_postTimer;
};
