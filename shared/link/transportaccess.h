#pragma once

#include "shared/model/resultcodes.h"
#include "shared/model/transport.h"
#include "shared/model/zvdirectorys.h"
#include "shared/model/zvfahrt.h"

#include <QString>

#include <mutex>
#include <optional>
#include <vector>

// The plant link's way into the transport history: the master file in the shared data folder for
// a writer (the main program, and the history viewer on the online PC), the PC's copy in the
// local data directory for every other program. The threads of a program share one instance; it
// serves one call at a time.
//
// Apart from the history components of the programs, a history it starts begins with a record
// of zero bytes, the latest records of 1000 TANs are kept, and no read holds its caller: the main
// program reads here on its GUI thread.
class TransportAccess {
  public:
    static constexpr int tanIndexSize = 1000;

    TransportAccess(const zvdirectorys& dirs, bool writer);

    // The master file for a writer, else the copy.
    static QString historyPath(const zvdirectorys& dirs, bool writer);
    const QString& path() const { return m_path; }

    // Done, also when already open; NotOpen when the open fails. Only the append creates the file.
    ZvResult openhistread();
    ZvResult openhistedit();
    ZvResult openhistappend();

    // Done; NoMore when there is no such record (yet), also in an empty or missing history;
    // Refused when the history exists but cannot be opened, a read fails, the record there is
    // damaged, or the mode is unknown. t changes only on Done. AtOffset looks at the size of the
    // file seven times in a row before it gives NoMore and lets the next call open it afresh.
    ZvResult readtransport(transport& t, FahrtReadMode mode,
                           HistoryOffset offset = HistoryOffset{0});
    // Rewrites t at its own offset (appends it when that is the end of the file). Done, NotOpen,
    // or Refused for an offset off the record grid or beyond the end, or a failed write.
    ZvResult edittransport(const transport& t);
    // Appends t behind the last whole record and links it into its TAN chain; t comes back with
    // its own offset, TAN, previous link and no next link. A t without a TAN gets a made-up one,
    // which joins no chain of a TAN the plant gave (TZVFahrt::writefahrt). Done (also when the
    // earlier record of the TAN could not be given the link), NotOpen, or Refused when the write
    // failed; t changes only on Done.
    ZvResult appendtransport(transport& t);
    // While the caller holds the history lock: see TZVFahrt::holdfile.
    void holdhistory();
    void releasehistory();
    // Appends and rewrites gathered and written with few transfers, in an order that a kill
    // cannot leave unrepairable: see TZVFahrt::beginbatch.
    void beginbatch();
    int64_t batchrecords() const;
    bool batchwaiting() const;
    ZvResult writebatch();
    // Rewrites several records, neighbours in one transfer (TZVFahrt::editfahrts).
    ZvResult edittransports(const std::vector<transport>& records);
    // The links a killed batch may have left missing or dangling, set or cleared: the number
    // changed, -1 when the history could not be read or written (TZVFahrt::relinktail).
    int relinktail();

    // Records offset as the latest record of tan; returns the previous latest, or offset itself
    // when tan is new to the table. TAN 0 is never kept.
    HistoryOffset searchTANindex(Tan tan, HistoryOffset offset);
    // The latest record of tan that the table holds; the table stays as it is.
    std::optional<HistoryOffset> findTAN(Tan tan) const;

    // The main program's check of the master file at its start: a history left on a torn or
    // damaged record by a crash is cut back to its last sound record (built beside it and renamed
    // over it), the links of its last records are set as their previous links say (relinktail),
    // then every transport left open is closed and the TAN table is filled. Done, also
    // for an empty history; NotOpen when it cannot be opened; Refused when the shortened file
    // cannot be built (nothing is closed then).
    ZvResult repairjobhist();
    // Closes every transport of the history that is not closed, as ended without arriving, and
    // fills the TAN table on the way. Failed rewrites are reported in "zelva.link.records".
    void closeopentransports();
    // Appends whose earlier record of the same TAN could not be given the link to them; an
    // append that gives Done tells so only through this count.
    uint64_t failedrelinks() const;

    void close();

  private:
    void closeOpenTransports();

    const QString m_path;
    mutable std::mutex m_mutex;
    TZVFahrt m_history;
};
