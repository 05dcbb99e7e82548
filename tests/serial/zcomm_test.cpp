/*
 * Drives TZComm over pseudo-terminals: the port opens one end by its path and the test plays the
 * far end on the other. The port takes in bytes without the test's event loop, but data notices
 * and line outcomes reach the handlers only while the test runs events. So a test can wait for
 * bytes with waitQueued, which runs no events, and then let the notices out with processUntil or
 * settle. ZCommTest counts notices and keeps text and errors; QueuedLinesTest adds the outcomes of
 * queued lines. The LineSettings and QueuedLineFlush tests check plain calculations and need no
 * port.
 */
#include "shared/serial/commcodes.h"
#include "shared/serial/linesettings.h"
#include "shared/serial/zcomm.h"
#include "tests/support/capturedwarnings.h"
#include "tests/support/ptypair.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <termios.h>

using namespace std::chrono_literals;

namespace {

// The line the gateway gives its ports; the first three also ask for DSR flow control.
CommProperties gatewayLine(const QByteArray& port, bool dsrFlow) {
    // Fields not set here keep their defaults. OpenSetsTheLineRawWithXonXoff shows what they come
    // to: eight data bits, no parity, one stop bit and XON/XOFF both ways.
    CommProperties line;
    line.Port = port;
    line.BaudRate = 38400;
    line.DSRFlowCtl = dsrFlow;
    return line;
}

// Runs the event loop until `done` holds; the bound only keeps a failing test from hanging.
bool processUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    // The condition is asked before the first pass, so one that already holds runs no events at
    // all.
    while (!done() && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Asked once more, so that a condition met by the last pass before the bound still counts.
    return done();
}

// Lets queued notices arrive, to show that none does.
void settle() {
    // The condition never holds, so events run for the full 200 ms. Call it before asserting that
    // a count has not grown.
    processUntil([] { return false; }, 200ms);
}

// Waits, without running the event loop, until the port holds `count` received bytes.
bool waitQueued(const TZComm& comm, uint32_t count) {
    // 500 rounds of 10 ms bound the wait to about five seconds. As no events run, no handler can
    // read the bytes away while they are being counted.
    for (int i = 0; i < 500 && comm.GetQCountIn() < count; ++i)
        QThread::msleep(10);
    // Equality, not at least: a surplus byte fails the wait as well.
    return comm.GetQCountIn() == count;
}

// The line's flow control swallows XON (0x11) and XOFF (0x13), so they cannot arrive as data; the
// other 254 values remain.
QByteArray everyByteButXonXoff() {
    QByteArray bytes;
    for (int b = 0; b < 256; ++b)
        if (b != 0x11 && b != 0x13)
            bytes.append(static_cast<char>(b));
    return bytes;
}

// Notices travel through the event loop of the thread that owns the ports.
class WithEventLoop : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // One application serves every suite in the process, so it is made only if none exists. It
        // keeps references to argc and argv, which therefore have to be static too.
        if (QCoreApplication::instance() == nullptr) {
            static int argc = 1;
            static char name[] = "serial_tests";
            static char* argv[] = {name, nullptr};
            static QCoreApplication app(argc, argv);
        }
    }
};

// Gives each test its own terminal and a port set up for it but still closed, so that a test can
// change properties before it opens the port. The handlers run on the test's thread, inside
// processUntil or settle, and so the fields below need no lock.
class ZCommTest : public WithEventLoop {
  protected:
    void SetUp() override {
        comm.properties() = gatewayLine(pty.path(), false);
        QObject::connect(&comm, &TZComm::dataAvailable, [this](TZComm* sender) {
            EXPECT_EQ(sender, &comm);
            ++notices;
            if (readOnNotice)
                received += comm.GetText();
        });
        QObject::connect(&comm, &TZComm::errorOccurred,
                         [this](TZComm* sender, int error, const QByteArray& text) {
                             EXPECT_EQ(sender, &comm);
                             errors.push_back({error, text});
                         });
    }

    // One errorOccurred signal, copied so that a test can look at it after the read that raised
    // it.
    struct Reported {
        int error;
        QByteArray text;
    };

    // Declared before comm and so destroyed after it: the port lets go of its terminal while the
    // terminal still exists.
    PtyPair pty;
    TZComm comm;
    int notices = 0;
    // When false, the handler only counts the notice and leaves the bytes queued. Tests use this
    // to look at the queue or to read it themselves.
    bool readOnNotice = true;
    QByteArray received;
    std::vector<Reported> errors;
};

} // namespace

// A missing path, an ordinary file and an empty path must all be refused. The ordinary file is the
// telling case, because it exists and can be opened like a device without being a terminal.
TEST_F(ZCommTest, OpenFailsCleanlyOnWhatIsNoPort) {
    QTemporaryDir dir;
    QFile plain(dir.filePath(QStringLiteral("ttyS0")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QByteArray ports[] = {dir.filePath(QStringLiteral("missing")).toLocal8Bit(),
                                plain.fileName().toLocal8Bit(), QByteArray()};
    for (const QByteArray& port : ports) {
        SCOPED_TRACE(port.toStdString());
        // The same object goes through all three ports, so a failed open must leave it fit for the
        // next try.
        comm.properties().Port = port;
        EXPECT_EQ(comm.OpenConnection(), comm::Failed);
        EXPECT_EQ(comm.Connected(), 0);
        EXPECT_TRUE(comm.GetText().isEmpty());
        EXPECT_EQ(comm.SetText("1\r"), comm::Failed);
        // Closing what never opened counts as success, so callers may close without asking first.
        EXPECT_EQ(comm.CloseConnection(), comm::Succeeded);
    }
    EXPECT_EQ(plain.size(), 0) << "nothing may be written into a file that is not a port";
}

TEST_F(ZCommTest, OpensClosesAndReopens) {
    ASSERT_EQ(comm.OpenConnection(), comm::Succeeded);
    EXPECT_EQ(comm.Connected(), 1);
    // The refused second open must leave the running connection as it was, which the next check
    // confirms.
    EXPECT_EQ(comm.OpenConnection(), comm::Failed) << "already open";
    EXPECT_EQ(comm.Connected(), 1);
    EXPECT_EQ(comm.CloseConnection(), comm::Succeeded);
    EXPECT_EQ(comm.Connected(), 0);

    // Data has to pass both ways after the reopen, which shows that the first close left nothing
    // behind that blocks the port.
    ASSERT_EQ(comm.OpenConnection(), comm::Succeeded);
    ASSERT_TRUE(pty.send("0BFC05460102039959590\r"));
    // 21 characters and the CR make 22 bytes.
    EXPECT_TRUE(processUntil([this] { return received.size() == 22; }));
    EXPECT_EQ(received, "0BFC05460102039959590\r");
    EXPECT_EQ(comm.SetText("back\r"), comm::Succeeded);
    EXPECT_EQ(pty.receive(5), "back\r");
    EXPECT_EQ(comm.CloseConnection(), comm::Succeeded);
}

// Two port objects name the same path. The second open must fail without disturbing the first, and
// must succeed once the first has closed, so the claim on the port has to end with the close.
TEST_F(ZCommTest, APortHasOneOwnerAtATime) {
    ASSERT_EQ(comm.OpenConnection(), comm::Succeeded);
    TZComm other;
    other.properties() = comm.properties();
    EXPECT_EQ(other.OpenConnection(), comm::Failed);
    EXPECT_EQ(other.Connected(), 0);
    EXPECT_EQ(comm.SetText("still ours\r"), comm::Succeeded) << "the refused open left it alone";

    comm.CloseConnection();
    EXPECT_EQ(other.OpenConnection(), comm::Succeeded);
}

TEST_F(ZCommTest, OpenSetsTheLineRawWithXonXoff) {
    comm.properties().DSRFlowCtl = true;
    ASSERT_EQ(comm.OpenConnection(), comm::Succeeded);

    termios line{};
    // Line settings belong to the terminal and not to one descriptor, so the test's own handle on
    // the slave shows what the port has set.
    ASSERT_EQ(tcgetattr(pty.slave(), &line), 0);
    EXPECT_EQ(cfgetospeed(&line), B38400);
    EXPECT_EQ(cfgetispeed(&line), B38400);
    // CSIZE covers several bits, so the whole field is compared; testing for the CS8 bits alone
    // would not be a test of the field.
    EXPECT_EQ(line.c_cflag & CSIZE, tcflag_t{CS8});
    EXPECT_EQ(line.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(line.c_cflag & (CLOCAL | CREAD), tcflag_t{CLOCAL | CREAD});
    EXPECT_EQ(line.c_iflag & (IXON | IXOFF), tcflag_t{IXON | IXOFF});
    // ICRNL, INLCR, IGNCR, ISTRIP and PARMRK would change, drop or mark incoming bytes. IXANY
    // would let an ordinary byte release output that XOFF holds.
    EXPECT_EQ(line.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP | IXANY | INPCK | PARMRK), 0u);
    EXPECT_EQ(line.c_oflag & OPOST, 0u);
    // With ICANON input would wait for a line end, with ECHO it would go back to the sender, and
    // with ISIG some control bytes would raise signals instead of arriving.
    EXPECT_EQ(line.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    // 17 is XON (0x11) and 19 is XOFF (0x13), the two bytes that everyByteButXonXoff leaves out.
    EXPECT_EQ(line.c_cc[VSTART], 17);
    EXPECT_EQ(line.c_cc[VSTOP], 19);
    EXPECT_TRUE(comm.properties().DSRFlowCtl) << "kept, though Linux cannot act on it";
}

// Translates each frame into termios flags and compares only the bits that describe it. Refused
// rows are those termios cannot express: 12345 has no baud constant, CSIZE starts at five bits,
// and one and a half stop bits are accepted with five data bits but not with eight.
TEST(LineSettings, FramesAreSetAndWhatTheLineCannotDoIsRefused) {
    struct Case {
        const char* name;
        int32_t baud;
        TDataBits bits;
        TParity parity;
        TStopBits stop;
        // Separate from the parity itself: the row "8O1 unchecked" still has PARENB and PARODD,
        // but no INPCK.
        bool checkParity;
        bool accepted;
        // CMSPAR turns the parity bit into a fixed one: with PARODD it is mark, without it space.
        // CSTOPB serves for two stop bits and, with five data bits, for one and a half.
        tcflag_t frame; // CSIZE, PARENB, PARODD, CMSPAR, CSTOPB
        tcflag_t input; // INPCK
    } cases[] = {
        {"8N1", 38400, TDataBits::databits8, TParity::no_parity, TStopBits::stop1, true, true, CS8,
         0},
        {"7E2", 9600, TDataBits::databits7, TParity::even_parity, TStopBits::stop2, true, true,
         CS7 | PARENB | CSTOPB, INPCK},
        {"8O1 unchecked", 19200, TDataBits::databits8, TParity::odd_parity, TStopBits::stop1, false,
         true, CS8 | PARENB | PARODD, 0},
        {"6M1", 1200, TDataBits::databits6, TParity::mark_parity, TStopBits::stop1, true, true,
         CS6 | PARENB | CMSPAR | PARODD, INPCK},
        {"8S1", 4800, TDataBits::databits8, TParity::space_parity, TStopBits::stop1, true, true,
         CS8 | PARENB | CMSPAR, INPCK},
        {"5N1.5", 110, TDataBits::databits5, TParity::no_parity, TStopBits::stop1x5, true, true,
         CS5 | CSTOPB, 0},
        {"odd baud rate", 12345, TDataBits::databits8, TParity::no_parity, TStopBits::stop1, true,
         false, 0, 0},
        {"4 data bits", 9600, TDataBits::databits4, TParity::no_parity, TStopBits::stop1, true,
         false, 0, 0},
        {"8N1.5", 9600, TDataBits::databits8, TParity::no_parity, TStopBits::stop1x5, true, false,
         0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommProperties properties;
        properties.BaudRate = c.baud;
        properties.DataBits = c.bits;
        properties.Parity = c.parity;
        properties.StopBits = c.stop;
        properties.EnableParity = c.checkParity;
        // Zeroed for each row, so every flag found below was set by applyLineSettings.
        termios line{};
        ASSERT_EQ(applyLineSettings(line, properties), c.accepted);
        // A refused row has no frame to compare; its two flag columns are only fillers.
        if (!c.accepted)
            continue;
        EXPECT_EQ(line.c_cflag & (CSIZE | PARENB | PARODD | CMSPAR | CSTOPB), c.frame);
        EXPECT_EQ(line.c_iflag & INPCK, c.input);
        // A terminal that reads back exactly what was asked for must count as having taken it.
        EXPECT_TRUE(lineSettingsTaken(line, line));
    }
}

// A start bit, eight data bits and a stop bit make ten, so 3840 characters are 38400 bits, one
// second at 38400 baud. A single character takes about 0.26 ms, which becomes 1 ms.
TEST(LineSettings, LineTimeCountsEveryBitOfACharacter) {
    CommProperties properties;
    properties.BaudRate = 38400;
    EXPECT_EQ(lineTime(properties, 3840), 1000ms) << "8N1: ten bits a character";
    EXPECT_EQ(lineTime(properties, 1), 1ms) << "rounded up";
    properties.Parity = TParity::even_parity;
    properties.StopBits = TStopBits::stop2;
    // Parity and the second stop bit make twelve bits a character: 3840 * 12 / 38400 = 1.2 s.
    EXPECT_EQ(lineTime(properties, 3840), 1200ms);
}

TEST_F(ZCommTest, ABurstIsOneNoticeAndIsReadWhole) {
    ASSERT_EQ(comm.OpenConnection(), comm::Succeeded);
    QByteArray burst;
    for (int i = 0; i < 12; ++i)
        burst += "0BFC054601020399595905\r";
    ASSERT_TRUE(pty.send(burst));
    // The whole burst, 12 lines of 23 bytes or 276 in all, is in before any event runs. Otherwise
    // the handler could read a first part early, and the rest would rightly bring a second notice.
    ASSERT_TRUE(waitQueued(comm, burst.size()));

    EXPECT_TRUE(processUntil([this] { return notices > 0; }));
    settle();
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(received, burst);
}

// A line that comes in pieces reaches an owner waiting for its end in one notice, once the end
// has come; the quiet time here is far longer than the test, so only the end can release it.
TEST_F(ZCommTest, TheLineEndIsHandedOnAtOnceWithEverythingBeforeIt) {
    comm.setHandOn(TCommThread::HandOn{'\r', std::chrono::hours(1)});
    ASSERT_EQ(comm.OpenConnection(), comm::Succeeded);
    const QByteArray pieces[] = {"0BFC05", "46010203", "99595905"};
    QByteArray line;
    for (const QByteArray& piece : pieces) {
        ASSERT_TRUE(pty.send(piece));
        line += piece;
        // Waiting for each piece before sending the next makes them separate arrivals, so the port
        // has several chances to give a notice too early.
        ASSERT_TRUE(waitQueued(comm, line.size()));
    }
    settle();
    EXPECT_EQ(notices, 0) << "no notice before the line end";

    // The line end comes first in this piece and not last, so it has to be found anywhere among
    // the new bytes.
    ASSERT_TRUE(pty.send("\r0B"));
    EXPECT_TRUE(processUntil([this] { return notices > 0; }));
    settle();
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(received, line + "\r0B") << "what came with the end goes with it";
}

// Bytes that never bring the hand-on character (a line cut short, binary data) still reach the
// owner, once the quiet time has passed, in order and whole; each read of the owner starts a new
// wait for the end.
TEST_F(ZCommTest, BytesWithoutTheLineEndAreHandedOnAfterTheQuietTime) {
    // Only the character is given, so the quiet time is its default. It has to end well within the
    // five seconds of processUntil, or the first two pieces would not arrive in time.
    comm.setHandOn(TCommThread::HandOn{'\r'});
    ASSERT_EQ(comm.OpenConnection(), comm::Succeeded);
    // The length is given because the second piece begins with a zero byte; as a plain literal it
    // would come out empty.
    const QByteArray sent[] = {"0BFC05", QByteArray("\x00\x01\xfe\xff", 4), "46\r"};
    QByteArray expected;
    for (const QByteArray& bytes : sent) {
        ASSERT_TRUE(pty.send(bytes));
        expected += bytes;
        EXPECT_TRUE(processUntil([&] { return received == expected; })) << bytes.toHex().data();
    }
    settle();
    EXPECT_EQ(received, expected);
    // One for each piece, since a piece is sent only after the one before it has been read: two
    // released by the quiet time, the last by its CR.
    EXPECT_EQ(notices, 3);
}

TEST_F(ZCommTest, AHandlerThatReadsInPiecesIsNoticedUntilAllIsRead) {
    // Ten bytes read four at a time take three reads of 4, 4 and 2 bytes. A read that leaves
    // something behind must therefore bring another notice, although nothing new arrives.
    comm.properties().MaxReadLength = 4;
    ASSERT_EQ(comm.OpenConnection(), comm::Succeeded);
    ASSERT_TRUE(pty.send("0123456789"));
    // With all ten bytes in before the first read, the number of notices depends on the read
    // length alone and not on how the bytes arrived.
    ASSERT_TRUE(waitQueued(comm, 10));
    EXPECT_TRUE(processUntil([this] { return received.size() == 10; }));
    EXPECT_EQ(received, "0123456789");
    EXPECT_EQ(notices, 3);
}

TEST_F(ZCommTest, AnUnreadNoticeHoldsBackTheNextUntilTheNextRead) {
    // The handler counts the notice for "a" but does not read. The byte "b" then joins the queue
    // silently, and only the read further down makes the port ready to give a notice again.
    readOnNotice = false;
    ASSERT_EQ(comm.OpenConnection(), comm::Succeeded);
    ASSERT_TRUE(pty.send("a"));
    EXPECT_TRUE(processUntil([this] { return notices == 1; }));
    ASSERT_TRUE(pty.send("b"));
    ASSERT_TRUE(waitQueued(comm, 2));
    settle();
    EXPECT_EQ(notices, 1);

    EXPECT_EQ(comm.GetText(), "ab") << "a poll of the port finds what the handler left";
    ASSERT_TRUE(pty.send("c"));
    EXPECT_TRUE(processUntil([this] { return notices == 2; }));
}

// A hung-up terminal stays ready for reading for good, so a waiting thread that took this for new
// data each time would post notices without end.
TEST_F(ZCommTest, AHangUpGivesAtMostOneNoticeNotAFlood) {
    ASSERT_EQ(comm.OpenConnection(), comm::Succeeded);
    ASSERT_TRUE(pty.send("last words\r"));
    // The text is read before the hang-up, so its own notice is not counted in the difference.
    ASSERT_TRUE(processUntil([this] { return received == "last words\r"; }));
    const int before = notices;

    pty.hangUp();
    settle();
    EXPECT_LE(notices - before, 1);
    EXPECT_EQ(comm.CloseConnection(), comm::Succeeded);
}

TEST_F(ZCommTest, NothingQueuedReadsEmptyWithoutNotice) {
    // An open port with an idle line is no error: the read just returns nothing, and opening alone
    // brings no notice.
    ASSERT_EQ(comm.OpenConnection(), comm::Succeeded);
    EXPECT_TRUE(comm.GetText().isEmpty());
    EXPECT_EQ(comm.GetQCountIn(), 0u);
    settle();
    EXPECT_EQ(notices, 0);
}

TEST_F(ZCommTest, EveryByteButXonXoffCrossesUnchanged) {
    const QByteArray bytes = everyByteButXonXoff();
    ASSERT_EQ(comm.OpenConnection(), comm::Succeeded);

    ASSERT_TRUE(pty.send(bytes));
    // Waits for at least the full length, so that surplus bytes show up in the comparison below
    // instead of as a timeout.
    EXPECT_TRUE(processUntil([&] { return received.size() >= bytes.size(); }));
    EXPECT_EQ(received.toHex(' '), bytes.toHex(' '));
    EXPECT_EQ(received.count('\r'), 1) << "CR reaches the line splitter as CR";
    // 0x8C has the top bit set; a line that strips to seven bits would deliver it as 0x0C.
    EXPECT_EQ(received.count('\x8C'), 1);

    EXPECT_EQ(comm.SetText(bytes), comm::Succeeded);
    EXPECT_EQ(pty.receive(bytes.size()).toHex(' '), bytes.toHex(' '));
}

TEST_F(ZCommTest, AWriteThatCannotCompleteFailsAndCloseStillWorks) {
    ASSERT_EQ(comm.OpenConnection(), comm::Succeeded);
    // The loop offers up to 1024 of these, 1 MiB in all, and stops at the first one that fails.
    const QByteArray chunk(1024, 'A');
    int accepted = 0;
    bool failed = false;
    // The far end never reads: the pair's buffers fill, and one write runs into its deadline.
    for (int i = 0; i < 1024 && !failed; ++i) {
        if (comm.SetText(chunk) == comm::Succeeded)
            ++accepted;
        else
            failed = true;
    }
    EXPECT_TRUE(failed);
    // Shows that the port did write at first, so the failure comes from the full buffers and not
    // from a port that takes nothing.
    EXPECT_GT(accepted, 0);
    // The close has to succeed although the far end has left all that output unread, and the port
    // must then open again.
    EXPECT_EQ(comm.CloseConnection(), comm::Succeeded);
    EXPECT_EQ(comm.Connected(), 0);
    EXPECT_EQ(comm.OpenConnection(), comm::Succeeded);
}

TEST_F(ZCommTest, XoffFromTheFarEndHoldsWritesUntilXon) {
    ASSERT_EQ(comm.OpenConnection(), comm::Succeeded);
    // The byte behind each flow character shows that the port has taken the character.
    ASSERT_TRUE(pty.send("\x13x"));
    // The count is 1 and not 2, because the XOFF is acted on and never queued as data.
    ASSERT_TRUE(waitQueued(comm, 1));
    EXPECT_EQ(comm.SetText("held\r"), comm::Failed);

    ASSERT_TRUE(pty.send("\x11y"));
    // No events have run, so the handler has not read the "x", and the "y" makes two.
    ASSERT_TRUE(waitQueued(comm, 2));
    EXPECT_EQ(comm.SetText("free\r"), comm::Succeeded);
    EXPECT_EQ(pty.receive(5), "free\r") << "nothing of the failed write goes out late";
    // If any of "held" were still waiting in the driver, it would turn up within these 200 ms.
    EXPECT_TRUE(pty.receive(1, 200ms).isEmpty());
}

TEST_F(ZCommTest, CloseAndDestructionEndTheThreadAndDropItsNotice) {
    ASSERT_EQ(comm.OpenConnection(), comm::Succeeded);
    ASSERT_TRUE(pty.send("late\r"));
    // Runs no events, so a notice for these bytes can be posted but not yet delivered. The close
    // then has to withdraw it.
    ASSERT_TRUE(waitQueued(comm, 5));
    EXPECT_EQ(comm.CloseConnection(), comm::Succeeded);
    settle();
    EXPECT_EQ(notices, 0) << "a notice posted before the close is not delivered";

    {
        // This port is never closed by hand: the end of the block destroys it while a byte is on
        // its way, so the destructor has to stop the thread and let go of the port.
        TZComm open;
        open.properties() = comm.properties();
        ASSERT_EQ(open.OpenConnection(), comm::Succeeded);
        ASSERT_TRUE(pty.send("x"));
    }
    settle();
    EXPECT_EQ(comm.OpenConnection(), comm::Succeeded) << "destruction released the port";
}

TEST_F(ZCommTest, LineErrorsAreReportedOnceJustBeforeTheRead) {
    ASSERT_EQ(comm.OpenConnection(), comm::Succeeded);
    readOnNotice = false;
    // The errors stay stored until a read or GetTransmissionStatus takes them. They are set here
    // before any text arrives, to show that they wait for the read.
    comm.injectLineErrors(comm::FrameError | comm::Overrun);
    EXPECT_EQ(comm.GetQCountIn(), 0u) << "looking at the queue does not swallow errors";
    ASSERT_TRUE(pty.send("ab\r"));
    // The count includes what the driver still holds; the notice comes once the port's thread
    // has taken the text.
    ASSERT_TRUE(processUntil([this] { return notices > 0 && comm.GetQCountIn() == 3; }));

    // The read reports the stored errors through the signal first and then still returns the text.
    EXPECT_EQ(comm.GetText(), "ab\r") << "the read goes on";
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].error, int{comm::FrameError | comm::Overrun});
    EXPECT_EQ(errors[0].text, "Read Error");
    // The second read finds neither text nor errors, so the count of reports stays at one.
    EXPECT_TRUE(comm.GetText().isEmpty());
    EXPECT_EQ(errors.size(), 1u);

    comm.injectLineErrors(comm::ParityError);
    // Asking for the status hands the errors over and clears them: the second call gets 0, and the
    // read after it has nothing left to report.
    EXPECT_EQ(comm.GetTransmissionStatus(), uint32_t{comm::ParityError});
    EXPECT_EQ(comm.GetTransmissionStatus(), 0u);
    comm.GetText();
    EXPECT_EQ(errors.size(), 1u);
}

namespace {

// The caller is told that a failed text was not sent: no part of it may reach the line later,
// in front of the next text.
TEST_F(ZCommTest, AFailedWriteLeavesNothingOfItQueued) {
    ASSERT_EQ(comm.OpenConnection(), comm::Succeeded);
    // Each text of its own letter, so that what arrives tells which text it came from. The far
    // end never reads: the pair's buffers fill, the text that no longer fits is taken in part
    // and its write fails.
    const QByteArray letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // Counts the texts that were taken and is thereby also the index of the one that failed, so
    // letters[accepted] names the failed text below.
    int accepted = 0;
    while (accepted < letters.size() &&
           comm.SetText(QByteArray(1000, letters[accepted])) == comm::Succeeded)
        ++accepted;
    // Without a failed text the index below would lie past the end of letters, and there would be
    // nothing to test.
    ASSERT_LT(accepted, letters.size()) << "the buffers should fill before the letters run out";

    // Asks for all 52000 bytes, more than were accepted, so the call keeps reading until its time
    // is up and collects whatever the driver still gives out.
    const QByteArray arrived = pty.receive(letters.size() * 1000, 300ms);
    EXPECT_FALSE(arrived.contains(letters[accepted]))
        << arrived.count(letters[accepted]) << " bytes of the failed text went out";
}

// The waiting thread reads ahead of the owner, but only so far: beyond that the driver keeps
// what comes (and its flow control holds the far end), and a read lets the thread go on.
TEST_F(ZCommTest, TheReceiveQueueIsBoundedAndNothingIsLostBeyondIt) {
    readOnNotice = false;
    comm.properties().MaxReadLength = 4 * TCommThread::maxQueued; // one read takes all queued
    ASSERT_EQ(comm.OpenConnection(), comm::Succeeded);
    QByteArray sent;
    // Numbers that count up make a lost, repeated or misplaced byte show in the final comparison,
    // which equal bytes would hide.
    for (int i = 0; sent.size() < 2 * TCommThread::maxQueued; ++i)
        sent += QByteArray::number(i) + '\r';
    // XON and XOFF are flow control, not data: the numbers and CRs hold neither.
    std::thread far([&] { EXPECT_TRUE(pty.send(sent)); });

    // Not waitQueued, which wants an exact count: GetQCountIn includes what the driver still holds
    // and can pass maxQueued.
    for (int i = 0; i < 500 && comm.GetQCountIn() < TCommThread::maxQueued; ++i)
        QThread::msleep(10);
    // Gives the thread time to read beyond its bound, if it would, before the first read measures
    // the queue.
    QThread::msleep(100);
    const QByteArray first = comm.GetText();
    EXPECT_LE(first.size(), TCommThread::maxQueued);
    // Hides the fixture's field of the same name, which stays empty here because the handler does
    // not read.
    QByteArray received = first;
    EXPECT_TRUE(processUntil([&] {
        // Reads on every pass without waiting for a notice. Each read makes room, which lets the
        // port's thread and then the sender go on.
        received += comm.GetText();
        return received.size() >= sent.size();
    }));
    // Joined only after the reading, because send may be blocked until the port has taken enough.
    far.join();
    EXPECT_EQ(received, sent);
}

using CommNoticeRelayTest = WithEventLoop;

TEST_F(CommNoticeRelayTest, PortsSharingARelayEachGetTheirOwnNotices) {
    // The relay and the terminals are declared before the ports, so they outlive them when the
    // test ends.
    CommNoticeRelay relay;
    PtyPair ptys[3];
    std::vector<std::unique_ptr<TZComm>> ports;
    QByteArray received[3];
    for (int k = 0; k < 3; ++k) {
        auto& port = ports.emplace_back(std::make_unique<TZComm>(&relay));
        port->properties() = gatewayLine(ptys[k].path(), false);
        QObject::connect(port.get(), &TZComm::dataAvailable,
                         [&received, k](TZComm* sender) { received[k] += sender->GetText(); });
        ASSERT_EQ(port->OpenConnection(), comm::Succeeded);
    }
    for (int round = 0; round < 20; ++round)
        for (int k = 0; k < 3; ++k)
            ASSERT_TRUE(ptys[k].send(QByteArray::number(k) + QByteArray::number(round) + '\r'));
    // Port 2 is served last in every round, and its last text is "2" followed by "19". The settle
    // after it gives the other two time to deliver what they still have.
    EXPECT_TRUE(processUntil([&] { return received[2].endsWith("219\r"); }));
    settle();
    for (int k = 0; k < 3; ++k) {
        QByteArray expected;
        for (int round = 0; round < 20; ++round)
            expected += QByteArray::number(k) + QByteArray::number(round) + '\r';
        EXPECT_EQ(received[k], expected) << "port " << k;
    }
}

// A notice that comes in while the owner delivers others is not held back for a later wake-up:
// the owner's next pass through its events delivers it, however soon that pass comes.
TEST_F(CommNoticeRelayTest, ANoticeThatComesDuringADeliveryGoesOutInTheNextPass) {
    CommNoticeRelay relay;
    PtyPair ptys[2];
    TZComm ports[2] = {TZComm(&relay), TZComm(&relay)};
    QByteArray received[2];
    for (int k = 0; k < 2; ++k) {
        ports[k].properties() = gatewayLine(ptys[k].path(), false);
        QObject::connect(&ports[k], &TZComm::dataAvailable, [&, k](TZComm* sender) {
            received[k] += sender->GetText();
            if (k == 1)
                return;
            // The second port's text arrives, and its waiting thread posts its notice, while
            // this delivery is still under way.
            ASSERT_TRUE(ptys[1].send("b\r"));
            // Runs no events, so the second notice cannot be delivered from inside this handler.
            ASSERT_TRUE(waitQueued(ports[1], 2));
            // The count rises as soon as the driver has the bytes; the sleep leaves the port's
            // thread time to take them and post its notice.
            QThread::msleep(50);
        });
        ASSERT_EQ(ports[k].OpenConnection(), comm::Succeeded);
    }
    ASSERT_TRUE(ptys[0].send("a\r"));
    ASSERT_TRUE(waitQueued(ports[0], 2));
    // Pass by pass, so that nothing after the first delivery runs yet; the bound only keeps a
    // failing test from hanging.
    const auto bound = std::chrono::steady_clock::now() + 5s;
    while (received[0].isEmpty() && std::chrono::steady_clock::now() < bound)
        QCoreApplication::processEvents();
    ASSERT_EQ(received[0], "a\r");
    // Confirms the situation the test needs: the second notice was not delivered in the same pass
    // as the first.
    ASSERT_TRUE(received[1].isEmpty());

    // Passes that handle what is due and never wait for more.
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::processEvents();
    EXPECT_EQ(received[1], "b\r");
}

// Notices of several ports go out together; a handler that closes another port of the same
// delivery must not have that port's notice arrive after the close.
TEST_F(CommNoticeRelayTest, APortClosedDuringADeliveryGetsNoNotice) {
    CommNoticeRelay relay;
    PtyPair ptys[2];
    TZComm ports[2] = {TZComm(&relay), TZComm(&relay)};
    int notices = 0;
    for (int k = 0; k < 2; ++k) {
        ports[k].properties() = gatewayLine(ptys[k].path(), false);
        QObject::connect(&ports[k], &TZComm::dataAvailable, [&, k](TZComm*) {
            ++notices;
            // Whichever handler runs first closes the other port, so the test does not depend on
            // the order of delivery.
            ports[1 - k].CloseConnection();
        });
        ASSERT_EQ(ports[k].OpenConnection(), comm::Succeeded);
    }
    ASSERT_TRUE(ptys[0].send("a\r"));
    ASSERT_TRUE(ptys[1].send("b\r"));
    // Both notices wait for this thread, which has not run its events yet.
    ASSERT_TRUE(waitQueued(ports[0], 2));
    ASSERT_TRUE(waitQueued(ports[1], 2));
    settle();
    EXPECT_EQ(notices, 1);
    // The port whose handler ran is still open and the other is closed. Two handler runs would
    // have closed both.
    EXPECT_EQ(ports[0].Connected() + ports[1].Connected(), 1);
}

} // namespace

namespace {

// One lineSent report: written is true for a line that went out and false for one that failed.
// Lines dropped by a close get no report.
struct Outcome {
    LineId id;
    bool written;
};

// Collects what a port tells of its queued lines.
std::vector<Outcome>& collectOutcomes(TZComm& port, std::vector<Outcome>& outcomes) {
    QObject::connect(&port, &TZComm::lineSent,
                     [&outcomes, &port](TZComm* sender, LineId id, bool written) {
                         EXPECT_EQ(sender, &port);
                         outcomes.push_back({id, written});
                     });
    return outcomes;
}

// Holds the port's output as XOFF from the far end does; the byte behind it shows that the
// port has taken the XOFF.
void holdOutput(PtyPair& pty, const TZComm& port) {
    // Taken before the XOFF goes out, so that unread bytes already in the queue do not upset the
    // exact count. The "x" stays queued, and later counts in the tests include it.
    const uint32_t before = port.GetQCountIn();
    ASSERT_TRUE(pty.send("\x13x"));
    ASSERT_TRUE(waitQueued(port, before + 1));
}

// Adds a record of line outcomes to the port and terminal of ZCommTest. Like the data notices,
// outcomes arrive only while events run.
class QueuedLinesTest : public ZCommTest {
  protected:
    void SetUp() override {
        // Goes first, as it sets the port's properties and connects the data and error handlers.
        ZCommTest::SetUp();
        collectOutcomes(comm, outcomes);
    }

    std::vector<Outcome> outcomes;
};

TEST_F(QueuedLinesTest, LinesGoOutInOrderEachWholeAndEachIsReportedWritten) {
    ASSERT_EQ(comm.OpenConnection(), comm::Succeeded);
    // Mixes short lines with one of 3001 bytes, so that a line which may take several writes still
    // has to stay in one piece between its neighbours.
    const QByteArray lines[] = {"0BFC05460102039959590\r", "1\r", QByteArray(3000, 'L') + '\r',
                                "last\r"};
    std::vector<LineId> ids;
    QByteArray expected;
    for (const QByteArray& line : lines) {
        const auto id = comm.queueLine(line);
        ASSERT_TRUE(id.has_value());
        ids.push_back(*id);
        expected += line;
    }
    EXPECT_EQ(pty.receive(expected.size()), expected);
    ASSERT_TRUE(processUntil([this] { return outcomes.size() == 4; }));
    // Reports come in the order of queueing, and the ids rise strictly along with it.
    for (size_t k = 0; k < ids.size(); ++k) {
        EXPECT_EQ(outcomes[k].id, ids[k]);
        EXPECT_TRUE(outcomes[k].written);
        if (k > 0) {
            EXPECT_GT(ids[k], ids[k - 1]);
        }
    }
    EXPECT_EQ(comm.pendingLines(), 0);
    settle();
    EXPECT_EQ(outcomes.size(), 4u) << "one report a line";
}

TEST_F(QueuedLinesTest, AHeldLineFailsAtItsDeadlineWhileAnotherPortOnTheThreadCarriesOn) {
    CommNoticeRelay relay;
    PtyPair otherPty;
    TZComm other(&relay);
    other.properties() = gatewayLine(otherPty.path(), false);
    std::vector<Outcome> otherOutcomes;
    collectOutcomes(other, otherOutcomes);
    QByteArray otherReceived;
    QObject::connect(&other, &TZComm::dataAvailable,
                     [&](TZComm* sender) { otherReceived += sender->GetText(); });
    ASSERT_EQ(other.OpenConnection(), comm::Succeeded);

    // Leaves the "x" of holdOutput unread, so that waiting for two bytes further down is right
    // once the "y" has come.
    readOnNotice = false;
    // Long enough for the other port to send and receive before it runs out; the check that
    // outcomes is still empty depends on that.
    comm.setSendWait(1500ms);
    ASSERT_EQ(comm.OpenConnection(), comm::Succeeded);
    holdOutput(pty, comm);
    const auto held = comm.queueLine("held\r");
    ASSERT_TRUE(held.has_value()) << "a held port still takes lines into its queue";
    EXPECT_EQ(comm.pendingLines(), 1);

    ASSERT_TRUE(otherPty.send("in\r"));
    const auto free = other.queueLine("out\r");
    ASSERT_TRUE(free.has_value());
    EXPECT_TRUE(processUntil([&] { return otherReceived == "in\r" && !otherOutcomes.empty(); }));
    EXPECT_EQ(otherPty.receive(4), "out\r");
    ASSERT_EQ(otherOutcomes.size(), 1u);
    EXPECT_TRUE(otherOutcomes[0].written);
    EXPECT_TRUE(outcomes.empty()) << "the held line waits out its own deadline";

    ASSERT_TRUE(processUntil([this] { return !outcomes.empty(); }));
    EXPECT_EQ(outcomes[0].id, *held);
    EXPECT_FALSE(outcomes[0].written);
    EXPECT_EQ(comm.pendingLines(), 0);

    ASSERT_TRUE(pty.send("\x11y"));
    // The "x" sent with the XOFF and the "y" sent with the XON. Once the "y" is counted, the port
    // has taken the XON and output is free.
    ASSERT_TRUE(waitQueued(comm, 2));
    ASSERT_TRUE(comm.queueLine("free\r").has_value());
    EXPECT_EQ(pty.receive(5), "free\r") << "nothing of the failed line goes out late";
    EXPECT_TRUE(processUntil([this] { return outcomes.size() == 2; }));
    EXPECT_TRUE(outcomes.back().written);
}

// A line without deadline outlasts a hold of any length, here longer than writeWait, and goes
// out whole once the far end lets it.
TEST_F(QueuedLinesTest, ALineWithoutDeadlineWaitsOutTheHoldAndGoesOutWhole) {
    readOnNotice = false;
    // Set before the line is queued, so that it waits without a limit instead of failing while the
    // output is held.
    comm.setSendWait(TZComm::untilWritten);
    ASSERT_EQ(comm.OpenConnection(), comm::Succeeded);
    holdOutput(pty, comm);
    const auto held = comm.queueLine("held\r");
    ASSERT_TRUE(held.has_value());
    // The condition never holds, so events run for half a second longer than writeWait, and a line
    // that failed by that deadline would be reported here.
    processUntil([] { return false; }, TZComm::writeWait + 500ms);
    EXPECT_TRUE(outcomes.empty()) << "the held line failed at a deadline";
    EXPECT_EQ(comm.pendingLines(), 1);

    ASSERT_TRUE(pty.send("\x11y"));
    EXPECT_EQ(pty.receive(5), "held\r");
    ASSERT_TRUE(processUntil([this] { return !outcomes.empty(); }));
    EXPECT_EQ(outcomes[0].id, *held);
    EXPECT_TRUE(outcomes[0].written);
}

TEST_F(QueuedLinesTest, TheQueueRefusesWhatPassesItsBounds) {
    EXPECT_FALSE(comm.queueLine("closed\r").has_value());
    ASSERT_EQ(comm.OpenConnection(), comm::Succeeded);
    // With the output held no line leaves the queue, so the counts below are exact.
    holdOutput(pty, comm);
    EXPECT_FALSE(comm.queueLine({}).has_value()) << "an empty line";
    EXPECT_FALSE(comm.queueLine(QByteArray(TZComm::maxQueuedLineBytes + 1, 'B')).has_value());

    for (qsizetype k = 0; k < TZComm::maxQueuedLines; ++k)
        ASSERT_TRUE(comm.queueLine(QByteArray::number(k) + '\r').has_value()) << k;
    EXPECT_FALSE(comm.queueLine("one too many\r").has_value());
    EXPECT_EQ(comm.pendingLines(), TZComm::maxQueuedLines);

    // Drops the full queue, so the bound on bytes is tested from empty.
    comm.CloseConnection();
    ASSERT_EQ(comm.OpenConnection(), comm::Succeeded);
    holdOutput(pty, comm);
    // Leaves room for exactly ten bytes: eleven more would pass the bound by one and are refused,
    // while ten fill it to the last byte. The refused line must not use up any room.
    const qsizetype first = TZComm::maxQueuedLineBytes - 10;
    ASSERT_TRUE(comm.queueLine(QByteArray(first, 'C')).has_value());
    EXPECT_FALSE(comm.queueLine(QByteArray(11, 'D')).has_value()) << "bytes in all";
    EXPECT_TRUE(comm.queueLine(QByteArray(10, 'E')).has_value());
}

TEST_F(QueuedLinesTest, CloseDropsTheQueueTellsNothingOfItAndSaysSo) {
    ASSERT_EQ(comm.OpenConnection(), comm::Succeeded);
    holdOutput(pty, comm);
    std::optional<LineId> last;
    for (int k = 0; k < 3; ++k)
        last = comm.queueLine("dropped\r");
    ASSERT_TRUE(last.has_value());
    {
        // Limited to this block, so that only what the close logs is looked at.
        CapturedWarnings warnings("zelva.serial");
        EXPECT_EQ(comm.CloseConnection(), comm::Succeeded);
        EXPECT_EQ(comm.pendingLines(), 0);
        // One message for all three lines, with their number in it, not one message each.
        ASSERT_EQ(warnings.messages().size(), 1);
        EXPECT_TRUE(warnings.messages()[0].contains(QStringLiteral("drops 3 queued lines")))
            << warnings.messages()[0].toStdString();
    }
    settle();
    EXPECT_TRUE(outcomes.empty());

    ASSERT_EQ(comm.OpenConnection(), comm::Succeeded);
    const auto next = comm.queueLine("again\r");
    ASSERT_TRUE(next.has_value());
    // Numbering goes on across close and reopen, so an id kept from before the close cannot be
    // mistaken for a new line.
    EXPECT_GT(*next, *last) << "an id is never given twice";
    EXPECT_EQ(pty.receive(6), "again\r") << "the reopened port starts released";
}

TEST_F(QueuedLinesTest, AHungUpLineFailsItsLinesAtOnce) {
    // Far longer than the five seconds of processUntil, so the test passes only if the hang-up
    // itself fails the lines, not their deadline.
    comm.setSendWait(60s);
    ASSERT_EQ(comm.OpenConnection(), comm::Succeeded);
    pty.hangUp();
    // A port whose line has hung up still takes lines into its queue; the failure comes later, as
    // an outcome for each.
    ASSERT_TRUE(comm.queueLine("nobody\r").has_value());
    ASSERT_TRUE(comm.queueLine("listens\r").has_value());
    EXPECT_TRUE(processUntil([this] { return outcomes.size() == 2; }));
    for (const Outcome& outcome : outcomes)
        EXPECT_FALSE(outcome.written);
}

// A notice of line outcomes must not repeat a data notice the handler left unread.
TEST_F(QueuedLinesTest, AnOutcomeDoesNotRepeatAnUnreadDataNotice) {
    readOnNotice = false;
    ASSERT_EQ(comm.OpenConnection(), comm::Succeeded);
    ASSERT_TRUE(pty.send("a"));
    ASSERT_TRUE(processUntil([this] { return notices == 1; }));
    // The outcome has to be delivered while the notice for "a" stays unread, and the count of data
    // notices must not move.
    ASSERT_TRUE(comm.queueLine("x\r").has_value());
    EXPECT_TRUE(processUntil([this] { return outcomes.size() == 1; }));
    settle();
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(comm.GetText(), "a");
}

// The far end stops reading: the driver fills, a line is taken only in part and fails at its
// deadline. Every line reported written before it must still arrive whole, in order.
TEST_F(QueuedLinesTest, ALaterLineThatFailsCostsNoEarlierLineItsTail) {
    comm.setSendWait(300ms);
    ASSERT_EQ(comm.OpenConnection(), comm::Succeeded);
    constexpr int lineSize = 1000;
    constexpr int lineCount = 60;
    std::vector<char> marks;
    for (int k = 0; k < lineCount; ++k) {
        // The marks run from '0' (48) to 'k' (107), one for each of the 60 lines, so each arriving
        // byte tells which line it belongs to.
        marks.push_back(static_cast<char>('0' + k)); // past XON and XOFF
        ASSERT_TRUE(comm.queueLine(QByteArray(lineSize, marks.back())).has_value());
    }
    // Nothing is read from the far end until a first line has failed, so the 60000 bytes have to
    // back up in the driver.
    ASSERT_TRUE(processUntil(
        [this] {
            return std::any_of(outcomes.begin(), outcomes.end(),
                               [](const Outcome& o) { return !o.written; });
        },
        10s));
    QByteArray arrived;
    EXPECT_TRUE(processUntil([&] {
        // Reading now makes room, so later lines may still be written. The short wait lets reading
        // and the delivery of outcomes take turns.
        arrived += pty.receive(lineSize * lineCount, 10ms);
        return outcomes.size() == lineCount;
    }));
    // Fetches what was still on its way when the last outcome came in.
    arrived += pty.receive(lineSize * lineCount, 200ms);

    qsizetype at = 0;
    for (size_t k = 0; k < outcomes.size(); ++k) {
        SCOPED_TRACE(k);
        qsizetype run = 0;
        while (at + run < arrived.size() && arrived[at + run] == marks[k])
            ++run;
        if (outcomes[k].written) {
            EXPECT_EQ(run, lineSize);
        } else {
            // A failed line may have left a first part or nothing at all, but it must not have
            // arrived whole, or its report would be wrong.
            EXPECT_LT(run, lineSize);
        }
        at += run;
    }
    // Bytes left over here would belong to no line in its proper turn.
    EXPECT_EQ(at, arrived.size()) << "nothing arrived out of order";
}

TEST(QueuedLineFlush, AFailedLinesBytesAreDiscardedOnlyWhenTheyAreAloneInTheDriver) {
    struct Case {
        const char* name;
        // What the driver still holds, or -1 if it cannot tell. A flush discards all of it,
        // whichever line it came from.
        qsizetype driverQueued;
        // How many bytes of the failed line the driver has taken. If it holds more than that, as
        // with 101 against 100, at least one byte belongs to an earlier line and a flush would cut
        // that line's tail off.
        qsizetype handedOver;
        // True where a flush also empties what has already passed to the far end. The driver's
        // count says nothing of those bytes, so the answer is no even at a count of 0.
        bool reachesFarEnd;
        bool flush;
    } cases[] = {
        {"only its own bytes held", 40, 100, false, true},
        {"all of its bytes held", 100, 100, false, true},
        {"an earlier line's tail held too", 101, 100, false, false},
        {"nothing of it handed over", 0, 0, false, false},
        {"the driver's count unknown", -1, 100, false, false},
        {"a flush that empties the far end", 0, 100, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TCommThread::mayFlushFailedLine(c.driverQueued, c.handedOver, c.reachesFarEnd),
                  c.flush);
    }
}

} // namespace
