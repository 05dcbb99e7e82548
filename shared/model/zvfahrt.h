#pragma once

#include "platform/recordfile.h"
#include "shared/model/resultcodes.h"
#include "shared/model/transport.h"
#include "shared/model/zvbasic.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

// The history in the shared data folder, and each PC's copy of it in its local data directory.
inline QString historyFileName() { return QStringLiteral("JobHist20.zvw"); }
inline QString historyCopyFileName() { return QStringLiteral("JobHist20_copy.zvw"); }

// Byte offset of a record in a history file, and a transport number. Both are 32-bit numbers in
// the records; distinct types keep one from being passed for the other.
enum class HistoryOffset : uint32_t {};
enum class Tan : uint32_t {};

enum class FahrtReadMode : uint8_t {
    First = 0,
    Previous = 1, // the record before the last one read
    AtOffset = 2,
    Next = 3, // the record after the last one read
    Last = 4,
};

// Where the users of the history differ. The defaults are those of the history components of the
// programs; the plant link of the main program appends through other ones.
struct FahrtOptions {
    // The latest record of this many most recently new TANs is kept.
    int tanIndexSize = 1024;
    // A new file begins with a record of zero bytes, so that every transport lies at 108 or more.
    bool zeroRecordFirst = false;
    // How long AtOffset holds its caller after finding the offset not written yet.
    std::chrono::milliseconds notYetPause{50};
    // init reads the whole file into the TAN index; otherwise the first append does.
    bool indexAtInit = true;
    // How AtOffset looks at the size of the open file while it waits for an offset to be
    // written: on a network share the size told may lag behind another PC's write. Empty: the
    // size the file system tells.
    std::function<int64_t(const RecordFile&)> sizeSource;

    // For a program that only reads the history: no TAN index, and no pause when an offset is
    // not written yet.
    static FahrtOptions readOnly() {
        FahrtOptions options;
        options.indexAtInit = false;
        options.tanIndexSize = 1;
        options.notYetPause = std::chrono::milliseconds{0};
        return options;
    }
};

// Appends, rewrites and reads the 108-byte transport records of one history file, and keeps the
// latest record of the most recent transport numbers so that an append can link itself to the
// earlier record of its TAN without searching the file. Other programs read and rewrite the same
// file at the same time; every record moves with a single transfer at its own offset.
// One instance belongs to one thread.
class TZVFahrt : public TZVBasic {
  public:
    explicit TZVFahrt(const FahrtOptions& options = {});

    // Sets the file and, when the options say so, rebuilds the TAN index when the path differs
    // from the current one.
    void init(const QString& path);
    void shutdown();
    const QString& path() const { return m_path; }
    // Size of the file through the open read handle, else the write handle; 0 when none is open.
    int64_t filesize() const;

    ZvResult openfahrtdbwrite();
    ZvResult openfahrtdbread();
    ZvResult openfahrtdbedit();

    // Appends t, giving it its own offset, the link to the previous record of its TAN and no
    // next link; that record gets the link to t. A t without a TAN gets a made-up one
    // (madeUpTan) and begins a chain of its own; a copy of a record with a made-up TAN follows
    // the latest record of that transport; no other record links to one with a made-up TAN.
    // Done, NotOpen or Refused; t is changed only on Done.
    ZvResult writefahrt(transport& t);
    // Rewrites t at its own offset (or appends it when that is the end of the file). Done,
    // NotOpen, or Refused for an offset off the record grid or beyond the end.
    ZvResult editfahrt(const transport& t);

    // For a caller that holds the history's lock, which every writer of the file takes: until
    // releasefile() no one else appends or puts another file in its place, so the writes look
    // at the file's name and size once and then keep the size themselves, instead of asking the
    // file system for both at every record of a busy tick.
    void holdfile();
    void releasefile();
    // A batch gathers the appends of a holder of the history's lock in memory and writes them
    // with few transfers; holdfile() must be in force. From beginbatch() until a writebatch()
    // that lands all of it:
    // - writefahrt gives t its offset and links at once but only keeps it (it reads the earlier
    //   record of the TAN, from the batch when it is there), and refuses it once the batch holds
    //   batchRecordLimit records;
    // - editfahrt of a kept record changes it in memory, its links staying the batch's; a record
    //   on file is rewritten at once, with the next link that is on file, so every rewrite
    //   reaches the file before the records appended after it;
    // - readfahrt AtOffset and Last see the file as it will be: kept records, and the next links
    //   that earlier records are to get.
    // writebatch() writes, in this order: every kept record in one transfer at the end of the
    // file, each whole with its previous link, and with its next link where the next record of
    // its TAN is kept too; then the next link of each record on file that a kept record follows,
    // one 4-byte transfer each. A record's next link thus never names a record not yet on file,
    // but in the one transfer, and after a kill -9 at any point the records written before the
    // batch are as they were (but the rewrites, which were done before) and the batch's records
    // form a run at the end of the file, whole but for a torn last one: repairHistoryTail cuts
    // that, and relinktail() gives the earlier records their next links and clears links past
    // the end. A batch holds at most batchRecordLimit records, so relinktail() need look back
    // no further than that.
    static constexpr int64_t batchRecordLimit = 16384;
    void beginbatch();
    // Records kept in the batch, the zero record of a new file included.
    int64_t batchrecords() const { return static_cast<int64_t>(m_batch.records.size()); }
    // Something of the batch is not on file yet.
    bool batchwaiting() const { return !m_batch.records.empty() || !m_batch.links.empty(); }
    // Done when all of the batch is on file (the batch is then over), else NotOpen or Refused:
    // what did not land stays kept, a torn part of the records is cut away, and the next
    // writebatch() goes on from there. While held, nothing else appends, so the kept offsets
    // stay free.
    ZvResult writebatch();
    // Rewrites several records: those kept in the batch in memory, the others as runs of
    // neighbouring records, one transfer a run. Done, NotOpen, or Refused at the first run that
    // does not land (the ones before it landed).
    ZvResult editfahrts(std::vector<transport> records);

    // The start-up repair of what a killed batch can leave: among the last batchRecordLimit
    // records, each record whose previous link names an earlier record of its TAN that links
    // nowhere (or past the end) gives that record the next link, and next links past the end
    // of the whole records are cleared. Only the link fields are written. The number of links
    // set or cleared; -1 when the file cannot be read or a link cannot be written.
    int relinktail();

    // Done, NoMore (none there, or not yet), or Refused for a damaged record or a failed read.
    // A record whose own offset differs from its position is damaged: First and Next step over
    // it (counted in skippedrecords) unless it is the last one, which may still be in writing;
    // Previous steps back over it; AtOffset and Last refuse it, and Next goes on after it.
    // AtOffset off the record grid is refused and moves no cursor.
    ZvResult readfahrt(transport& t, FahrtReadMode mode, HistoryOffset offset = HistoryOffset{0});

    // Feeds every record of the file to the index (but those with a made-up TAN) and leaves the
    // read cursors on the last one (at the start of an empty file).
    // NoMore at the end, Refused when the file cannot be read or ends in a torn record.
    ZvResult initTANindex();
    // The same, handing each record that carries its own offset to each on the way, in file
    // order; each may rewrite that record on file with editfahrt.
    ZvResult initTANindex(const std::function<void(const transport&)>& each);
    // Records offset as the latest record of tan; returns the previous latest, or offset itself
    // when tan is new to the index. TAN 0 is never kept.
    HistoryOffset searchTANindex(Tan tan, HistoryOffset offset);
    // The latest record of tan that the index holds, without changing it.
    std::optional<HistoryOffset> findTAN(Tan tan) const;

    // Both counts are also reported, as they grow, in the log category "zelva.history".
    uint64_t skippedrecords() const { return m_skipped; }
    // Appends whose earlier record of the same TAN could not be given the link to them.
    uint64_t failedrelinks() const { return m_failedRelinks; }

  private:
    struct TanSlot {
        uint32_t tan = 0;
        uint32_t offset = 0;
        bool used = false;
    };

    // A next link that a record on file is to get, and the one it has on file meanwhile.
    struct ComingLink {
        uint32_t to = 0;
        uint32_t onFile = 0;
    };
    // The batch: the records kept for the end of the file from `start` on, and the next links
    // that records on file are to get, by the offset of those records.
    struct Batch {
        bool open = false;
        int64_t start = 0;
        std::vector<transport> records;
        std::map<uint32_t, ComingLink> links;
    };

    int findSlot(uint32_t tan) const;
    void remember(uint32_t tan, uint32_t offset);
    void clearIndex();
    ZvResult openWriter(RecordFile::Access access);
    int64_t writerSize() const;
    int64_t readerSize() const;
    bool linkedRecord(uint32_t offset, uint32_t tan, transport& record) const;
    // The index in the batch of the record kept at offset, or -1.
    int64_t keptIndex(int64_t offset) const;
    // The next link that the batch gives the record at offset, if any.
    std::optional<uint32_t> comingLink(int64_t offset) const;
    bool latestOfMadeUpTan(uint32_t from, uint32_t tan, int64_t end, transport& latest) const;
    ZvResult readRecord(transport& t, int64_t pos, FahrtReadMode mode);
    ZvResult batchedRead(transport& t, const transport& kept);

    FahrtOptions m_options;
    QString m_path;
    RecordFile m_reader;
    RecordFile m_writer;
    std::vector<TanSlot> m_index;
    int m_cursor = 0;
    RecordFile::Identity m_indexIdentity; // of the file the index was read from
    int64_t m_next = 0;                   // where Next reads
    transport m_last{};
    uint64_t m_skipped = 0;
    uint64_t m_failedRelinks = 0;
    bool m_held = false;
    bool m_heldChecked = false; // the name was looked at since holdfile()
    int64_t m_heldSize = -1;    // the size the writes keep while held; -1: ask the file
    Batch m_batch;
};
