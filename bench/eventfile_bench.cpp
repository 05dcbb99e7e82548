// Reading the events in order, as the event processing does when it catches up after a start,
// and appending them, as the first scanner does, each against one 24-byte pread per record of
// the same file.
#include "bench/plainread.h"
#include "bench/sidebyside.h"
#include "platform/zvpath.h"
#include "shared/link/eventfiles.h"
#include "shared/link/eventreader.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// A busy month of a large plant.
constexpr int readCount = 500'000;
constexpr int appendCount = 20'000;

event20 eventAt(int i) {
    event20 e{};
    e.address = static_cast<uint16_t>(0x0100 + i % 200);
    e.type = static_cast<uint8_t>(i % 30);
    e.value1 = static_cast<uint32_t>(i);
    e.time = encodeDateTime({2015, 4, 1}).value() + i / 86'400.0 / 10.0;
    e.check = event20CheckByte(e);
    return e;
}

// Writes the month file directly: appending half a million events one by one would take the
// bench's time.
bool writeMonth(const EventFiles& files) {
    QDir().mkpath(files.folder());
    QFile file(files.eventpath(eventAt(0).time));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    std::vector<event20> records;
    for (int i = 0; i < readCount; ++i)
        records.push_back(eventAt(i));
    const auto bytes = static_cast<qint64>(records.size() * sizeof(event20));
    return file.write(reinterpret_cast<const char*>(records.data()), bytes) == bytes;
}

int readPass(const EventFiles& files) {
    EventReader reader(files);
    event20 e;
    EventRecordNo recno{};
    int count = 0;
    for (ZvResult r = reader.readevent(e, EventReadMode::First, {}, 0, recno); r == ZvResult::Done;
         r = reader.readevent(e, EventReadMode::Next, {}, 0, recno))
        ++count;
    return count;
}

int appendPass(EventFiles& files) {
    int count = 0;
    for (int i = 0; i < appendCount; ++i) {
        event20 e = eventAt(i);
        if (files.writeevent(e) == ZvResult::Done)
            ++count;
    }
    files.closeall();
    return count;
}

void BM_EventReadNext(benchmark::State& state) {
    QTemporaryDir dir;
    const EventFiles files(dir.path());
    if (!writeMonth(files)) {
        state.SkipWithError("cannot write the event file");
        return;
    }
    const QString path = files.eventpath(eventAt(0).time);
    runSideBySide(
        state, "events", "plain", readCount, [&] { return plainPass<event20>(path); },
        [&] { return readPass(files); });
}

void BM_EventAppend(benchmark::State& state) {
    // Each pass appends to a folder of its own; the plain read then reads what it wrote.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<EventFiles> files;
    QString path;
    runSideBySide(
        state, "events", "plain", appendCount, [&] { return plainPass<event20>(path); },
        [&] {
            dir = std::make_unique<QTemporaryDir>();
            files = std::make_unique<EventFiles>(dir->path());
            path = files->eventpath(eventAt(0).time);
            return appendPass(*files);
        },
        Order::SubjectFirst);
}

} // namespace

BENCHMARK(BM_EventReadNext)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EventAppend)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
