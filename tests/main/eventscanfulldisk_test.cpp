// The event processing on a shared data folder that fills up: the history cannot grow (a real
// tmpfs of a few pages, filled to the last byte), or cannot be written in place either (a file
// system that needs room for every write, as a network share or a copy-on-write volume does:
// each write in place first takes its bytes on the full tmpfs). Events of several transports
// arrive meanwhile; once room is made, the history must be byte for byte what the same events
// give on a folder that never filled.
#include "apps/main/eventscan.h"
#include "apps/main/eventtable.h"
#include "platform/recordfile.h"
#include "tests/main/eventscantest.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace eventscantest;

namespace {

// A tmpfs of a few pages on a folder while the object lives.
class SmallFileSystem {
  public:
    SmallFileSystem(const QString& folder, int kib) : m_folder(folder) {
        QDir().mkpath(folder);
        const QByteArray options = "size=" + QByteArray::number(kib) + "k";
        m_mounted = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0,
                            options.constData()) == 0;
    }
    ~SmallFileSystem() {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return m_mounted; }

    // Writes a filler file until the file system refuses; true when it refused with ENOSPC.
    bool fill() const {
        const int fd = ::open(path("filler").constData(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd < 0)
            return false;
        const std::vector<char> page(4096, 'f');
        ssize_t written = 0;
        while ((written = ::write(fd, page.data(), page.size())) > 0) {
        }
        const int refused = errno;
        ::close(fd);
        return written < 0 && refused == ENOSPC;
    }
    void makeRoom() const { ::unlink(path("filler").constData()); }

    // Takes length bytes here and gives them back: 0, or the errno of the write that found no
    // room.
    int room(int64_t length) const {
        const int fd = ::open(path("reserve").constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0)
            return errno;
        const std::vector<char> bytes(static_cast<std::size_t>(length), 'r');
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        const int refused = written < 0 ? errno : 0;
        ::ftruncate(fd, 0);
        ::close(fd);
        return written == length ? 0 : (refused != 0 ? refused : ENOSPC);
    }

  private:
    QByteArray path(const char* name) const {
        return QFile::encodeName(m_folder + QLatin1String(name));
    }

    QString m_folder;
    bool m_mounted = false;
};

// The warnings of the event processing, while the object lives.
class EventScanWarnings {
  public:
    EventScanWarnings() {
        s_lines.clear();
        m_old = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
                if (type == QtWarningMsg && context.category &&
                    std::string(context.category) == "zelva.eventscan")
                    s_lines.push_back(text);
            });
    }
    ~EventScanWarnings() { qInstallMessageHandler(m_old); }
    const std::vector<QString>& lines() const { return s_lines; }

  private:
    static inline std::vector<QString> s_lines;
    QtMessageHandler m_old;
};

constexpr uint32_t start0509 = 0x0509;
constexpr uint32_t numbers = 0x00120034;
constexpr int transportsPerPage = 4096 / sizeof(transport);

uint16_t zoneAddressOf(int zone) { return static_cast<uint16_t>(zone << 8); }
uint32_t tanOf(int n) { return 1000 + static_cast<uint32_t>(n); }

// Events as the first scanner writes them, one second apart.
class Events {
  public:
    explicit Events(std::size_t firstSecond = 0) : m_firstSecond(firstSecond) {}

    void add(uint8_t type, uint16_t address, uint32_t value1, uint32_t value2 = 0) {
        event20 e{};
        e.address = address;
        e.type = type;
        e.value1 = value1;
        e.value2 = value2;
        e.time = second(static_cast<double>(m_firstSecond + m_events.size()));
        m_events.push_back(e);
    }
    // Transport n: started and given its TAN in a zone of 1 to 4 (5 and up when left open),
    // completed unless left open.
    void transportN(int n, bool completed = true) {
        const int zone = completed ? 1 + (n - 1) % 4 : 4 + n % 4 + 1;
        add(evTransportStart, zoneAddressOf(zone), start0509, numbers);
        add(evTanAssigned, zoneAddressOf(zone), tanOf(n));
        if (completed)
            add(evTransportDone, zoneAddressOf(zone), tanOf(n));
    }
    void completeN(int n) { add(evTransportDone, zoneAddressOf(4 + n % 4 + 1), tanOf(n)); }
    // The operator's confirm of transport n of the first ones, appended one a record each.
    void confirmN(int n) { add(evConfirm, 5, tanOf(n), n * sizeof(transport)); }

    std::vector<event20> take() { return std::exchange(m_events, {}); }

  private:
    std::size_t m_firstSecond;
    std::vector<event20> m_events;
};

struct FullDiskCase {
    const char* name;
    // Transports on file before the disk fills: completed ones, then open ones.
    int completed;
    int open;
    bool rewritesNeedRoom;
    // What arrives while the disk is full.
    std::function<void(Events&, int first)> whileFull;
    // Records on file while the disk stays full, the zero record included.
    std::size_t recordsWhileFull;
};

class HistoryOnAFullDisk : public EventScanTest,
                           public ::testing::WithParamInterface<FullDiskCase> {
  protected:
    static void put(TZVFE& to, std::vector<event20> events) {
        for (event20& e : events)
            ASSERT_EQ(to.writeevent(e), ZvResult::Done);
    }
    static std::vector<transport> historyOf(const QString& folder) {
        return recordsIn<transport>(fileContent(zvpath::join(folder, historyFileName())));
    }
    static void ticks(TEventScan& scan, int n) {
        for (int i = 0; i < n; ++i)
            scan.PollerTimer();
    }
};

TEST_P(HistoryOnAFullDisk, EveryTransportReachesTheHistoryOnceInOrderWhenRoomIsMade) {
    const FullDiskCase& c = GetParam();
    Events before;
    for (int n = 1; n <= c.completed; ++n)
        before.transportN(n);
    for (int n = c.completed + 1; n <= c.completed + c.open; ++n)
        before.transportN(n, false);
    const std::vector<event20> first = before.take();
    Events later(first.size());
    c.whileFull(later, c.completed + c.open + 1);
    const std::vector<event20> second = later.take();

    // The same events on a folder that never fills.
    put(link, first);
    put(link, second);
    {
        const std::unique_ptr<TEventScan> reference = makeScan();
        ticks(*reference, 3);
    }
    const std::vector<transport> expected = history();
    // What waits may be links alone, which add no record.
    ASSERT_GE(expected.size(), c.recordsWhileFull);

    const QString folder = dir.root() + QStringLiteral("full/");
    SmallFileSystem fs(folder, 64);
    if (!fs.mounted())
        GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    {
        TZVFE plant;
        ASSERT_TRUE(plant.init(folder, LinkMode::Writer));
        TBlockTrans plantBlocks(plant);
        std::vector<bool> writable;
        EventScanHooks hooks;
        hooks.HistoryWritable = [&writable](bool w) { writable.push_back(w); };
        TEventScan scan(plant, plantBlocks, hooks, options());
        put(plant, first);
        ticks(scan, 3);
        ASSERT_EQ(historyOf(folder).size(), static_cast<std::size_t>(1 + c.completed + c.open));
        put(plant, second);

        const RecordFile::WriteCheck inPlaceNeedsRoom = [&fs](const QString& path, int64_t pos,
                                                              int64_t length) {
            if (!path.endsWith(historyFileName()) || pos >= QFileInfo(path).size())
                return 0;
            return fs.room(length);
        };
        if (c.rewritesNeedRoom)
            RecordFile::setWriteCheck(&inPlaceNeedsRoom);
        const EventScanWarnings warnings;
        ASSERT_TRUE(fs.fill());
        ticks(scan, 5);
        EXPECT_EQ(historyOf(folder).size(), c.recordsWhileFull);
        EXPECT_EQ(writable, std::vector<bool>{false});
        EXPECT_GE(scan.historyCounts().failedWrites, 5u);

        fs.makeRoom();
        ticks(scan, 3);
        RecordFile::setWriteCheck(nullptr);
        EXPECT_TRUE(sameHistory(historyOf(folder), expected));
        EXPECT_EQ(writable, (std::vector<bool>{false, true}));
        ASSERT_EQ(warnings.lines().size(), 2u);
        EXPECT_TRUE(warnings.lines()[0].contains(QLatin1String("cannot be written")))
            << warnings.lines()[0].toStdString();
        EXPECT_TRUE(warnings.lines()[1].contains(QLatin1String("can be written again")))
            << warnings.lines()[1].toStdString();
        plant.closeall();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HistoryOnAFullDisk,
    ::testing::Values(
        // The history's page is full to the last record: the first append needs a page more.
        FullDiskCase{"Append", transportsPerPage - 1, 0, false,
                     [](Events& e, int n) {
                         e.transportN(n);
                         e.transportN(n + 1);
                         e.transportN(n + 2);
                         e.confirmN(1);
                         e.confirmN(2);
                     },
                     transportsPerPage},
        // Confirmations and transports append into the page's room together; linking the
        // confirmations' earlier records fails.
        FullDiskCase{"Relink", transportsPerPage - 7, 0, true,
                     [](Events& e, int n) {
                         e.confirmN(1);
                         e.confirmN(2);
                         e.confirmN(3);
                         e.transportN(n);
                         e.transportN(n + 1);
                     },
                     transportsPerPage - 1},
        // The page has room for two of the tick's five records: the transfer of all of them
        // lands in part, and that part is cut away again.
        FullDiskCase{"AppendCutShort", transportsPerPage - 3, 0, false,
                     [](Events& e, int n) {
                         e.transportN(n);
                         e.transportN(n + 1);
                         e.transportN(n + 2);
                         e.confirmN(1);
                         e.confirmN(2);
                     },
                     transportsPerPage - 2},
        // Completions rewrite their records in place; the transports after them wait, although
        // the page has room for them.
        FullDiskCase{"Rewrite", transportsPerPage - 9, 2, true,
                     [](Events& e, int n) {
                         e.completeN(n - 2);
                         e.completeN(n - 1);
                         e.transportN(n);
                         e.transportN(n + 1);
                         e.confirmN(1);
                     },
                     transportsPerPage - 6}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
