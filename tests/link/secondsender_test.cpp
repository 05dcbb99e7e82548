/*
 * Lets two processes append to one send file at the same time and then checks the file record by
 * record. Each writer sends 3000 numbered telegrams through its own SendQueue, with the writer's
 * number in the zone field. Two marker files line up the start: the other program reports ready,
 * and this one then gives the go. Reading back proves that no telegram is lost, repeated, mixed up
 * or torn out of its block, and that the writers really did overlap.
 */
#include "platform/zvpath.h"
#include "shared/link/sendfilename.h"
#include "shared/link/sendqueue.h"
#include "tests/link/senttelegrams.h"
#include "tests/support/testdatadir.h"
#include "tests/support/testfiles.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

constexpr int perWriter = 3000;
constexpr uint8_t thisWriter = 1;
constexpr uint8_t otherWriter = 2;

// Another program appends to the same send file with its own queue while this one does.
TEST(SecondSender, BothWritersTelegramsArriveWholeOnceInOrderAndBlocksUnbroken) {
    const TestDataDir dir;
    // Made empty beforehand, so both queues have the same file to append to and the records can be
    // read back from a known path.
    const QString path =
        dir.writeFile("Data/CAN-Data/" + sendFileName(encodeDateTime({2024, 3, 5}).value(), 0), {});
    const QString ready = zvpath::join(dir.root(), "ready");
    const QString go = zvpath::join(dir.root(), "go");

    QProcess other;
    other.start(QStringLiteral(SEND_WRITER), {dir.dataDir(), QString::number(otherWriter),
                                              QString::number(perWriter), ready, go});
    ASSERT_TRUE(other.waitForStarted());
    ASSERT_TRUE(waitForFile(ready)) << "the other writer did not get ready";
    // Built before the go, so that setting it up does not give the other writer a head start.
    SendQueue queue(dir.dataDir());
    QFile(go).open(QIODevice::WriteOnly);
    for (int i = 0; i < perWriter; ++i) {
        canmsg20 m = sent::telegram(thisWriter, i);
        ASSERT_EQ(queue.sendcan(m, sent::flushesWith(i, perWriter)), ZvResult::Done) << i;
    }
    // The file may be read only after the other program has ended, or its last telegrams could be
    // missing.
    ASSERT_TRUE(other.waitForFinished(30'000));
    ASSERT_EQ(other.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(other.exitCode(), 0);

    qint64 size = 0;
    const std::vector<canmsg20> file = sent::records(path, &size);
    ASSERT_EQ(size, qint64{2 * perWriter * sizeof(canmsg20)});
    // The next number expected from each writer, indexed directly by zone 1 or 2; slot 0 just
    // pads.
    int next[3] = {0, 0, 0};
    int changes = 0; // places where the other writer's telegrams meet this one's
    for (size_t k = 0; k < file.size(); ++k) {
        const canmsg20& r = file[k];
        // A telegram carries its own byte offset in the file. It is known only at the moment of
        // appending, so the comparison below leaves it out.
        ASSERT_EQ(r.position, k * sizeof(canmsg20)) << k;
        ASSERT_TRUE(r.zone == thisWriter || r.zone == otherWriter) << k;
        // The number is split over two bytes, low byte in sender: 2999 is 0x0BB7, so sender is
        // 0xB7 and receiver 0x0B.
        const int i = r.sender | r.receiver << 8;
        ASSERT_EQ(i, next[r.zone]++) << "lost, repeated or out of order at " << k;
        ASSERT_TRUE(sent::sameApartFromPosition(r, sent::telegram(r.zone, i))) << k;
        // A telegram inside a block, but not its first, must directly follow one of the same
        // writer. Such a telegram has a number above 0, so an earlier record exists and k - 1 is
        // valid.
        if (sent::inBlock(i, perWriter) && i % sent::blockLength != 0) {
            EXPECT_EQ(file[k - 1].zone, r.zone) << "block torn apart at " << k;
        }
        if (k > 0 && file[k - 1].zone != r.zone)
            ++changes;
    }
    EXPECT_EQ(next[thisWriter], perWriter);
    EXPECT_EQ(next[otherWriter], perWriter);
    // Else the two did not write at the same time and the test proved nothing.
    EXPECT_GT(changes, 20);
}

} // namespace
