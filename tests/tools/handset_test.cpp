/*
 * Tests the handset logic without a window: keys and zone changes go in, and telegrams, display
 * cells and signals come out. The fixture joins a Handset to a real link over a test data folder
 * by three callbacks. Telegrams are read back from the send file, and images are put in through
 * the display image file. Display tests call refresh() by hand, while activation tests run the
 * event loop in real time because the activation waits for a second. A test calls start() with a
 * zone before it sends or refreshes.
 */
#include "apps/tools/programmer/handset.h"

#include "apps/tools/programmer/handsetzone.h"
#include "platform/zvpath.h"
#include "shared/link/progdisplayfile.h"
#include "shared/link/zvfe.h"
#include "tests/support/capturedwarnings.h"
#include "tests/support/testdatadir.h"
#include "tests/tools/eventwait.h"
#include "tests/tools/sendfiles.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// A station display image: a text per row from column 0, and blinking characters.
progdisplay displayImage(uint8_t zone, const std::array<const char16_t*, 4>& rows,
                         std::initializer_list<std::pair<int, int>> blinking = {}) {
    // The image starts as all zeros, so a cell that gets no character stays 0 and is shown empty.
    // A row given as u"" is therefore an empty row.
    progdisplay image{};
    image.zone = zone;
    for (int row = 0; row < progdisplayRows; ++row)
        for (int column = 0; rows[row][column] != 0 && column < progdisplayColumns; ++column)
            image.chars[progdisplayIndex(row, column)] = rows[row][column];
    for (const auto& [row, column] : blinking)
        image.blink[progdisplayIndex(row, column)] = 1;
    return image;
}

class HandsetTest : public ::testing::Test {
  protected:
    // The activation delay needs an application object and a running event loop, though no window.
    static void SetUpTestSuite() { coreApplication(); }

    void SetUp() override {
        sendFile = sendfiles::make(dir);
        link.init(dir.dataDir(), LinkMode::Viewer);
        links.readprog = [this](progdisplay& image) { return link.readprog(image); };
        links.sendcan = [this](canmsg20& m) { return link.sendcan(m, true, SendFailure::Drop); };
        // The flag is read at each call, so a test can end the main program in the middle of a run
        // by changing it.
        links.frontendrunning = [this] { return mainProgramRuns; };
    }

    // The display image file as the main program keeps it, with the given images.
    void writeImages(std::initializer_list<progdisplay> images) {
        ProgDisplayFile file(dir.dataDir());
        // The reset comes before the images, so this also works over a damaged file, as the test
        // with the cut file needs.
        ASSERT_EQ(file.resetprogfile(), ZvResult::Done);
        for (const progdisplay& image : images)
            ASSERT_EQ(file.writeprog(image), ZvResult::Done);
    }

    // Empty cells become dots, which sets them apart from real spaces and makes the full 16
    // columns visible: "MENU 1" reads as "MENU 1" and ten dots.
    QString rowText(const Handset& handset, int row) const {
        QString text;
        for (int column = 0; column < progdisplayColumns; ++column) {
            const QString cell = handset.cell(row, column).text;
            text += cell.isEmpty() ? QStringLiteral(".") : cell;
        }
        return text;
    }

    // The file is read again at each call, so this can serve as a wait condition while telegrams
    // are still being written.
    std::vector<canmsg20> sent() const { return sendfiles::telegrams(sendFile); }

    TestDataDir dir;
    QString sendFile;
    TZVFE link;
    HandsetLinks links;
    properties settings;
    bool mainProgramRuns = true;
};

TEST_F(HandsetTest, KeysGoToTheZoneInTheZoneField) {
    // Sharing port 2 makes zone 9 the one displayed for zone 5, so a key sent to the displayed
    // zone would be noticed.
    settings.com[5] = settings.com[9] = ComPort{2};
    Handset handset(settings, links);
    handset.start(5);
    handset.sendkey(65);
    // The track bar runs against the zone numbers: zone 17 lies at position 255 - 17 = 238.
    handset.trackbarchanged(handsetzone::trackbarposition(17));
    handset.sendkey(13);
    const std::vector<canmsg20> file = sent();
    ASSERT_EQ(file.size(), 2u);
    EXPECT_EQ(file[0].zone, 5) << "not the zone whose display is shown";
    EXPECT_EQ(file[0].data[0], 65);
    EXPECT_EQ(file[0].sender, 255);
    EXPECT_EQ(file[0].command, 61);
    EXPECT_EQ(file[1].zone, 17);
    EXPECT_EQ(file[1].data[0], 13);
}

TEST_F(HandsetTest, ActivationKeyGoesOutOnceASecondAfterStart) {
    Handset handset(settings, links);
    handset.start(42);
    runEvents(700ms);
    EXPECT_TRUE(sent().empty()) << "not before a second has passed";
    ASSERT_TRUE(waitUntil([this] { return !sent().empty(); }, 3s));
    // Longer than the one-second delay, so an activation that repeated itself would be in the file
    // by now.
    runEvents(1300ms);
    const std::vector<canmsg20> file = sent();
    ASSERT_EQ(file.size(), 1u);
    EXPECT_EQ(file[0].zone, 42);
    EXPECT_EQ(file[0].data[0], ':');
}

TEST_F(HandsetTest, ARunOfZoneChangesSendsOneActivationForTheLastZone) {
    Handset handset(settings, links);
    handset.start(3);
    std::vector<int> shown;
    QObject::connect(&handset, &Handset::zoneChanged,
                     [&shown](int zone) { shown.push_back(zone); });
    // A drag over the track bar: a new zone every 300 ms, never a second apart.
    for (const int zone : {4, 5, 6, 7, 8}) {
        // Five pauses of 300 ms make 1.5 s since start(). Unless each change restarts the delay,
        // an activation goes out during the drag and the check for an empty file below fails.
        runEvents(300ms);
        handset.trackbarchanged(handsetzone::trackbarposition(zone));
    }
    runEvents(700ms);
    EXPECT_TRUE(sent().empty()) << "the last change is less than a second ago";
    ASSERT_TRUE(waitUntil([this] { return !sent().empty(); }, 3s));
    runEvents(1300ms);
    const std::vector<canmsg20> file = sent();
    ASSERT_EQ(file.size(), 1u);
    EXPECT_EQ(file[0].zone, 8);
    EXPECT_EQ(file[0].data[0], ':');
    // Each change is signalled at once, although only the last one leads to a telegram. Zone 3 is
    // not in the list because the signal was connected after start().
    EXPECT_EQ(shown, (std::vector<int>{4, 5, 6, 7, 8}));
    EXPECT_EQ(handset.zone(), 8);
}

TEST_F(HandsetTest, TheSameZoneAgainIsNoChangeAndCancelsTheActivation) {
    Handset handset(settings, links);
    handset.start(9);
    ASSERT_TRUE(handset.activationpending());
    int changes = 0;
    QObject::connect(&handset, &Handset::zoneChanged, [&changes] { ++changes; });
    // Zone 9 is already set, so no signal follows, but the activation that start() left pending is
    // dropped.
    handset.trackbarchanged(handsetzone::trackbarposition(9));
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(handset.activationpending());
    runEvents(1300ms);
    EXPECT_TRUE(sent().empty());
}

TEST_F(HandsetTest, ZonesOutsideThePlantNeverReachATelegram) {
    Handset handset(settings, links);
    handset.start(0);
    EXPECT_EQ(handset.zone(), 1);
    handset.start(300);
    EXPECT_EQ(handset.zone(), 254);
    // Position 0 counts as 1, which is zone 254, and position 255 is cut to 254, which is zone 1.
    // Both ends of the bar are thus passed before the key is sent.
    handset.trackbarchanged(0);
    handset.trackbarchanged(255);
    EXPECT_EQ(handset.zone(), 1);
    handset.sendkey(50);
    // The event loop has not run, so a pending activation cannot be in the file yet and the key is
    // the only telegram.
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].zone, 1);
}

TEST_F(HandsetTest, DisplayComesFromTheImageFileWithBlinkingCells) {
    // Row 2, column 8 is the 0 at the start of 0815. The space before it, in column 7, serves
    // below as the steady cell.
    writeImages({displayImage(4, {u"MENU 1", u"Station 12", u"  Dest: 0815", u""}, {{2, 8}})});
    Handset handset(settings, links);
    handset.start(4);
    handset.refresh();
    EXPECT_EQ(rowText(handset, 0), "MENU 1..........");
    EXPECT_EQ(rowText(handset, 1), "Station 12......");
    EXPECT_EQ(rowText(handset, 2), "  Dest: 0815....");
    EXPECT_EQ(rowText(handset, 3), "................");

    // Refreshes every 250 ms: the blinking cell is grey in the third and fourth of every four.
    std::vector<TColor> blink;
    std::vector<TColor> steady;
    // The refresh made above counts as the first, so pass 0 reads the cells without another one.
    // The colours then run white, white, grey, grey, white, white.
    for (int tick = 0; tick < 6; ++tick) {
        if (tick > 0)
            handset.refresh();
        blink.push_back(handset.cell(2, 8).background);
        steady.push_back(handset.cell(2, 7).background);
    }
    EXPECT_EQ(blink, (std::vector<TColor>{TColor::white, TColor::white, handsetGrey, handsetGrey,
                                          TColor::white, TColor::white}));
    EXPECT_EQ(steady, std::vector<TColor>(6, TColor::white));
}

TEST_F(HandsetTest, ZoneOnASharedLineShowsTheLinesImageAndSendsToItself) {
    for (const int zone : {3, 5, 9})
        settings.com[zone] = ComPort{2};
    // Zone 5 has an image of its own here, so the test shows that it is passed over in favour of
    // zone 9, the highest on the line.
    writeImages({displayImage(5, {u"zone five", u"", u"", u""}),
                 displayImage(9, {u"line of 3 5 9", u"", u"", u""})});
    Handset handset(settings, links);
    handset.start(5);
    handset.refresh();
    EXPECT_EQ(rowText(handset, 0), "line of 3 5 9...");
    EXPECT_EQ(handset.display().zone, 9);
    handset.sendkey(56);
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].zone, 5);
}

TEST_F(HandsetTest, MissingOrDamagedImageFileShowsAnEmptyDisplay) {
    Handset handset(settings, links);
    handset.start(4);
    handset.refresh();
    EXPECT_EQ(rowText(handset, 0), "................") << "no file";

    // A file cut inside the image of zone 4.
    dir.writeFile(QStringLiteral("Data/") + progDisplayFileName(),
                  QByteArray(4 * sizeof(progdisplay) + 20, 'A'));
    // The cut file ends 20 bytes into the image that starts at 4 * sizeof(progdisplay). Its bytes
    // are all 'A', so a partly read image would show up as text instead of dots.
    handset.refresh();
    EXPECT_EQ(rowText(handset, 0), "................") << "short image";

    // The same Handset goes on without a new start(), so one failed read must not stop the later
    // ones.
    writeImages({displayImage(4, {u"back", u"", u"", u""})});
    handset.refresh();
    EXPECT_EQ(rowText(handset, 0), "back............") << "the file is tried again";
}

TEST_F(HandsetTest, EndsAtTheFifthCheckWithoutTheMainProgram) {
    Handset handset(settings, links);
    int checks = 0;
    int gone = 0;
    QObject::connect(&handset, &Handset::activityCheckDue, [&checks] { ++checks; });
    QObject::connect(&handset, &Handset::mainProgramGone, [&gone] { ++gone; });
    handset.start(1);
    for (int tick = 0; tick < 8; ++tick)
        handset.refresh();
    // Refreshes 2, 3, 6 and 7 (counted from 1) check: two of every four, about every 500 ms.
    EXPECT_EQ(checks, 4);
    EXPECT_EQ(gone, 0);

    // Four checks in a row without the main program keep the handset, the fifth ends it.
    mainProgramRuns = false;
    // Four checks are done, so checks 5 to 8 must pass without a signal and check 9 is the fifth
    // in a row. They fall on refreshes 10, 11, 14, 15 and 18, which is why the loop counts checks
    // and not refreshes.
    while (checks < 4 + 5) {
        EXPECT_EQ(gone, 0) << "after check " << checks;
        handset.refresh();
    }
    EXPECT_EQ(gone, 1);
}

TEST_F(HandsetTest, WithoutADataFolderKeysAreCountedAsLost) {
    // readprog and sendcan stay unset, which is how a handset without a data folder is set up.
    HandsetLinks none;
    none.frontendrunning = [] { return true; };
    Handset handset(settings, none);
    handset.start(3);
    CapturedWarnings warnings("zelva.programmer");
    handset.sendkey(65);
    // Called directly instead of waiting a second. The activation key is lost like the typed one,
    // which makes two unsent keys and two warnings.
    handset.activationtimeout();
    EXPECT_EQ(handset.unsentkeys(), 2u);
    EXPECT_EQ(warnings.messages().size(), 2);
    handset.refresh();
    EXPECT_EQ(handset.display().zone, 3);
    EXPECT_EQ(rowText(handset, 0), "................");
}

} // namespace
