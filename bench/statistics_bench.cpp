// The history viewer's statistics over 1,000,000 transports: one statistics job (time histograms
// and the station matrix) beside a plain block read of the same records, and the cross table's
// redraw of a matrix with 1,023 keys (every cell formatted once) beside a plain read of the
// matrix.
#include "apps/history/crosstablemodel.h"
#include "apps/history/histfilter.h"
#include "apps/history/statisticsscan.h"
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
constexpr int64_t blockRecords = 4096;
constexpr int64_t recordSize = sizeof(transport);

// Arrived transports a few seconds apart between 1,000 stations, 1% of them still open.
transport makeRecord(int64_t n) {
    transport t{};
    t.ownoffset = static_cast<uint32_t>(n * recordSize);
    t.tan = static_cast<uint32_t>(n);
    t.starttime = 45000 + n * 0.00005;
    t.lasttime = t.starttime + 0.0001;
    t.endtime = t.starttime + 0.0002 + (n % 50) * 0.00001;
    t.prevlink = t.ownoffset;
    t.reportdev = static_cast<uint16_t>(0x0100 + (n % 1000));
    t.reportword = static_cast<uint16_t>(0x0100 + ((n * 7) % 1000));
    t.error = -1;
    t.flags = n % 100 == 0 ? transportFlagClosed : transportFlagClosed | transportFlagArrivalMail;
    return t;
}

struct History {
    QTemporaryDir dir;
    QString path;

    History() : path(zvpath::join(dir.path(), QStringLiteral("JobHist20.zvw"))) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return;
        std::vector<transport> block;
        for (int64_t n = 0; n <= historyRecords;) {
            block.clear();
            for (int64_t k = 0; k < 65536 && n <= historyRecords; ++k, ++n)
                block.push_back(n == 0 ? transport{} : makeRecord(n));
            file.write(reinterpret_cast<const char*>(block.data()),
                       static_cast<qint64>(block.size() * sizeof(transport)));
        }
    }
};

History& history() {
    static History h;
    return h;
}

int64_t plainBlockRead(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    std::vector<transport> block(blockRecords);
    int64_t done = 0;
    while (done < historyRecords) {
        const int64_t want = std::min(blockRecords, historyRecords - done);
        const ssize_t got = ::pread(fd, block.data(), static_cast<size_t>(want * recordSize),
                                    (1 + done) * recordSize);
        if (got <= 0)
            break;
        done += got / recordSize;
    }
    ::close(fd);
    return done;
}

void BM_StatisticsJob(benchmark::State& state) {
    History& h = history();
    HistFilter filter(h.dir.path());
    StatisticsScan scan(filter);
    scan.openhistory(h.path);
    const std::atomic<bool> running{false};
    runSideBySide(
        state, "records", "plain_read", historyRecords, [&] { return plainBlockRead(h.path); },
        [&] {
            scan.runjob(MatrixKeys::Stations, running);
            // Every record was looked at: the counted ones and the open ones left out.
            return int64_t{scan.results().totalcount} + historyRecords / 100;
        });
}

// A matrix with the largest key table, keys met in descending order so that the sort moves all.
StatisticsMatrix fullMatrix() {
    StatisticsMatrix m;
    m.keycount = statistics::maxKeys;
    for (int k = 1; k <= m.keycount; ++k) {
        m.cell(statistics::keyRow, k) = 0x10000 - k;
        for (int j = 0; j <= m.keycount; ++j)
            m.cell(k, j) = (k * 31 + j) % 1000;
    }
    return m;
}

void BM_CrossTableRedraw(benchmark::State& state) {
    const StatisticsMatrix matrix = fullMatrix();
    const int size = statistics::maxKeys + 2;
    const int64_t cells = int64_t{size} * size;
    CrossTableModel model;
    runSideBySide(
        state, "cells", "plain_read", cells,
        [&] {
            int64_t read = 0;
            int64_t sum = 0;
            for (int column = 0; column < size; ++column)
                for (int row = 0; row < size; ++row, ++read)
                    sum += matrix.cells[static_cast<size_t>(std::min(column, size - 2)) *
                                            statistics::matrixColumns +
                                        static_cast<size_t>(std::min(row, size - 2))];
            benchmark::DoNotOptimize(sum);
            return read;
        },
        [&] {
            model.setresult(matrix, true);
            int64_t drawn = 0;
            for (int column = 0; column < model.columnCount(); ++column)
                for (int row = 0; row < model.rowCount(); ++row, ++drawn)
                    benchmark::DoNotOptimize(model.celltext(column, row));
            return drawn;
        });
}

BENCHMARK(BM_StatisticsJob)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CrossTableRedraw)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
