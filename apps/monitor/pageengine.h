#pragma once

#include "apps/monitor/monitorclock.h"
#include "apps/monitor/msgtable.h"
#include "apps/monitor/zonefilter.h"
#include "shared/link/linklogreader.h"
#include "shared/model/canmsg20.h"
#include "shared/model/zvdatetime.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// Where a page begins or ends: the first word (file offset and line) and the time of a log record.
struct PageAnchor {
    uint32_t position = 0;
    ZvDateTime time = 0;

    friend bool operator==(const PageAnchor&, const PageAnchor&) = default;
};

inline PageAnchor anchorOf(const canmsg20& record) { return {record.position, record.time}; }

enum class PageRowState : uint8_t {
    Blank,   // not filled since the grid was set up
    Filled,  // one run of telegrams
    Emptied, // past the end (or start) of the log
};

// One row of the page: the newest record of a run, the run's length and the entry that decoded
// the record when the row was filled.
struct PageRow {
    PageRowState state = PageRowState::Blank;
    canmsg20 record{};
    uint32_t count = 0;
    msgentry decoded{};
};

enum class PageOutcome : uint8_t {
    Shown,
    Throttled,    // dropped by the display throttle
    NoLog,        // neither the anchor nor the first (last) record of the log could be read
    NothingFound, // no run in that direction: the page stays
    NoRows,       // the grid has fewer than two rows: nothing is written
};

enum class SeekOutcome : uint8_t { Found, Failed };

// The monitor's page engine: reads the message log one record at a time through the plant link's
// reader, keeps the telegrams of the checked zones that the decoding table shows, collapses runs
// of equal telegrams (comparecan) into one row with their count, and finds the telegram nearest
// a time by bisection inside one hourly file. It holds the page's rows and anchors; a grid is a
// view over them. No widgets: it runs and is tested headless.
class PageEngine {
  public:
    // A search that has not finished after this long goes on over all zones (0.00015 day).
    static constexpr std::chrono::milliseconds searchTimeout{12'960};
    static constexpr int defaultRefreshDelay = 100; // ms
    static constexpr int maxRefreshDelay = 250;     // ms

    // Without a reader (no shared data folder) every read fails.
    PageEngine(LinkLogReader* reader, const MsgTable& table,
               MonitorClock clock = steadyMonitorClock());

    // The reader of the plant link once it is open; nothing again when it closes.
    void setReader(LinkLogReader* reader) { m_reader = reader; }

    // "No CAN-file found!" and "Timeout" reach the user through this.
    void setNoticeHandler(std::function<void(const QString&)> handler);
    // Called when the engine itself checks "All " (no zone checked, or a search timed out).
    void setAllCheckedHandler(std::function<void()> handler);
    // Called after a page was filled.
    void setPageHandler(std::function<void()> handler);

    ZoneFilter& zones() { return m_zones; }
    const ZoneFilter& zones() const { return m_zones; }

    // The grid's row count, header row included; rows keep their content where they still exist.
    void setRowCount(int rowCount);
    int rowCount() const { return m_rowCount; }
    // Index 0 stands for the header row and stays blank.
    const std::vector<PageRow>& rows() const { return m_rows; }

    // Display throttle: a page request less than the delay after the last display is dropped
    // unless the refresh flag is set; the half-second tick sets it.
    void setRefreshDelay(int milliseconds);
    int refreshDelay() const { return m_delay; }
    void setRefreshFlag() { m_refresh = true; }
    bool refreshFlag() const { return m_refresh; }

    const PageAnchor& firstRowAnchor() const { return m_firstRow; }
    const PageAnchor& secondRowAnchor() const { return m_secondRow; }
    const PageAnchor& lastRowAnchor() const { return m_lastRow; }

    // The row last right-clicked: filling it sets the hint text "CMD= d<decimal> / 0x<hex>".
    void setHintRow(int row) { m_hintRow = row; }
    int hintRow() const { return m_hintRow; }
    const QString& hintText() const { return m_hintText; }

    // Fills the page from the anchor's run: forward with it in row 1 and later runs below, backward
    // with it in the last row and earlier runs above. An anchor that cannot be read stands for the
    // oldest (forward) or newest (backward) record of the log.
    PageOutcome ShowPage(const PageAnchor& anchor, bool forward);
    // Moves the cursor to the newest record of the next run in that direction; its length, 0 when
    // none was found (the cursor then stays).
    uint32_t ReadFilteredRecord(canmsg20& cursor, bool forward);
    // The record's time is the target; on Found the record is replaced by the record at that
    // time, else the last one before it in the hour, or at the hour's edges the nearer one of the
    // two records on either side of the edge (the one inside the hour on a tie).
    SeekOutcome SeekTime(canmsg20& record);
    // Bisection steps of the last SeekTime that ended on its lower bound.
    std::optional<uint32_t> lastSeekSteps() const { return m_seekSteps; }
    // The newest record of the log.
    bool readNewest(canmsg20& record);

    // Records read from the log since the engine was made or the count was reset.
    uint64_t reads() const { return m_reads; }
    void resetReads() { m_reads = 0; }

  private:
    struct RunSearch {
        uint32_t count = 0;
        // Records equal to the cursor passed over before the run was found, and the last of them.
        uint32_t skipped = 0;
        std::optional<canmsg20> lastSkipped;
    };

    ZvResult read(canmsg20& record, CanReadMode mode, uint32_t offset = 0, ZvDateTime time = 0);
    RunSearch searchRun(canmsg20& cursor, bool forward);
    bool shown(const canmsg20& record) const;
    void checkAll();
    void notice(const QString& text) const;
    void showSingleRun(const canmsg20& newest, uint32_t count, bool forward);
    void setAnchorsOfRow(int row, const canmsg20& record);
    void ShowRecord(int row, const canmsg20& record, uint32_t count);
    void emptyRow(int row);

    LinkLogReader* m_reader;
    const MsgTable& m_table;
    MonitorClock m_clock;
    std::function<void(const QString&)> m_notice;
    std::function<void()> m_allChecked;
    std::function<void()> m_pageShown;

    ZoneFilter m_zones;
    int m_rowCount = 0;
    std::vector<PageRow> m_rows;
    int m_delay = defaultRefreshDelay;
    bool m_refresh = true;
    std::chrono::steady_clock::time_point m_lastDisplay{};
    PageAnchor m_firstRow;
    PageAnchor m_secondRow;
    PageAnchor m_lastRow;
    int m_hintRow = 0;
    QString m_hintText;
    std::optional<uint32_t> m_seekSteps;
    uint64_t m_reads = 0;
};

// "CMD= d" + command in decimal + " / 0x" + command as two hex digits.
QString commandHint(uint8_t command);
