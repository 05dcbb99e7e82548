#pragma once

#include "apps/history/histfilter.h"
#include "platform/zvpath.h"
#include "shared/model/zvdatetime.h"
#include "tests/history/historyfixture.h"
#include "tests/support/testdatadir.h"

#include <functional>

// A local date-time as the history stores it.
inline double stamp(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    return *encodeDateTime({year, month, day, hour, minute, second, 0});
}

// An arrived transport from time 1 lasting the given seconds, between two stations and two
// destinations.
inline transport trip(double time1, double seconds, uint16_t from = 0x0105, uint16_t to = 0x0207,
                      uint32_t dest1 = 0x10, uint32_t dest4 = 0x20) {
    transport t = arrived(1, time1);
    t.endtime = time1 + seconds / 86400.0;
    t.reportdev = from;
    t.reportword = to;
    t.dest[0] = dest1;
    t.dest[3] = dest4;
    return t;
}

// A temporary data folder with a history file and the viewer's filter.
class StatisticsFixture {
  public:
    QString historyPath() const {
        return zvpath::join(dir.dataDir(), QStringLiteral("JobHist20.zvw"));
    }
    void writehistory() { history.write(historyPath()); }
    void filterOn(int32_t lastCount, const std::function<void(histfilterrecord&)>& set = {}) {
        histfilterrecord f{};
        f.active = 1;
        f.templ.ownoffset = static_cast<uint32_t>(lastCount);
        if (set)
            set(f);
        filter.setrecord(f);
    }

    TestDataDir dir;
    HistoryBuilder history;
    HistFilter filter{dir.dataDir()};
};
