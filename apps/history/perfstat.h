#pragma once

#include "platform/recordfile.h"
#include "shared/link/eventfiles.h"
#include "shared/link/eventreader.h"
#include "shared/model/transport.h"
#include "shared/model/zvdatetime.h"
#include "shared/model/zvfahrt.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>

// One result block of the performance statistics: entry z per sending zone (zone 0 counted as
// 255), entry 0 the whole plant.
struct PerfBlock {
    // Times in days: door to door, tube, states 5/7/9, states 0/2/6 without error, state 3
    // without error, states 0/2/6/3 with error.
    enum Time { doorToDoor = 0, tube, operating, stopped, service, errorTime, timeCount };

    std::array<bool, 256> seen{};
    std::array<int32_t, 256> transports{};
    std::array<int32_t, 256> errors{};
    std::array<std::array<double, timeCount>, 256> times{};
};

// The period and the daily peak window asked for; peakStart and peakEnd are times of day.
struct PerfRange {
    ZvDateTime start = 0;
    ZvDateTime end = 0;
    double peakStart = 10.0 / 24;
    double peakEnd = 15.0 / 24;
};

enum class PerfRangeCheck { Good, EmptyPeriod, EmptyPeak };
PerfRangeCheck checkrange(const PerfRange& range);

// The default range on a given day: the whole previous calendar month, 00:00 of its first day to
// 23:59:59 of its last.
PerfRange previousmonth(ZvDateTime today);
// Days of the range as the window shows them: trunc(end - start + 0.1).
int rangedays(const PerfRange& range);

struct PerfOptions {
    int sliceRecords = 5002;    // records handled in one timer tick
    int maxChainSteps = 10'000; // legs followed at most back along one TAN
};

// The two passes of the performance statistics over the transport history and the event files,
// each worked off in slices so that the window stays responsive. It owns its readers.
class PerformanceStat {
  public:
    PerformanceStat(const QString& historyPath, const QString& dbdir, PerfOptions options = {});

    // Clears both blocks and starts pass 1. False when the range is refused or the history
    // cannot be read (readerror() then); no pass runs then.
    bool start(const PerfRange& range);
    // One slice of whichever pass runs; true once both passes are done.
    bool slice();
    bool running() const { return m_pass != 0; }
    int pass() const { return m_pass; }
    // Progress of the running pass: position and its end.
    int64_t position() const { return m_position; }
    int64_t maximum() const { return m_maximum; }
    // A read failed other than at the end of the data; the passes went on with what they had.
    bool readerror() const { return m_readError; }

    const PerfBlock& total() const { return m_total; }
    const PerfBlock& peak() const { return m_peak; }
    const PerfRange& range() const { return m_range; }
    uint64_t cutchains() const { return m_cutChains; }

    // The peak window's share of the interval from a to b, summed over each day it touches.
    static double peakoverlap(double a, double b, double peakStart, double peakEnd);

  private:
    bool inrange(ZvDateTime t) const { return m_range.start <= t && t <= m_range.end; }
    bool inpeak(ZvDateTime t) const;
    void add(PerfBlock::Time k, uint8_t zone, double total, bool peak, double peakValue);
    void pass1slice();
    void take(const transport& r);
    void startpass2();
    void pass2slice();
    void handle(const event20& e);

    QString m_historyPath;
    PerfOptions m_options;
    PerfRange m_range;
    PerfBlock m_total;
    PerfBlock m_peak;
    TZVFahrt m_reader;
    EventFiles m_eventFiles;
    std::unique_ptr<EventReader> m_events;
    int m_pass = 0;
    int64_t m_resume = 0;
    int64_t m_last = 0;
    int64_t m_position = 0;
    int64_t m_maximum = 0;
    bool m_readError = false;
    event20 m_event{};
    bool m_eventGood = false;
    EventRecordNo m_recno{};
    std::array<double, 256> m_lastTime{};
    std::array<int32_t, 256> m_lastState{};
    std::array<bool, 256> m_errorFlag{};
    uint64_t m_cutChains = 0;
};
