#include "shared/link/eventfiles.h"
#include "shared/link/eventreader.h"
#include "tests/link/eventtestfiles.h"

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

using namespace eventtest;
using namespace std::chrono_literals;

namespace {

using EventThreads = EventFolder;

constexpr uint16_t firstWriter = 0x0301;
constexpr uint16_t secondWriter = 0x0402;
constexpr uint32_t mostPerWriter = 100'000;

} // namespace

// As in the main program: the first scanner and the block transfer write events through one
// family while the event processing reads them, each thread with its own reader or none.
TEST_F(EventThreads, EveryEventOfTwoWritersIsReadOnceInOrderWhileTheyWrite) {
    EventFiles files(dir.dataDir());
    std::atomic<int> writersDone{0};
    std::map<uint16_t, uint32_t> written;
    std::map<uint16_t, int> failures;
    const auto writeUntil = std::chrono::steady_clock::now() + 2s;
    auto writer = [&](uint16_t address, uint32_t& count, int& failed) {
        for (count = 0; count < mostPerWriter && std::chrono::steady_clock::now() < writeUntil;) {
            event20 e = event(count + 1, at(2015, 4, 10) + count / 86'400.0, address);
            if (files.writeevent(e) == ZvResult::Done)
                ++count;
            else
                ++failed;
        }
        ++writersDone;
    };

    std::vector<event20> read;
    uint64_t skipped = 0;
    auto reader = [&] {
        EventReader events(files);
        event20 e{};
        EventRecordNo recno{};
        const auto giveUp = std::chrono::steady_clock::now() + 20s;
        bool started = false;
        while (std::chrono::steady_clock::now() < giveUp) {
            // Once both writers have ended, a read that finds nothing means all is read.
            const bool ended = writersDone == 2;
            const ZvResult result = events.readevent(
                e, started ? EventReadMode::Next : EventReadMode::First, {}, 0, recno);
            if (result == ZvResult::Done) {
                started = true;
                read.push_back(e);
            } else if (ended && started) {
                break;
            } else {
                std::this_thread::yield();
            }
        }
        skipped = events.skippedrecords();
    };

    std::thread readerThread(reader);
    std::thread first(writer, firstWriter, std::ref(written[firstWriter]),
                      std::ref(failures[firstWriter]));
    std::thread second(writer, secondWriter, std::ref(written[secondWriter]),
                       std::ref(failures[secondWriter]));
    first.join();
    second.join();
    readerThread.join();

    EXPECT_EQ(failures[firstWriter] + failures[secondWriter], 0);
    EXPECT_EQ(skipped, 0u);
    ASSERT_GT(written[firstWriter], 100u);
    ASSERT_GT(written[secondWriter], 100u);
    ASSERT_EQ(read.size(), size_t{written[firstWriter] + written[secondWriter]});
    // In the order of the file, and each writer's events in the order it wrote them.
    const QByteArray file = bytes(pathOfMonth(2015, 4));
    ASSERT_EQ(file.size(), qsizetype(read.size() * sizeof(event20)));
    std::map<uint16_t, uint32_t> next{{firstWriter, 1}, {secondWriter, 1}};
    for (size_t i = 0; i < read.size(); ++i) {
        ASSERT_EQ(std::memcmp(file.constData() + i * sizeof(event20), &read[i], sizeof(event20)), 0)
            << i;
        ASSERT_EQ(read[i].value1, next[read[i].address]++) << i;
    }
}
