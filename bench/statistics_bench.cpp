// The history viewer's statistics over 1,000,000 transports: one statistics job (time histograms
// and the station matrix) beside a plain block read of the same records, and the cross table's
// redraw of a matrix with 1,023 keys: the window takes the result and paints itself, at its
// default size, into an image, beside a painter that writes the same screenful of cell texts
// into an image of that size. Goal: a redraw under 50 ms, well inside the window's 200 ms poll
// that brings the result; each figure as the minimum and median of five repetitions.
#include "apps/history/crosstablemodel.h"
#include "apps/history/histfilter.h"
#include "apps/history/statisticsscan.h"
#include "apps/history/ui/crosstable.h"
#include "bench/benchmarkmain.h"
#include "bench/sidebyside.h"
#include "platform/zvpath.h"
#include "shared/services/language.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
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

// The least a screenful of the table costs: the same cells in view, at the grid's default
// cell size, their texts formatted from the matrix and drawn with the window's font.
int64_t plainTablePaint(QImage& image, const StatisticsMatrix& matrix, const QFont& font,
                        QSize cell) {
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::lightGray);
    for (int x = 0; x < image.width(); x += cell.width())
        painter.drawLine(x, 0, x, image.height());
    for (int y = 0; y < image.height(); y += cell.height())
        painter.drawLine(0, y, image.width(), y);
    painter.setPen(Qt::black);
    for (int column = 0; column * cell.width() < image.width(); ++column)
        for (int row = 0; row * cell.height() < image.height(); ++row)
            painter.drawText(QRect(QPoint(column * cell.width(), row * cell.height()), cell)
                                 .adjusted(3, 0, -3, 0),
                             Qt::AlignLeft | Qt::AlignVCenter,
                             QString::number(matrix.cell(column + 1, row + 1)));
    return 1;
}

void BM_CrossTableRedraw(benchmark::State& state) {
    const StatisticsMatrix matrix = fullMatrix();
    History& h = history();
    HistFilter filter(h.dir.path());
    TCrossTable window(filter, h.path);
    window.show();
    QApplication::processEvents();
    QImage shown(window.size(), QImage::Format_ARGB32_Premultiplied);
    QImage plain(window.size(), QImage::Format_ARGB32_Premultiplied);
    const QTableView& grid = *window.AdvStringGrid1;
    const QSize cell(grid.horizontalHeader()->defaultSectionSize(),
                     grid.verticalHeader()->defaultSectionSize());
    runSideBySide(
        state, "redraws", "plain_paint", 1,
        [&] { return plainTablePaint(plain, matrix, grid.font(), cell); },
        [&] {
            window.drawmatrix(matrix);
            window.render(&shown);
            return int64_t{window.model().keycount() == statistics::maxKeys};
        });
    state.SetLabel("goal: under 50 ms a redraw");
}

BENCHMARK(BM_StatisticsJob)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CrossTableRedraw)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(5)
    ->ComputeStatistics("min", smallestRepetition)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    // The window paints into an image; it needs no screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The window's titles as the shipped language has them.
    TLanguage::instance().setlangdir(QStringLiteral(ZELVA_PROGRAM_FOLDER));
    TLanguage::instance().loadlanguage(0);
    return runBenchmarks(argc, argv);
}
