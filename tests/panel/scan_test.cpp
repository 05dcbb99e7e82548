/*
 * Tests the way of a transport from the history into the panel's two rings and back into the
 * history as confirmed. PanelScan reads a copy of the file, filters and sorts the own stations'
 * records into the rings, and its mass confirmation writes to the master file that another program
 * may be changing. ZVPanelScan runs these passes in a thread and hands each one over until it is
 * released. Copy and master are separate files here, so tests can let them differ.
 */
#include "apps/panel/panelscan.h"
#include "apps/panel/zvpanelscan.h"
#include "shared/plant/historylock.h"
#include "tests/panel/historyfixture.h"
#include "tests/support/capturedwarnings.h"
#include "tests/support/testdatadir.h"
#include "tests/support/transportrecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

constexpr uint32_t own = 0x0105;
constexpr uint32_t other = 0x0207;
constexpr uint32_t third = 0x0309;
// The tests' fixed clock. Stamps of 46000.x lie within the last day, which keeps the age rules
// independent of the real time.
constexpr ZvDateTime now = 46001.0;

PanelOptions ownStations(std::vector<int32_t> list = {own}) {
    PanelOptions o;
    o.destinations = std::move(list);
    return o;
}

// Returns record numbers instead of byte offsets, from position 0 onwards. Before sorting,
// position 0 is the entry pushed last.
std::vector<uint32_t> ringOffsets(const TransportRing& ring) {
    std::vector<uint32_t> offsets;
    for (int n = 0; n < ring.count(); ++n)
        offsets.push_back(ring.slots[ring.slotof(n)].ownoffset / 108);
    return offsets;
}

// The class is a bit mask: 1 if dest[0] is an own station, 2 if dest[3] is one, so both together
// give 3. The bits select the rings, and a transport of class 0 belongs in neither.
TEST(PanelClassify, SenderAndReceiverBitsFromTheOwnStations) {
    transport t{};
    t.dest[0] = own;
    t.dest[3] = other;
    struct Case {
        std::vector<int32_t> list;
        uint8_t cls;
    } cases[] = {{{}, 0}, {{own}, 1}, {{other}, 2}, {{third, other, own}, 3}, {{third}, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(classifytransport(t, c.list), c.cls);
}

TEST(PanelScan, FirstPassReadsFromZeroAndNeverShowsTheZeroRecord) {
    TestDataDir dir;
    HistoryFixture h;
    h.add(own, other, 0);
    h.add(other, own, transportFlagClosed);
    h.add(third, other, 0);
    h.add(own, own, 0);
    const QString path = dir.localDir() + "JobHist20_copy.zvw";
    ASSERT_TRUE(h.write(path));
    PanelScan scan(path);
    // Station 0 is listed on purpose: the zero record at the start of the file has zero
    // destinations and would match it, so it must be left out for another reason than its class.
    scan.pass(ownStations({own, 0}), now);
    // Four transports and the zero record were read. Record 3 lies between two foreign stations
    // and appears in neither ring.
    EXPECT_EQ(scan.lastread(), 5u);
    EXPECT_EQ(ringOffsets(scan.ring(0)), (std::vector<uint32_t>{4, 1}))
        << "both held, running first";
    EXPECT_EQ(ringOffsets(scan.ring(1)), (std::vector<uint32_t>{4, 2}))
        << "own-to-own transport in both rings";
    EXPECT_EQ(scan.scanstart(), 108u) << "next pass starts at the oldest held record";
}

// A record carries its own file offset, which serves as its check. One that doesn't match is
// passed over by the record length, so the reading stays in step for those behind it.
TEST(PanelScan, ADamagedRecordInTheMiddleIsSkippedCountedAndReportedOnce) {
    TestDataDir dir;
    HistoryFixture h;
    for (int n = 1; n <= 5; ++n)
        h.add(own, other, 0);
    // Record 3 carries an offset that is not its own.
    h.records[3].ownoffset = 7 * 108;
    const QString path = dir.localDir() + "JobHist20_copy.zvw";
    ASSERT_TRUE(h.write(path));
    CapturedWarnings warnings("zelva.panel");
    PanelScan scan(path);
    scan.pass(ownStations(), now);
    EXPECT_EQ(scan.skippedrecords(), 1u);
    // Sorted because this test is about which records are held and not about their order in the
    // ring.
    std::vector<uint32_t> held = ringOffsets(scan.ring(0));
    std::sort(held.begin(), held.end());
    EXPECT_EQ(held, (std::vector<uint32_t>{1, 2, 4, 5})) << "the records after it are read";
    ASSERT_EQ(warnings.messages().size(), 1);
    EXPECT_TRUE(warnings.messages()[0].contains(QStringLiteral("1 damaged record")))
        << warnings.messages()[0].toStdString();
}

// The filter looks at a record together with its links to earlier and later ones, and hides those
// that a continuation has replaced. Links come from the file, so the walk must also end for ones
// that lead backwards or past the end.
TEST(PanelScan, ChainFilterTable) {
    TestDataDir dir;
    HistoryFixture h;
    // 1 -> 2: a closed record overtaken by a closed later one of the same TAN.
    h.add(own, other, transportFlagClosed, 0x77);
    h.add(own, other, transportFlagClosed, 0x77).endtime = 46000.7;
    h.link(1, 2);
    // 3 -> 4: the continuation still runs.
    h.add(own, other, transportFlagClosed, 0x78);
    h.add(own, other, 0, 0x78);
    h.link(3, 4);
    // 5 -> 6: arrived, its continuation confirmed.
    h.add(own, other, transportFlagClosed | transportFlagArrivalMail, 0x79);
    h.add(own, other, transportFlagClosed | transportFlagConfirmed, 0x79);
    h.link(5, 6);
    // 7: arrived, next link pointing backwards at 5 (which links on to 6): the walk stops.
    h.add(own, other, transportFlagClosed | transportFlagArrivalMail, 0x7A).nextlink = 5 * 108;
    // 8: running, next link beyond the file: shown.
    h.add(own, other, 0, 0x7B).nextlink = 50 * 108;
    // 9: closed, previous record open: hidden.
    h.add(own, other, transportFlagClosed, 0x7C).prevlink = 4 * 108;
    // 10 -> 11 -> back to 6: the walk stops at 11 and never sees the confirmed 6.
    h.add(own, other, transportFlagClosed | transportFlagArrivalMail, 0x7D);
    h.add(own, other, transportFlagClosed, 0x7D).nextlink = 6 * 108;
    // Completes the chain by setting the forward link of record 10 after record 11 exists. If the
    // walk went on from 11 to the confirmed 6, record 10 would be hidden; it is expected to be
    // shown.
    h.records[10].nextlink = 11 * 108;
    const QString path = dir.localDir() + "JobHist20_copy.zvw";
    ASSERT_TRUE(h.write(path));
    TZVFahrt chain(FahrtOptions{.notYetPause = {}, .indexAtInit = false});
    chain.init(path);
    // The index is the record number. Entry 0 fills the place of the zero record and is not
    // compared, since the loop starts at 1.
    const bool expected[] = {false, false, true, false, true, false,
                             true,  false, true, false, true, true};
    ASSERT_EQ(std::size(expected), h.records.size());
    for (size_t i = 1; i < h.records.size(); ++i)
        EXPECT_EQ(filterchain(h.records[i], chain), expected[i]) << "record " << i;
}

// All records carry the same flags and need no attention, so sorting leaves them in file order and
// the positions can be calculated.
TEST(PanelRing, WrapsAndTheNextPassStartsAtTheOldestHeld) {
    TestDataDir dir;
    HistoryFixture h;
    for (int i = 0; i < 1100; ++i)
        h.add(own, other, transportFlagClosed | transportFlagNoConfirm);
    const QString path = dir.localDir() + "JobHist20_copy.zvw";
    ASSERT_TRUE(h.write(path));
    PanelScan scan(path);
    scan.pass(ownStations(), now);
    EXPECT_TRUE(scan.ring(0).wrapped);
    EXPECT_EQ(scan.ring(0).count(), 1024);
    EXPECT_EQ(scan.ring(0).slots[scan.ring(0).slotof(0)].ownoffset, 1100u * 108);
    // With 1024 places, 1100 pushes leave the records from 1100 - 1024 + 1 = 77 onwards. Position
    // 0 is the newest, 1023 the oldest, and 1024 has no slot.
    EXPECT_EQ(scan.ring(0).slots[scan.ring(0).slotof(1023)].ownoffset, 77u * 108);
    EXPECT_EQ(scan.ring(0).slotof(1024), -1);
    EXPECT_EQ(scan.scanstart(), 77u * 108) << "ring 1 is empty: the last record is later";
    scan.pass(ownStations(), now);
    // Starting at record 77, the second pass reads 77 to 1100, which is 1024 records. A start any
    // later would lose held rows, an earlier one would read records that can't be kept.
    EXPECT_EQ(scan.lastread(), 1024u);
    EXPECT_EQ(scan.ring(0).count(), 1024);
}

TEST(PanelRing, CompactionOrdersByClassAndLeavesOldOnesWithAutoConfirm) {
    TransportRing ring;
    // Records are pushed with rising numbers, so before sorting the ring reads 7 down to 1. All
    // start at 46000.9; the cases differ in flags, error and end time.
    const auto put = [&](uint32_t n, uint16_t flags, int16_t error, ZvDateTime end) {
        transport t{};
        t.ownoffset = n * 108;
        t.flags = flags;
        t.error = error;
        t.endtime = end;
        t.starttime = 46000.9;
        ring.push(t);
    };
    const uint16_t done = transportFlagClosed | transportFlagArrivalMail | transportFlagConfirmed;
    put(1, transportFlagClosed, -1, 46000.95); // class 2 (not arrived, unconfirmed)
    put(2, done, -1, 46000.95);                // none
    put(3, 0, -1, 0);                          // class 1 (running)
    put(4, transportFlagClosed, -2, 46000.95); // class 0 (cancellation)
    put(5, transportFlagClosed | transportFlagArrivalMail, -1, 46000.95); // class 3
    put(6, transportFlagClosed, -1, 45990.0); // class 2 but ten days old
    put(7, done, -1, 46000.95);               // none
    // compactring reorders the ring it is given, so the second run needs a copy taken before the
    // first.
    TransportRing same = ring;
    compactring(ring, {true, 48, now});
    // Classes 0 to 3 come first in that order, then the rest in their previous order. Record 6 is
    // too old to count under auto confirm, so it falls back among the rest, between 7 and 2.
    EXPECT_EQ(ringOffsets(ring), (std::vector<uint32_t>{4, 3, 1, 5, 7, 6, 2}));
    compactring(same, {false, 48, now});
    // Now 6 and 1 share class 2, and within a class the later record stays ahead.
    EXPECT_EQ(ringOffsets(same), (std::vector<uint32_t>{4, 3, 6, 1, 5, 7, 2}))
        << "without auto confirm the old one counts";
}

// As an ordinary transport the closed record 1 would be class 2 and move ahead of the arrived one.
// Being kind 16 it ranks equal to it, so the later push stays in front.
TEST(PanelRing, AKind16TransportThatDidNotArriveIsNoAttentionCase) {
    TransportRing ring;
    transport reversal{};
    reversal.ownoffset = 108;
    reversal.kind = 16;
    reversal.flags = transportFlagClosed;
    transport arrived{};
    arrived.ownoffset = 216;
    arrived.kind = 17;
    arrived.flags = transportFlagClosed | transportFlagArrivalMail;
    ring.push(reversal);
    ring.push(arrived);
    compactring(ring, {false, 48, now});
    EXPECT_EQ(ringOffsets(ring), (std::vector<uint32_t>{2, 1}))
        << "both only unconfirmed: the previous order stays";
}

// An end time of 0 taken literally would make a running transport about 46000 days old, and auto
// confirm would leave it behind. The start time is used instead, so record 1 passes the confirmed
// record 2 that was pushed after it.
TEST(PanelRing, AgeComesFromTheFirstStampWhileTheThirdIsUnset) {
    TransportRing ring;
    transport oldRunning{};
    oldRunning.ownoffset = 108;
    oldRunning.starttime = 46000.9; // an hour ago, no third time stamp yet
    transport done{};
    done.ownoffset = 216;
    done.flags = transportFlagClosed | transportFlagArrivalMail | transportFlagConfirmed;
    ring.push(oldRunning);
    ring.push(done);
    compactring(ring, {true, 48, now});
    EXPECT_EQ(ringOffsets(ring), (std::vector<uint32_t>{1, 2})) << "a recent running one moves up";
}

// The scan must resume at the oldest record still held in a ring. Empty rings have no say, and
// with both empty the offset passed in is used.
TEST(PanelRing, NextScanStart) {
    TransportRing empty, held, wrapped;
    transport t{};
    t.ownoffset = 500 * 108;
    held.push(t);
    for (uint32_t i = 0; i < 1030; ++i) {
        t.ownoffset = (600 + i) * 108;
        wrapped.push(t);
    }
    EXPECT_EQ(nextscanstart(9000 * 108, empty, empty), 9000u * 108);
    EXPECT_EQ(nextscanstart(9000 * 108, held, empty), 500u * 108);
    // 1030 pushes overwrite the first six entries, so the oldest one held is 600 + 6 = 606.
    EXPECT_EQ(nextscanstart(9000 * 108, empty, wrapped), 606u * 108);
    EXPECT_EQ(nextscanstart(0, empty, empty), 0u);
}

// The rings show the state at the time of the copy, but the decision to confirm must use the flags
// now in the master. Otherwise a transport that arrived in between would be confirmed by a mask
// meant for incomplete ones.
TEST(PanelMassConfirm, MaskOnCurrentFlagsAndOnlyTheFlagsWord) {
    TestDataDir dir;
    HistoryFixture h;
    h.add(own, other, 0);                                              // running
    h.add(own, other, transportFlagClosed | transportFlagArrivalMail); // arrived
    h.add(own, other, transportFlagClosed | transportFlagNoConfirm);   // auto confirmed
    h.add(own, other, 0);                                              // running in the copy
    const QString copy = dir.localDir() + "JobHist20_copy.zvw";
    const QString master = masterHistoryPath(dir.dataDir());
    ASSERT_TRUE(h.write(copy));
    // Starts from the same records as the copy; the changes below play the part of the main
    // program writing to the master after the copy was made.
    HistoryFixture onFile = h;
    onFile.records[1].endtime = 46000.8; // the main program meanwhile finished it
    onFile.records[1].flags |= transportFlagClosed;
    onFile.records[4].flags = transportFlagClosed | transportFlagArrivalMail; // arrived meanwhile
    ASSERT_TRUE(onFile.write(master));
    PanelScan scan(copy);
    scan.pass(ownStations(), now);
    // Works on the records held in the rings, so a pass must come first.
    const ManConfirmCounts counts = scan.setmanconfirm(master, confirmMaskIncomplete);
    EXPECT_EQ(counts.confirmed, 1u);
    // Records 2 and 3 were already outside the mask in the copy and are not counted. Record 4 was
    // chosen from the copy and then refused on the master's flags.
    EXPECT_EQ(counts.left, 1u) << "only the one the history had changed meanwhile";
    EXPECT_EQ(counts.failed, 0u);
    // The closed flag was set in the master alone, so finding it beside the confirmed flag shows
    // that the new flags were based on the file and not on the ring's older record.
    EXPECT_EQ(transportOnFile(master, 108).flags, transportFlagClosed | transportFlagConfirmed);
    EXPECT_EQ(transportOnFile(master, 432).flags, onFile.records[4].flags);
    EXPECT_EQ(double{transportOnFile(master, 108).endtime}, 46000.8) << "the writer's change stays";
    EXPECT_EQ(transportOnFile(master, 216).flags, h.records[2].flags) << "arrived: left";
    EXPECT_EQ(transportOnFile(master, 324).flags, h.records[3].flags);
    EXPECT_EQ(manconfirmtext(counts), "Shift+F11 Done!");
}

TEST(PanelMassConfirm, FailuresAreCountedAndNeverReportedAsDone) {
    TestDataDir dir;
    HistoryFixture h;
    h.add(own, other, 0);
    h.add(own, other, 0);
    const QString copy = dir.localDir() + "JobHist20_copy.zvw";
    ASSERT_TRUE(h.write(copy));
    HistoryFixture other = h;
    // An offset alone doesn't identify a transport, as the place may hold a different one by now.
    // The TAN is changed so that writing by offset would confirm the wrong transport.
    other.records[2].tan = 0xBAD; // another transport now lies at that offset
    ASSERT_TRUE(other.write(masterHistoryPath(dir.dataDir())));
    PanelScan scan(copy);
    scan.pass(ownStations(), now);
    const ManConfirmCounts counts =
        scan.setmanconfirm(masterHistoryPath(dir.dataDir()), confirmMaskAll);
    // The failure for one record doesn't keep the other from being confirmed, and the notice text
    // must still differ from the success text.
    EXPECT_EQ(counts.confirmed, 1u);
    EXPECT_EQ(counts.failed, 1u);
    EXPECT_EQ(transportOnFile(masterHistoryPath(dir.dataDir()), 216).flags, 0) << "not ours";
    EXPECT_NE(manconfirmtext(counts), "Shift+F11 Done!");
}

// Both sides read a record, change it and write it back. Without a common lock one could overwrite
// the other's change, which would show as a missing closed or confirmed flag in one of the 400
// records.
TEST(PanelMassConfirm, RacingAWriterLosesNothing) {
    TestDataDir dir;
    HistoryFixture h;
    for (int i = 0; i < 400; ++i)
        h.add(own, other, 0);
    const QString copy = dir.localDir() + "JobHist20_copy.zvw";
    const QString master = masterHistoryPath(dir.dataDir());
    ASSERT_TRUE(h.write(copy));
    ASSERT_TRUE(h.write(master));
    PanelScan scan(copy);
    scan.pass(ownStations(), now);
    std::atomic<bool> go{false};
    std::thread writer([&] {
        // The writer waits here so that its loop and the mass confirmation start at about the same
        // time and really overlap.
        while (!go)
            std::this_thread::yield();
        // The event processing closes every transport: read afresh and write back under the lock.
        TZVFahrt file(FahrtOptions{.notYetPause = {}, .indexAtInit = false});
        file.init(master);
        for (uint32_t n = 1; n <= 400; ++n) {
            // The lock covers reading and writing of one record as a unit and is released before
            // the next, so the confirmation can get in between records.
            const HistoryLock lock(master);
            transport t{};
            ASSERT_EQ(file.readfahrt(t, FahrtReadMode::AtOffset, HistoryOffset{n * 108}),
                      ZvResult::Done);
            t.flags |= transportFlagClosed;
            t.endtime = 46000.75;
            ASSERT_EQ(file.editfahrt(t), ZvResult::Done);
        }
    });
    go = true;
    const ManConfirmCounts counts = scan.setmanconfirm(master, confirmMaskAll);
    // The writer must have ended before the file is checked. It also uses local variables of this
    // test by reference.
    writer.join();
    EXPECT_EQ(counts.confirmed, 400u);
    EXPECT_EQ(counts.failed, 0u);
    for (uint32_t n = 1; n <= 400; ++n) {
        const transport t = transportOnFile(master, n * 108);
        EXPECT_EQ(t.flags, transportFlagClosed | transportFlagConfirmed) << n;
        EXPECT_EQ(double{t.endtime}, 46000.75) << n;
    }
}

// Each pass is handed over and kept until releasedata(), so the GUI side can read the rings
// between the two calls without the thread changing them.
TEST(PanelScanThread, HandsOverPassesAndConfirmsThroughTheGuiHandOver) {
    TestDataDir dir;
    HistoryFixture h;
    h.add(own, other, 0);
    const QString copy = dir.localDir() + "JobHist20_copy.zvw";
    ASSERT_TRUE(h.write(copy));
    ASSERT_TRUE(h.write(masterHistoryPath(dir.dataDir())));
    PanelOptions o = ownStations();
    o.dirs.dbdir = dir.dataDir();
    // The notice function can run in the scan thread while the test owns the list, hence the mutex
    // around each access.
    std::mutex m;
    QStringList notices;
    ZVPanelScan thread(
        copy, [&] { return o; },
        [&](const QString& text) {
            const std::lock_guard lock(m);
            notices << text;
        },
        [] { return now; }, std::chrono::milliseconds(5));
    thread.start();
    // Polls for at least two seconds and then returns the final state, so a thread that never
    // delivers fails the test instead of hanging it.
    const auto waitReady = [&] {
        for (int i = 0; i < 2000 && !thread.dataready(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return thread.dataready();
    };
    ASSERT_TRUE(waitReady());
    EXPECT_EQ(thread.ringcount(0), 1);
    transport t{};
    // The first argument is the position and the second the ring. The ring holds one transport, so
    // position 1 is refused below.
    EXPECT_TRUE(thread.getringentry(0, 0, t));
    EXPECT_EQ(t.ownoffset, 108u);
    EXPECT_FALSE(thread.getringentry(1, 0, t));
    // The mask must be set before the release, because the pass that follows picks it up.
    thread.setconfirmmask(confirmMaskAll);
    thread.releasedata();
    ASSERT_TRUE(waitReady());
    // The mask is used up by one pass. If it stayed set, this further pass would add a second pair
    // of notices to the list checked below.
    thread.releasedata();
    ASSERT_TRUE(waitReady()) << "a third pass, which confirms nothing again";
    thread.terminate();
    const std::lock_guard lock(m);
    EXPECT_EQ(notices, (QStringList{"Shift+F11 Start!", "Shift+F11 Done!"}));
    EXPECT_EQ(transportOnFile(masterHistoryPath(dir.dataDir()), 108).flags, transportFlagConfirmed);
}

// Confirming has to take place before the rings are sorted, or the rows handed over would still be
// ordered by the old state.
TEST(PanelScanThread, RecordsConfirmedByAPassLeaveTheFrontInThatPass) {
    TestDataDir dir;
    HistoryFixture h;
    h.add(own, other, transportFlagClosed); // did not arrive, unconfirmed: wants attention
    h.add(own, other, transportFlagClosed | transportFlagArrivalMail | transportFlagNoConfirm);
    const QString copy = dir.localDir() + "JobHist20_copy.zvw";
    ASSERT_TRUE(h.write(copy));
    ASSERT_TRUE(h.write(masterHistoryPath(dir.dataDir())));
    PanelOptions o = ownStations();
    o.dirs.dbdir = dir.dataDir();
    ZVPanelScan thread(
        copy, [&] { return o; }, {}, [] { return now; }, std::chrono::milliseconds(5));
    // Set before the start so that the very first pass already confirms and a single hand-over
    // shows the result.
    thread.setconfirmmask(confirmMaskAll);
    thread.start();
    for (int i = 0; i < 2000 && !thread.dataready(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(thread.dataready());
    transport newest{};
    ASSERT_TRUE(thread.getringentry(0, 0, newest));
    // Unconfirmed, record 1 would be class 2 and stand first. Once confirmed it needs no
    // attention, like record 2, and the later record 2 takes position 0.
    EXPECT_EQ(newest.ownoffset, 216u) << "the confirmed one no longer stands at the bottom row";
    transport older{};
    ASSERT_TRUE(thread.getringentry(1, 0, older));
    // The held row itself carries the confirmed flag, so the display is right without waiting for
    // another pass.
    EXPECT_EQ(older.flags, transportFlagClosed | transportFlagConfirmed);
    thread.terminate();
}

} // namespace
