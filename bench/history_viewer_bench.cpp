// The history viewer's search over a history of 5,000,000 transports: a page with the filter off,
// a filter index rebuilt over the last 1,000,000 records, an extension by 10,000 new records, and
// the same filter as a query of an SQLite table without an index, each beside its baseline.
#include "apps/history/histfilter.h"
#include "apps/history/transportsearch.h"
#include "bench/benchmarkmain.h"
#include "bench/sidebyside.h"
#include "platform/zvpath.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace {

// Numbered records run from 1 to 5,000,000. The file also holds an all-zero record 0 in front of
// them, so it is one record longer than this.
constexpr int64_t historyRecords = 5'000'000;
constexpr int64_t scannedRecords = 1'000'000;
constexpr int64_t extensionRecords = 10'000;
constexpr int64_t blockRecords = 4096;
// 255 is the largest count that fits the uint8_t row field of SearchJob, so a larger page would be
// cut by the cast.
constexpr int pageRows = 255;
constexpr int64_t recordSize = sizeof(transport);

// Every tenth transport carries the value the filter asks for.
transport makeRecord(int64_t n) {
    transport t{};
    // The offset has to fit 32 bits. At 108 bytes a record, number 5,000,000 lies at 540,000,000,
    // well within range.
    t.ownoffset = static_cast<uint32_t>(n * recordSize);
    t.tan = static_cast<uint32_t>(n);
    t.starttime = 45000 + n * 0.00001;
    t.lasttime = t.starttime + 0.0001;
    t.endtime = t.starttime + 0.0002;
    t.prevlink = t.ownoffset;
    // n % 200 stays below 256, so the OR only fills the low byte: the stations run from 0x0100 to
    // 0x01C7.
    t.sendstation = static_cast<uint16_t>(0x0100 | (n % 200));
    t.code = n % 10 == 0 ? 0x77 : 1;
    t.error = -1;
    t.flags = transportFlagClosed | transportFlagArrivalMail;
    return t;
}

// `from` must equal the number of records already in the file: the data goes to the file's end,
// while each record's own offset is computed from its number. Record 0 is written as all zeros.
void appendRecords(const QString& path, int64_t from, int64_t count) {
    QFile file(path);
    if (!file.open(QIODevice::Append))
        return;
    std::vector<transport> block;
    // The inner loop advances n, so this one has no step of its own. 5,000,001 records become 76
    // full blocks of 65,536 and a last one of 19,265.
    for (int64_t n = from; n < from + count;) {
        block.clear();
        for (int64_t k = 0; k < 65536 && n < from + count; ++k, ++n)
            block.push_back(n == 0 ? transport{} : makeRecord(n));
        file.write(reinterpret_cast<const char*>(block.data()),
                   static_cast<qint64>(block.size() * sizeof(transport)));
    }
}

// `dir` must stay declared before `path`: members are initialised in that order, and the path is
// built from the folder. The folder is deleted together with the object.
struct History {
    QTemporaryDir dir;
    QString path;
    int64_t records = 0;

    History() : path(zvpath::join(dir.path(), QStringLiteral("JobHist20.zvw"))) {
        appendRecords(path, 0, historyRecords + 1);
        records = historyRecords + 1;
    }
};

History& history() {
    // Built on the first call and shared by the benchmarks until the process ends. Its file must
    // therefore keep its length; a benchmark that appends works on a copy.
    static History h;
    return h;
}

histfilterrecord valueFilter(int64_t lastCount) {
    histfilterrecord f{};
    f.active = 1;
    f.valueon = 1;
    f.templ.code = 0x77;
    // Here the template's offset field carries a number of records to go back from the last one,
    // not a byte offset.
    f.templ.ownoffset = static_cast<uint32_t>(lastCount);
    return f;
}

// Reads records [first, first + count) in blocks of 4096, as the index build does, and counts
// the records read.
int64_t plainBlockRead(const QString& path, int64_t first, int64_t count) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    std::vector<transport> block(blockRecords);
    int64_t done = 0;
    while (done < count) {
        // The last block is cut to what is left: 1,000,000 records take 244 blocks of 4096 and one
        // of 576.
        const int64_t want = std::min(blockRecords, count - done);
        const ssize_t got = ::pread(fd, block.data(), static_cast<size_t>(want * recordSize),
                                    (first + done) * recordSize);
        // End of file and errors both stop the loop, and the caller sees a count that is too
        // small. A failed open ends here as well, with 0.
        if (got <= 0)
            break;
        done += got / recordSize;
    }
    ::close(fd);
    return done;
}

void BM_PageFilterOff(benchmark::State& state) {
    History& h = history();
    HistFilter filter(h.dir.path());
    TransportSearch search(filter);
    search.openhistory(h.path);
    const std::atomic<bool> running{false};
    const int64_t last = h.records - 1;
    runSideBySide(
        state, "rows", "plain_read", pageRows,
        [&] { return plainBlockRead(h.path, last - pageRows + 1, pageRows); },
        [&] {
            const SearchPage page = search.runjob(
                SearchJob{.start = UINT32_MAX, .rows = static_cast<uint8_t>(pageRows)}, running);
            int64_t rows = 0;
            // Rows are counted from slot 1, so slot 0 is left out. Only record 0 has offset 0,
            // which makes a non-zero offset the sign of a filled row.
            for (int row = 1; row <= pageRows; ++row)
                rows += page.records[static_cast<size_t>(row)].ownoffset != 0;
            return rows;
        });
}

void BM_FilterRebuild(benchmark::State& state) {
    History& h = history();
    HistFilter filter(h.dir.path());
    // The scan starts N records before the last one and takes the last one too.
    filter.setrecord(valueFilter(scannedRecords - 1));
    TransportSearch search(filter);
    search.openhistory(h.path);
    const std::atomic<bool> running{false};
    // 5,000,001 - 1,000,000 = 4,000,001, so the scan covers records 4,000,001 to 5,000,000.
    const int64_t first = h.records - scannedRecords;
    runSideBySide(
        state, "records", "plain_block_read", scannedRecords,
        [&] { return plainBlockRead(h.path, first, scannedRecords); },
        [&] {
            // Marking the filter as changed before each pass forces a full rebuild; without it
            // buildindex would only continue from where the last pass stopped.
            filter.setchanged(true);
            search.buildindex(true, running);
            // Turns the byte offset the scan reached into a number of records. A scan to the end
            // of the file gives 5,000,001 - 4,000,001 = 1,000,000.
            return (search.resumeoffset() - first * recordSize) / recordSize;
        });
}

void BM_FilterExtension(benchmark::State& state) {
    History& h = history();
    QTemporaryDir dir;
    const QString path = zvpath::join(dir.path(), QStringLiteral("JobHist20.zvw"));
    // The passes below lengthen the file, so they get a copy and the shared history stays as it
    // is.
    QFile::copy(h.path, path);
    int64_t records = h.records;
    HistFilter filter(dir.path());
    histfilterrecord f = valueFilter(scannedRecords - 1);
    // The extension's records all match, so the index grows by exactly their number.
    f.templ.code = 1;
    f.valueon = 0;
    filter.setrecord(f);
    TransportSearch search(filter);
    search.openhistory(path);
    const std::atomic<bool> running{false};
    filter.setchanged(true);
    search.buildindex(true, running);
    // The two sides depend on each other: the baseline appends the records that the subject then
    // indexes, so it has to run first in each pair.
    runSideBySide(
        state, "records", "append_and_plain_read", extensionRecords,
        [&] {
            appendRecords(path, records, extensionRecords);
            records += extensionRecords;
            // `records` has already been raised, so the subtraction leads back to the first new
            // record: 5,010,001 - 10,000 = 5,000,001 in the first pass.
            return plainBlockRead(path, records - extensionRecords, extensionRecords);
        },
        [&] {
            const size_t before = search.index().size();
            // The filter is not marked as changed here, so only the new records are scanned and
            // the index grows by 10,000.
            search.buildindex(true, running);
            return static_cast<int64_t>(search.index().size() - before);
        });
    QFile::remove(path);
}

void BM_FilterRebuildVsSqlite(benchmark::State& state) {
    History& h = history();
    const QString dbPath = zvpath::join(h.dir.path(), QStringLiteral("history.sqlite"));
    const QString connection = QStringLiteral("history_bench");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(dbPath);
        if (!db.open()) {
            state.SkipWithError("SQLite is not available");
            return;
        }
    }
    QSqlDatabase db = QSqlDatabase::database(connection);
    const int64_t first = h.records - scannedRecords;
    QSqlQuery build(db);
    // Google Benchmark may run this function more than once in a process.
    build.exec(QStringLiteral("DROP TABLE IF EXISTS transports"));
    build.exec(QStringLiteral("CREATE TABLE transports (ownoffset INTEGER, tan INTEGER, "
                              "sendstation INTEGER, code INTEGER, value INTEGER, error INTEGER, "
                              "flags INTEGER, starttime REAL)"));
    // One transaction around the million inserts; otherwise SQLite would commit each of them
    // separately.
    db.transaction();
    build.prepare(QStringLiteral("INSERT INTO transports VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int64_t n = first; n < h.records; ++n) {
        const transport t = makeRecord(n);
        // Values are bound by position, so their order must follow the columns of CREATE TABLE.
        build.addBindValue(static_cast<qlonglong>(t.ownoffset));
        build.addBindValue(t.tan);
        build.addBindValue(t.sendstation);
        build.addBindValue(t.code);
        build.addBindValue(t.value);
        build.addBindValue(t.error);
        build.addBindValue(t.flags);
        build.addBindValue(t.starttime);
        build.exec();
    }
    db.commit();

    HistFilter filter(h.dir.path());
    filter.setrecord(valueFilter(scannedRecords - 1));
    TransportSearch search(filter);
    search.openhistory(h.path);
    const std::atomic<bool> running{false};
    // Records 4,000,001 to 5,000,000 contain 100,000 multiples of ten, from 4,000,010 to
    // 5,000,000, and those carry the code 0x77.
    const int64_t matches = scannedRecords / 10;
    runSideBySide(
        state, "matches", "sqlite_query", matches,
        [&] {
            QSqlQuery query(db);
            // Must be set before exec; it spares Qt from caching rows that are read only once.
            query.setForwardOnly(true);
            query.prepare(QStringLiteral("SELECT ownoffset FROM transports WHERE ownoffset >= ? "
                                         "AND (code = ? OR value = ?) ORDER BY ownoffset"));
            query.addBindValue(static_cast<qlonglong>(first * recordSize));
            query.addBindValue(0x77);
            query.addBindValue(0x77);
            query.exec();
            int64_t rows = 0;
            while (query.next())
                ++rows;
            return rows;
        },
        [&] {
            filter.setchanged(true);
            search.buildindex(true, running);
            return static_cast<int64_t>(search.count());
        });
    // The handle has to let go of the connection before removeDatabase; Qt warns about a
    // connection that is still in use.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(connection);
}

} // namespace

BENCHMARK(BM_PageFilterOff)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterRebuild)->UseManualTime()->Unit(benchmark::kMillisecond);
// Each pass makes the copy 10,000 records longer, so the iteration count is fixed instead of
// leaving it to Google Benchmark.
BENCHMARK(BM_FilterExtension)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_FilterRebuildVsSqlite)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // The SQLite driver is a plugin: it needs an application object.
    QCoreApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
