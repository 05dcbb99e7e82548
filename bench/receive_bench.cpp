// The gateway's receive path over text as serial reads deliver it: the line splitter cuts lines
// and the decoder turns each into a telegram record. The floor it is held against is a memchr
// scan for the CRs of the same text, which any line-based reader must do at least. The goal is
// two million lines a second on one core, far above what sixteen lines at 38400 baud can bring,
// so that a backlog after a stall is worked off at once.
#include "apps/gateway/lineformat.h"
#include "apps/gateway/linesplitter.h"
#include "bench/sidebyside.h"

#include <QByteArray>

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

constexpr int lineCount = 100'000;
// A serial read hands over what arrived since the last one: a few lines at a time.
constexpr qsizetype readSize = 128;

// Plant traffic: mostly normal telegrams of varying length, some extended ones, LF after some
// CRs as a few controls send it.
QByteArray plantText() {
    static const char* const lines[] = {
        "0BFC054601020399595905\r",   "10FC054601020304050607089959590A\r",
        "08FC050199595905\r",         "8DFC0501020304050699595907\r\n",
        "0CFE3203112233449959590A\r", "8AFC050111223399595908\r",
    };
    QByteArray text;
    for (int i = 0; i < lineCount; ++i)
        text.append(lines[i % std::size(lines)]);
    return text;
}

const QByteArray& text() {
    static const QByteArray t = plantText();
    return t;
}

int memchrLines(const QByteArray& t) {
    int count = 0;
    const char* p = t.constData();
    const char* const end = p + t.size();
    while (const void* cr = std::memchr(p, '\r', static_cast<size_t>(end - p))) {
        ++count;
        p = static_cast<const char*>(cr) + 1;
    }
    return count;
}

int receiveLines(const QByteArray& t, uint64_t& check) {
    LineSplitter splitter;
    int count = 0;
    const ZvDateTime arrival = 46000.5;
    for (qsizetype at = 0; at < t.size(); at += readSize) {
        splitter.feed(QByteArrayView(t).sliced(at, std::min(readSize, t.size() - at)),
                      [&](QByteArrayView line, bool lineError) {
                          const canmsg20 m = decodeReceivedLine(line, lineError, 1, arrival);
                          check += m.command + m.data[0];
                          ++count;
                      });
    }
    return count;
}

void BM_ReceivePath(benchmark::State& state) {
    const QByteArray& t = text();
    uint64_t check = 0;
    runSideBySide(
        state, "lines", "memchr", lineCount, [&] { return memchrLines(t); },
        [&] { return receiveLines(t, check); });
    benchmark::DoNotOptimize(check);
}

} // namespace

BENCHMARK(BM_ReceivePath)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
