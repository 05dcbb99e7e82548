/*
 * Runs a setup or user download without a central control and checks the request sent, the lines
 * reported and what reaches the setup file or the user table. A test starts the download and then
 * plays the telegrams of whole blocks into the event log and the block watch, which makes an event
 * of a finished block. The download picks these up when tick is called. Time comes from a clock
 * the test moves by hand, and a pause of more than 4.32 seconds without a block ends the download.
 */
#include "apps/setuped/download.h"

#include "shared/link/eventfiles.h"
#include "shared/link/sendfilename.h"
#include "shared/link/setupccrecords.h"
#include "shared/link/setupdevicerecord.h"
#include "shared/link/setupindex.h"
#include "shared/link/systemsetupfile.h"
#include "shared/link/zvfe.h"
#include "shared/link/zvsetup.h"
#include "shared/plant/blocktrans.h"
#include "shared/plant/blockwatch.h"
#include "shared/services/language.h"
#include "tests/plant/blocklog.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace blocktest;
using namespace std::chrono_literals;

namespace {

constexpr uint8_t selectedCc = 7;
constexpr uint8_t zone = 3;      // a zone of CC 7
constexpr uint8_t portZone = 4;  // the highest zone on the same serial port
constexpr uint8_t otherZone = 9; // a zone of CC 8

// One section of a setup block: id, payload size, sub-id, payload.
std::vector<uint8_t> section(uint8_t id, uint8_t subid, const std::vector<uint8_t>& payload) {
    // The size is a single byte, so a payload may have at most 255 bytes.
    std::vector<uint8_t> bytes{id, static_cast<uint8_t>(payload.size()), subid};
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

std::vector<uint8_t> join(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> bytes;
    for (const auto& part : parts)
        bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

// Rising bytes show which offset a field was read from: with first = 1, the byte at offset k is k
// + 1.
std::vector<uint8_t> counted(int n, int first) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < n; ++i)
        bytes.push_back(static_cast<uint8_t>(first + i));
    return bytes;
}

// A user entry of `size` bytes: aktiv, the name, destination, device, access and the rest.
std::vector<uint8_t> userEntry(const QByteArray& name, uint32_t dest, uint8_t device,
                               int size = 36) {
    // The name has the 16 bytes from 1 to 16, and the size must be at least 25 for the writes
    // below to fit. The destination is stored high byte first: 0x1001 becomes 00 10 01 at 17 to
    // 19. Bytes 23 and 24 make the access value 0x1234.
    std::vector<uint8_t> e(static_cast<size_t>(size), 0);
    e[0] = 1;
    std::copy(name.begin(), name.end(), e.begin() + 1);
    e[17] = static_cast<uint8_t>(dest >> 16);
    e[18] = static_cast<uint8_t>(dest >> 8);
    e[19] = static_cast<uint8_t>(dest);
    e[20] = device;
    e[23] = 0x12;
    e[24] = 0x34;
    return e;
}

class DownloadTest : public BlockLogTest {
  protected:
    void SetUp() override {
        BlockLogTest::SetUp();
        // The link is opened while the members are built, so its success can only be tested here.
        ASSERT_TRUE(linked);
        sendPath = dir.writeFile("Data/CAN-Data/" + sendFileName(at(0), 0), {});
        settings.cc[zone] = selectedCc;
        settings.cc[portZone] = selectedCc;
        settings.cc[otherZone] = selectedCc + 1;
        // Both zones of CC 7 share a serial port, and the request is expected in the higher one,
        // zone 4.
        settings.com[zone] = ComPort{2};
        settings.com[portZone] = ComPort{2};
        download.setproperties(settings);
        QObject::connect(&download, &SetupDownload::line,
                         [this](const QString& text) { lines << text; });
        QObject::connect(&download, &SetupDownload::finished, [this](bool setup, bool users) {
            setupSaved = setup;
            usersMerged = users;
        });
        // The event files hold an older event, where the download starts reading.
        event20 older{};
        older.address = 0x0101;
        older.type = 1;
        older.time = at(16, 0);
        ASSERT_EQ(link.eventfiles().writeevent(older), ZvResult::Done);
    }

    // The block as the central control sends it, the gateway logs and acknowledges it, and the
    // main program's block watch turns it into its event.
    void centralSends(uint8_t blockZone, uint8_t kind, const std::vector<uint8_t>& bytes,
                      int sumError = 0) {
        const uint8_t sender = 0;
        // Counts up before use, so the first block is 0x0101 at second 2, and later ones follow
        // two seconds apart. The times stay within the minute for up to 29 blocks.
        ++blockNo;
        const int second = (blockNo - 0x0100) * 2;
        // The length travels in one byte, so a test block may not exceed 255 bytes.
        const auto length = static_cast<uint8_t>(bytes.size());
        watch(start(blockZone, sender, blockNo, kind, length), at(16, 30, second));
        // A data telegram carries up to ten bytes: the zone block of 64 bytes used below goes out
        // as six full ones and one of four.
        for (size_t i = 0; i < bytes.size(); i += 10) {
            const auto to = std::min(bytes.size(), i + 10);
            watch(data(blockZone, sender,
                       std::vector<uint8_t>(bytes.begin() + i, bytes.begin() + to)),
                  at(16, 30, second));
        }
        // The end telegram carries the sum of the bytes. A sumError other than 0 makes a block
        // whose content is whole but whose checksum does not match.
        watch(end(blockZone, sender, blockNo, static_cast<uint16_t>(byteSum(bytes) + sumError)),
              at(16, 30, second, 500));
        watch(reply(blockZone, sender, blockNo, blocktransfer::replyComplete),
              at(16, 30, second, 600));
    }
    void watch(const canmsg20& m, ZvDateTime time) { watcher.handlemessage(log(m, time)); }

    // Polls as the timer would, then lets 4.32 seconds pass without a block.
    void runToEnd() {
        // The first tick takes in the blocks that are waiting; only then does the clock jump, so
        // the second tick sees a pause and nothing new.
        download.tick();
        now += 4321ms;
        download.tick();
    }

    // Lines with a clock time lose its eight characters, so "12:34:56: Download complete" becomes
    // ": Download complete". Lines that start with a colon, are too short or have no colon in
    // third place stay whole.
    QStringList withoutTimes() const {
        QStringList out;
        for (const QString& l : lines)
            out << (l.startsWith(u':') || l.size() < 8 || l[2] != u':' ? l : l.mid(8));
        return out;
    }
    // Opens the file anew, so the tests see what was written to disk and not what the download
    // holds in memory.
    std::unique_ptr<SystemSetupFile> savedSetup() const {
        auto file = std::make_unique<SystemSetupFile>(dir.dataDir());
        EXPECT_EQ(file->opensetup(), SetupFileState::Loaded);
        return file;
    }
    void writeSetup(const std::function<void(IniDocument&)>& change) {
        ASSERT_TRUE(SystemSetupFile::edit(dir.dataDir(), change));
    }

    // The download reads this through the last function it is given, so time stands still until a
    // test adds to it.
    std::chrono::steady_clock::time_point now{};
    // The plant link opens before the objects that use it.
    TZVFE link;
    bool linked = link.init(dir.dataDir(), LinkMode::Viewer);
    TBlockTrans blocks{link};
    BlockWatch watcher{link.eventfiles()};
    TSetup users{dir.dataDir(), TLanguage::instance()};
    // The first function gives a user's device number: central control 7 and address 5 make
    // 0x0705, the form the user test expects in dev.
    SetupDownload download{
        link, blocks, users,
        [](uint8_t cc, uint8_t address) { return static_cast<uint16_t>(cc << 8 | address); },
        [this] { return now; }};
    properties settings{};
    QString sendPath;
    QStringList lines;
    uint16_t blockNo = 0x0100;
    bool setupSaved = false;
    bool usersMerged = false;
};

TEST_F(DownloadTest, RequestTelegramOfEachKindGoesToTheSendFile) {
    const struct {
        SetupDownload::Kind kind;
        uint8_t d0;
        const char* line;
    } cases[] = {{SetupDownload::Kind::Setup, 96, "Upload Setup.."},
                 {SetupDownload::Kind::Users, 97, "Upload Users..."}};
    // Both kinds run on the same object, which shows that a finished download leaves it ready for
    // the next.
    for (const auto& c : cases) {
        lines.clear();
        ASSERT_TRUE(download.start(c.kind, selectedCc));
        const auto sent = recordsOf(sendPath);
        ASSERT_FALSE(sent.empty());
        // Requests are appended, so the one just sent is the last record.
        const canmsg20& r = sent.back();
        EXPECT_EQ(r.zone, portZone);
        EXPECT_EQ(r.sender, 252);
        EXPECT_EQ(r.receiver, 255);
        EXPECT_EQ(r.command, 153);
        EXPECT_EQ(r.length, 2);
        EXPECT_EQ(r.kind, 5);
        EXPECT_EQ(r.flags, 0);
        // The first data byte names the wanted kind, 96 or 97, the same numbers the block start
        // telegrams carry for setup and user blocks.
        EXPECT_EQ(r.data[0], c.d0);
        EXPECT_EQ(r.data[1], 255);
        EXPECT_EQ(withoutTimes(), (QStringList{c.line, ": Download started..."}));
        EXPECT_TRUE(download.busy());
        runToEnd();
        EXPECT_EQ(withoutTimes().mid(2),
                  (QStringList{"Blocks received: 0", ": Download complete"}));
        EXPECT_FALSE(download.busy());
    }
    EXPECT_EQ(recordsOf(sendPath).size(), 2u);
}

TEST_F(DownloadTest, RefusalsSendNothing) {
    // No zone is assigned to central control 99, so the selection falls back to 255.
    EXPECT_FALSE(download.start(SetupDownload::Kind::Setup, 99));
    EXPECT_EQ(download.selectedcc(), 255);
    writeSetup([](IniDocument& setup) {
        // Changes the type entry of the device index, which the start then rejects as a wrong
        // version before a request is written.
        setup.writeInteger(setupfile::deviceIndexSection.toString(), QStringLiteral("Typ"), 2);
    });
    EXPECT_FALSE(download.start(SetupDownload::Kind::Setup, selectedCc));
    EXPECT_EQ(withoutTimes(), (QStringList{": Selected CC not found!", ": wrong Setup-Version!"}));
    EXPECT_TRUE(recordsOf(sendPath).empty());
    EXPECT_FALSE(download.busy());
}

TEST_F(DownloadTest, SecondStartWhileOneRunsIsRefused) {
    ASSERT_TRUE(download.start(SetupDownload::Kind::Setup, selectedCc));
    // The refusal does not depend on the kind: a users download cannot start beside a setup
    // download, and the send file still holds one request.
    EXPECT_FALSE(download.start(SetupDownload::Kind::Users, selectedCc));
    EXPECT_EQ(recordsOf(sendPath).size(), 1u);
}

TEST_F(DownloadTest, SetupBlocksBecomeTheSectionsOfTheSetupFile) {
    // A device the file holds already keeps what the block does not carry.
    writeSetup([](IniDocument& setup) {
        zvdevice stored{};
        std::memset(&stored, 255, sizeof stored);
        stored.devnr = 0x0381;
        stored.cc = selectedCc;
        // Type 13 is there to be replaced by the block, while the home position 4 must survive it.
        stored.typ = 13;
        stored.homepos = 4;
        stored.version = 0x123;
        setupfile::writedevindex(setup, setupfile::sectionname(selectedCc, 3, 0x81), 1);
        setupfile::writedevice(setup, stored);
    });
    ASSERT_TRUE(download.start(SetupDownload::Kind::Setup, selectedCc));

    // In section 16 the byte at offset k is 100 + k, in section 17 it is 50 + k. So digits = 107
    // below comes from offset 7 of the first and canlong = 69 from offset 19 of the second.
    std::vector<uint8_t> s16 = counted(12, 100), s17 = counted(21, 50);
    centralSends(zone, 96, join({{0}, section(16, 0, s16), section(17, 0, s17)}));
    std::vector<uint8_t> zonePayload = counted(60, 1);
    // Offset 33 holds the zone's number; the rising value there would be 34.
    zonePayload[33] = zone;
    centralSends(zone, 96, join({{0}, section(19, 2, zonePayload)}));
    // Diverter 0x81 of zone 3: type code 2, dist 0x0102; the last byte of section 0 is the zone.
    centralSends(zone, 96,
                 join({{0x81},
                       section(0, 0, {2, 0, 254, 1, 0x01, 0x02, 0, 0, 0, 0, 1, zone}),
                       section(4, 3, {0x00, 0x12, 0x34})}));
    // Takes in the three blocks, so the pause is measured from here: 3 seconds are too short, 4.5
    // are enough.
    download.tick();
    now += 3s;
    download.tick();
    EXPECT_TRUE(download.busy()) << "3 seconds without a block do not end the download";
    now += 1500ms;
    download.tick();

    EXPECT_EQ(withoutTimes(),
              (QStringList{"Upload Setup..", ": Download started...", ": Setup-Block received...",
                           ": Setup-Block received...", ": Setup-Block received...",
                           "Blocks received: 3", ": Download complete"}));
    EXPECT_TRUE(setupSaved);
    const auto saved = savedSetup();
    const IniDocument& setup = saved->document();
    const QString ccSection = setupfile::sectionname(selectedCc, 0, 0);
    const QString zoneSection = setupfile::sectionname(selectedCc, zone, 254);
    const QString devSection = setupfile::sectionname(selectedCc, zone, 0x81);
    // The device keeps the index place it had. The central control and the zone are added behind
    // it in the order their blocks came, and the end mark moves to place 4.
    EXPECT_EQ(setupfile::readdevindex(setup, 1), devSection);
    EXPECT_EQ(setupfile::readdevindex(setup, 2), ccSection);
    EXPECT_EQ(setupfile::readdevindex(setup, 3), zoneSection);
    EXPECT_EQ(setupfile::readdevindex(setup, 4), setupfile::indexEnd.toString());

    const zvCC cc = setupfile::readcc(setup, ccSection);
    EXPECT_EQ(cc.typ, 3);
    EXPECT_EQ(cc.cc, selectedCc);
    EXPECT_EQ(cc.digits, 107);
    EXPECT_EQ(cc.menulang, 108);
    EXPECT_EQ(cc.statlang, 109);
    EXPECT_EQ(cc.rssb, 111);
    EXPECT_EQ(cc.alarmrs, 51);
    EXPECT_EQ(cc.tranfra, 58);
    EXPECT_EQ(cc.powermax, 63);
    EXPECT_EQ(cc.canlong, 69);
    EXPECT_EQ(cc.zone[0], 255);

    const zvZone z = setupfile::readzone(setup, zoneSection);
    EXPECT_EQ(z.typ, 4);
    EXPECT_EQ(z.segnr, 2);
    EXPECT_EQ(z.zone, zone);
    EXPECT_EQ(z.blowerdev, 1);
    EXPECT_EQ(z.frequenz, 11);
    EXPECT_EQ(z.rootdev, 33);
    // Three bytes, high byte first, from offsets 34 to 36; suchzeit likewise takes two bytes from
    // offsets 47 and 48.
    EXPECT_EQ(z.lumpdest, 35 << 16 | 36 << 8 | 37);
    EXPECT_EQ(z.suchzeit, 48 << 8 | 49);
    EXPECT_EQ(z.MCoverbook, 60);

    const zvdevice d = setupfile::readdevice(setup, devSection);
    EXPECT_EQ(d.devnr, 0x0381);
    // The block's code 2 is kept in cctyp and translated to type 11, which replaces the stored 13.
    EXPECT_EQ(d.typ, 11);
    EXPECT_EQ(d.cctyp, 2);
    EXPECT_EQ(d.devbefore, 254);
    EXPECT_EQ(d.dist, 0x0102);
    EXPECT_EQ(d.oben, 1);
    // The sub-id 3 of section 4 selects the entry, and the payload 00 12 34 is its value.
    EXPECT_EQ(d.kurzwahl[3], 0x1234);
    EXPECT_EQ(d.homepos, 4) << "a field the block does not carry stays as stored";
}

TEST_F(DownloadTest, FaultyBlocksChangeNothing) {
    ASSERT_TRUE(download.start(SetupDownload::Kind::Setup, selectedCc));
    // A device block that is whole in itself. Three of the cases below use it with one thing
    // wrong, so the rejection can be put down to that one thing.
    const auto device = join({{0x05}, section(0, 0, {0, 0, 254, 1, 0, 0, 0, 0, 0, 0, 0, zone})});
    // One byte too long: the chain ends one byte before the block does.
    auto tooLong = device;
    tooLong.push_back(0);
    centralSends(zone, 96, tooLong);
    // A zone section of 31 bytes.
    centralSends(zone, 96, join({{0}, section(19, 0, counted(31, 1))}));
    // The central control's block without section 17.
    centralSends(zone, 96, join({{0}, section(16, 0, counted(12, 1))}));
    // A whole device block of a zone of another central control.
    centralSends(otherZone, 96, device);
    // A whole device block whose bytes do not sum to the end's checksum: counted, not decoded.
    centralSends(zone, 96, device, 1);
    runToEnd();
    // Five blocks are counted but only four announced as received.
    EXPECT_EQ(withoutTimes().mid(2),
              (QStringList{": Setup-Block received...", ": Range-Check error!",
                           ": Setup-Block received...", ": Range-Check error!",
                           ": Setup-Block received...", ": Range-Check error!",
                           ": Setup-Block received...", ": Download failure!", "Blocks received: 5",
                           ": Download complete"}));
    EXPECT_FALSE(setupSaved);
    SystemSetupFile file(dir.dataDir());
    // Nothing was decoded, so the file is not even created.
    EXPECT_EQ(file.opensetup(), SetupFileState::Missing);
}

TEST_F(DownloadTest, UserBlocksAreMergedIntoTheUserTable) {
    user stored = TZVFE::defaultuser(0);
    stored.valid = true;
    stored.name = u"Anna Stored";
    stored.phone = u"555";
    stored.dest = 0x1001;
    // The destination and device number agree with the first entry below, so ANNA is found as this
    // stored user and not added a second time.
    stored.dev = selectedCc << 8 | 5;
    users.setuser(0, stored);
    ASSERT_TRUE(download.start(SetupDownload::Kind::Users, selectedCc));

    // Two whole entries and five bytes over: both users are still decoded.
    auto bytes = join({{32, 36, 0, 0},
                       userEntry("ANNA", 0x1001, 5),
                       userEntry("B\xE9LA", 0x1002, 6),
                       {1, 2, 3, 4, 5}});
    // 81 bytes: a head of 4 whose second byte is the entry size, two entries of 36 and 5 left
    // over. The leftover brings the failure line, although both users are taken.
    centralSends(zone, 97, bytes);
    // Entries of 35 bytes cannot hold a user.
    centralSends(zone, 97, join({{32, 35, 0, 0}, userEntry("CARL", 0x1003, 7, 35)}));
    // The same user block from a zone of another central control.
    centralSends(otherZone, 97, join({{32, 36, 0, 0}, userEntry("DORA", 0x1004, 8)}));
    runToEnd();

    EXPECT_EQ(withoutTimes().mid(2),
              (QStringList{": User-Block received...", "User decoding failed!",
                           ": User-Block received...", "User decoding failed!",
                           ": User-Block received...", ": Download failure!", "Blocks received: 3",
                           ": Download complete"}));
    EXPECT_TRUE(usersMerged);
    const user anna = users.getuser(0);
    // For a known user the stored name and phone stay, and the access value comes from the block.
    EXPECT_EQ(anna.name, u"Anna Stored");
    EXPECT_EQ(anna.phone, u"555");
    EXPECT_EQ(anna.access, 0x1234);
    const user bela = users.getuser(1);
    EXPECT_TRUE(bela.valid);
    // The new user is numbered after the slot it goes into.
    EXPECT_EQ(bela.usrnr, 1);
    // The name is read one byte per character, so the byte E9 becomes the letter U+00E9.
    EXPECT_EQ(bela.name, u"B\u00E9LA");
    EXPECT_EQ(bela.dest, 0x1002);
    EXPECT_EQ(bela.dev, selectedCc << 8 | 6);
    EXPECT_EQ(bela.cc, selectedCc);
    // Neither CARL from the short entry nor DORA from the other central control's zone was added.
    EXPECT_FALSE(users.getuser(2).valid);
}

TEST(DownloadMerge, AUserGoesIntoTheFirstFreeSlotBehindAGap) {
    TestDataDir dir;
    TSetup table(dir.dataDir(), TLanguage::instance());
    user taken = TZVFE::defaultuser(0);
    taken.valid = true;
    taken.dest = 1;
    // Slots 0 and 2 are filled and slot 1 is left free between them.
    table.setuser(0, taken);
    taken.dest = 3;
    table.setuser(2, taken);
    user u = TZVFE::defaultuser(0);
    u.dest = 9;
    u.valid = true;
    ASSERT_TRUE(SetupDownload::MergeDownloadedUser(table, u));
    EXPECT_EQ(table.getuser(1).dest, 9);
    // The user came with number 0 and takes the number of its slot.
    EXPECT_EQ(table.getuser(1).usrnr, 1);
    // Finding the user already present counts as success too, so the result does not tell whether
    // one was added.
    ASSERT_TRUE(SetupDownload::MergeDownloadedUser(table, u));
    EXPECT_FALSE(table.getuser(3).valid) << "the same user again is found, not added twice";
}

} // namespace
