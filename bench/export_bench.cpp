// The history viewer's CSV export of 1,000,000 transports, the whole history in the steps the
// window's timer runs, beside a plain block read of the same records in the same run.
#include "apps/history/exportcsv.h"
#include "apps/history/exportrows.h"
#include "apps/history/histfilter.h"
#include "bench/benchmarkmain.h"
#include "bench/sidebyside.h"
#include "platform/zvpath.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <vector>

namespace {

constexpr int64_t historyRecords = 1'000'000;
// The plain read takes the 1,000,000 records in 199 full blocks and a last one of 4,602.
constexpr int64_t blockRecords = 5002;
constexpr int64_t recordSize = sizeof(transport);

// Arrived transports of their own TANs a few seconds apart, as most of a plant's history is.
transport makeRecord(int64_t n) {
    transport t{};
    t.ownoffset = static_cast<uint32_t>(n * recordSize);
    t.tan = static_cast<uint32_t>(n);
    // Times count in days, so 0.00005 puts the starts 4.32 seconds apart and the whole history
    // spans about 50 days.
    t.starttime = 45000 + n * 0.00005;
    t.lasttime = t.starttime + 0.0001;
    t.endtime = t.starttime + 0.0002;
    t.prevlink = t.ownoffset;
    t.sendstation = t.reportdev = static_cast<uint16_t>(0x0100 + (n % 1000));
    // Since 7 and 1000 share no factor, the destinations run through the same 1000 numbers as the
    // senders, in another order: n = 3 gives 0x0100 + 3 and 0x0100 + 21.
    t.deststation = t.reportword = static_cast<uint16_t>(0x0100 + ((n * 7) % 1000));
    t.error = -1;
    t.flags = transportFlagClosed | transportFlagArrivalMail;
    return t;
}

struct History {
    // Must stay declared before path, whose initializer already asks it for the folder; its
    // destructor removes the folder with the history and the export.
    QTemporaryDir dir;
    QString path;

    History() : path(zvpath::join(dir.path(), QStringLiteral("JobHist20.zvw"))) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return;
        std::vector<transport> block;
        // Counts to historyRecords inclusive because record 0 is the blank one. The inner loop
        // advances n, so the 1,000,001 records go out as 15 blocks of 65,536 and one of 16,961.
        for (int64_t n = 0; n <= historyRecords;) {
            block.clear();
            for (int64_t k = 0; k < 65536 && n <= historyRecords; ++k, ++n)
                block.push_back(n == 0 ? transport{} : makeRecord(n));
            file.write(reinterpret_cast<const char*>(block.data()),
                       static_cast<qint64>(block.size() * sizeof(transport)));
        }
    }
};

int64_t plainBlockRead(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    std::vector<transport> block(blockRecords);
    int64_t done = 0;
    while (done < historyRecords) {
        const int64_t want = std::min(blockRecords, historyRecords - done);
        // The offset skips the blank record at the front. If the file could not be opened, pread
        // fails at once and the count returned is 0.
        const ssize_t got = ::pread(fd, block.data(), static_cast<size_t>(want * recordSize),
                                    (1 + done) * recordSize);
        if (got <= 0)
            break;
        done += got / recordSize;
    }
    ::close(fd);
    return done;
}

void BM_CsvExport(benchmark::State& state) {
    // Static, so the file is built once, before the timed passes, even if the library calls this
    // function again.
    static History h;
    HistFilter filter(h.dir.path());
    const QString out = zvpath::join(h.dir.path(), QStringLiteral("export.csv"));
    const QStringList titles = exporttitles();
    runSideBySide(
        state, "records", "plain_read", historyRecords, [&] { return plainBlockRead(h.path); },
        [&] {
            CsvExport csv(filter);
            // Each return spells out int64_t because a lambda without a declared return type needs
            // them all to agree.
            if (!csv.start(h.path, out, {}, RowContext{}, titles))
                return int64_t{0};
            while (!csv.step()) {
            }
            // A failed export counts as 0 rows, whatever it had written by then.
            return csv.failed() ? int64_t{0} : static_cast<int64_t>(csv.rows());
        });
}

BENCHMARK(BM_CsvExport)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
