/*
 * Tests the parts a messenger is made of one by one, without a running messenger or a mail server.
 * They cover address checks and message encoding, the refusal of bad server settings, the texts of
 * error and arrival mails, the queue of arrival mails and the scan for zone errors. The text
 * functions return lists of lines, which the composing code turns into a body. The queue calls a
 * send function passed to each step, so a test can decide which attempts fail. Queue and error
 * checks keep state between calls, and the order of calls in their tests matters.
 */
#include "apps/main/mailcompose.h"
#include "apps/main/mailtransport.h"
#include "apps/main/messengerchecks.h"
#include "apps/main/messengerqueue.h"
#include "apps/main/messengertexts.h"
#include "shared/link/setupuserrecord.h"
#include "shared/link/systemsetupfile.h"
#include "shared/link/zvsetup.h"
#include "shared/model/statusfile.h"
#include "shared/services/zv20fkts.h"
#include "tests/services/testlanguage.h"
#include "tests/support/testdatadir.h"

#include <curl/curl.h>

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

class MessengerTexts : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { loadNumberedTestLanguage(); }
};

// Reads a folded header back, one encoded word per line, and checks each word on the way. The
// prefix "=?UTF-8?B?" has 10 characters and the suffix 2, so the Base64 part is the size less 12.
// 75 characters is the limit for one encoded word in RFC 2047.
QByteArray decodedWords(const QByteArray& header) {
    QByteArray bytes;
    for (const QByteArray& word : header.split('\n')) {
        const QByteArray trimmed = word.trimmed();
        EXPECT_LE(trimmed.size(), 75) << trimmed.constData();
        EXPECT_TRUE(trimmed.startsWith("=?UTF-8?B?") && trimmed.endsWith("?="));
        const QByteArray decoded = QByteArray::fromBase64(trimmed.mid(10, trimmed.size() - 12));
        // Each word decodes to whole characters on its own.
        EXPECT_FALSE(QString::fromUtf8(decoded).contains(QChar::ReplacementCharacter));
        bytes += decoded;
    }
    return bytes;
}

} // namespace

TEST(MailCompose, RefusesAddressesWithControlCharacters) {
    struct Case {
        QString address;
        bool recipient;
    };
    // Besides CR, LF and tab the list holds less obvious characters: DEL (0x7F), the control
    // character 0x85 and the Unicode line separator. An address that is empty or blank is no
    // recipient either.
    const std::vector<Case> cases{
        {u"ops@example.org"_s, true},
        {u"Ops Müller <ops@example.org>"_s, true},
        {u"ops@example.org\r\nRCPT TO:<evil@example.org>"_s, false},
        {u"ops@example.org\n"_s, false},
        {u"ops\t@example.org"_s, false},
        {u"ops@example.org"_s + QChar(0x7F), false},
        {u"ops@example.org"_s + QChar(0x85), false},
        {u"ops@example.org"_s + QChar(QChar::LineSeparator), false},
        {u""_s, false},
        {u"  "_s, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mailRecipientAcceptable(c.address), c.recipient) << c.address.toStdString();
    EXPECT_TRUE(mailAddressAcceptable(QString())); // an empty sender is the null sender
}

TEST(MailCompose, HeaderWordsStayShortAndNeverSplitACharacter) {
    // Comes to 147 bytes in UTF-8, 120 of them from the 40 euro signs. One word holds at most 45
    // bytes, so several are needed and a cut at a fixed byte count could fall inside a character.
    // The last symbol is a surrogate pair, which must not be torn apart either.
    const QString subject = QString(QChar(0xFEFF)) + u"Anlage Süd  -  "_s + QString(40, u'€') +
                            QString::fromUtf16(u"\U0001F69A") + u"Zone"_s;
    const QByteArray header = encodeHeaderText(subject);
    EXPECT_GT(header.count('\n'), 1);
    EXPECT_EQ(decodedWords(header), subject.toUtf8());
}

TEST(MailCompose, BodyIsTheByteOrderMarkLineThenTheLinesInUtf8) {
    // The literal is split before the "d" because a hex escape takes all hex digits that follow:
    // "\xBCd" would be read as one number.
    EXPECT_EQ(mailBodyBytes({u"Zone 1"_s, QString(), u"Süd"_s}),
              QByteArray("\xEF\xBB\xBF\r\nZone 1\r\n\r\nS\xC3\xBC"
                         "d\r\n"));
}

TEST(MailCompose, MessageDeclaresUtf8AndCarriesTheBodyInBase64) {
    const MailMessage mail{
        u"ops@example.org"_s, u"zelva@example.org"_s, u"Zelva Süd"_s, u"Fehler"_s, {u"Zeile"_s}};
    // The fixed UTC time makes the date line predictable.
    const QByteArray text =
        composeMail(mail, QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC));
    const qsizetype split = text.indexOf("\r\n\r\n");
    const QByteArray headers = text.left(split);
    // The search text includes the line breaks on both sides, so it matches a complete header line
    // and not a part of one. The date is the first header and has no break before it, hence
    // `startsWith`.
    EXPECT_TRUE(headers.contains("\r\nContent-Type: text/plain; charset=UTF-8\r\n"));
    EXPECT_TRUE(headers.contains("\r\nTo: <ops@example.org>\r\n"));
    EXPECT_TRUE(headers.startsWith("Date: 04 Mar 2026 05:06:07 +0000\r\n"));
    EXPECT_TRUE(headers.contains("\r\nFrom: " + encodeHeaderText(u"Zelva Süd"_s) +
                                 " <zelva@example.org>\r\n"));
    EXPECT_TRUE(
        headers.contains("\r\nSubject: " + encodeHeaderText(QChar(0xFEFF) + u"Fehler"_s) + "\r\n"));
    // The body begins 4 bytes after `split`, behind the two CR LF pairs. `fromBase64` skips the
    // line breaks within the encoded text.
    EXPECT_EQ(QByteArray::fromBase64(text.mid(split + 4)), mailBodyBytes(mail.lines));
}

TEST(MailTransport, NamesTlsFailures) {
    EXPECT_TRUE(mailFailureText(CURLE_SSL_CONNECT_ERROR, {}).startsWith(u"TLS handshake failed"));
    // The start of the text names the kind of failure, and the detail passed in must still appear
    // behind it, as the next check shows.
    EXPECT_TRUE(mailFailureText(CURLE_PEER_FAILED_VERIFICATION, u"self-signed"_s)
                    .startsWith(u"TLS certificate check failed"));
    EXPECT_TRUE(
        mailFailureText(CURLE_PEER_FAILED_VERIFICATION, u"self-signed"_s).contains(u"self-signed"));
    EXPECT_TRUE(mailFailureText(CURLE_COULDNT_CONNECT, {}).startsWith(u"not connected"));
}

TEST(MailTransport, RefusesAServerTextThatIsNoHost) {
    const auto outcome = [](const QString& host, int port) {
        MailServer server;
        server.host = host;
        server.port = port;
        return sendMailMessage(server, u"a@example.org"_s, u"b@example.org"_s, "x").outcome;
    };
    // A path, a user part, nothing at all and a line break: none of them is a plain host name.
    // `Refused` differs from a failed attempt, which a messenger would repeat.
    for (const QString& host :
         {u"mail.example.org/evil"_s, u"user@mail.example.org"_s, u""_s, u"mail\r\nexample.org"_s})
        EXPECT_EQ(outcome(host, 25), MailOutcome::Refused) << host.toStdString();
    // The host is valid here but the port lies above 65535, the highest there is.
    EXPECT_EQ(outcome(u"127.0.0.1"_s, 70000), MailOutcome::Refused);
}

TEST_F(MessengerTexts, ZoneErrorTextsByCode) {
    // Codes 6 and 32 lie outside the range that has texts and show the number alone. Within the
    // range several codes share a text, such as 13 and 21 or 24 and 31.
    const std::vector<std::pair<uint16_t, QString>> cases{
        {6, u"Error# 6"_s},           {7, u"Error# 7:   T843"_s},   {13, u"Error# 13:   T849"_s},
        {21, u"Error# 21:   T849"_s}, {22, u"Error# 22:   T858"_s}, {23, u"Error# 23:   T857"_s},
        {24, u"Error# 24:   T859"_s}, {26, u"Error# 26:   T861"_s}, {31, u"Error# 31:   T859"_s},
        {32, u"Error# 32"_s},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(messengertexts::zoneerrortext(code), text) << code;
}

TEST_F(MessengerTexts, HexAndDiverterContact) {
    EXPECT_EQ(messengertexts::hex(0), u"0"_s);
    EXPECT_EQ(messengertexts::hex(0x1A2), u"1A2"_s);
    // A negative value is shown as its 32-bit pattern, with eight digits and no minus sign.
    EXPECT_EQ(messengertexts::hex(-1), u"FFFFFFFF"_s);
    // 0x85 without its top bit is 5. The zone 2 appears in the result as 0x2000 and the 5 in the
    // lowest byte, on top of 0xFD000000.
    EXPECT_EQ(messengertexts::diverterContactNumber(2, 0x85 & 0x7F), int32_t(0xFD002005));
    EXPECT_EQ(messengertexts::zoneErrorSubject(QString()), u"T830  -  T831"_s);
    EXPECT_EQ(messengertexts::deviceErrorSubject(u"Süd"_s), u"Süd  -  T832"_s);
}

TEST_F(MessengerTexts, ArrivalMailLeavesOutDestinationsEqualToTheDestination) {
    TestDataDir dir;
    const TSetup setup(dir.dataDir(), TLanguage::instance());
    // Builds the expected line. `toUpper` applies to the text and the hex number only, and the
    // name is added afterwards unchanged.
    const auto line = [&](int text, uint32_t dest) {
        return u"T%1:  %2  -  "_s.arg(text).arg(dest, 0, 16).toUpper() + setup.getdevname(dest);
    };
    transport record{};
    record.dest[0] = 0x10;
    // With these equal, just the line for `dest[2]` (T115) remains and those for `dest[1]` (T132)
    // and `dest[3]` (T133) drop out. The empty line before the last one stays, so the list ends
    // with an empty string.
    record.dest[1] = record.dest[2] = record.dest[3] = 0x3A;
    EXPECT_EQ(messengertexts::arrivalLines(record, setup),
              (QStringList{u"T834"_s, QString(), line(114, 0x10), QString(), line(115, 0x3A),
                           QString()}));
    // Now all four differ, and each has its line, in the order of the array.
    record.dest[1] = 0x2B;
    record.dest[3] = 0x4C;
    EXPECT_EQ(messengertexts::arrivalLines(record, setup),
              (QStringList{u"T834"_s, QString(), line(114, 0x10), QString(), line(132, 0x2B),
                           QString(), line(115, 0x3A), QString(), line(133, 0x4C)}));
}

// A diverter's contact is the user of its contact number, shown under the diverter's name; a
// station's is the user at it, shown under the user's destination.
TEST_F(MessengerTexts, DeviceContactOfADiverterAndOfAStation) {
    TestDataDir dir;
    ASSERT_TRUE(SystemSetupFile::edit(dir.dataDir(), [](IniDocument& file) {
        user contact = setupfile::defaultuser(0);
        contact.valid = true;
        contact.dest = int32_t(0xFD002005);
        contact.name = u"Technik";
        contact.phone = u"42";
        contact.email = u"tech@example.org";
        setupfile::writeuser(file, contact);
        user station = setupfile::defaultuser(1);
        station.valid = true;
        station.dest = 0x1A;
        station.dev = 0x0207;
        station.name = u"Labor";
        setupfile::writeuser(file, station);
    }));
    TSetup setup(dir.dataDir(), TLanguage::instance());
    // Has to follow the edit above, so that the two users are in the file when it is loaded.
    setup.loadsetup();
    // The high byte gives zone 2, and 0x85 without its top bit gives 5. That leads to the contact
    // number 0xFD002005, the destination of the first user.
    const zvdevice diverter = messengertexts::unknownDevice(0x0285);
    EXPECT_EQ(messengertexts::deviceContactLines(diverter, setup),
              (QStringList{TZV20Fkts::devstring(diverter) + u":  Technik"_s, u"T785: 42"_s,
                           u"T786: tech@example.org"_s}));
    EXPECT_EQ(messengertexts::deviceContactLines(messengertexts::unknownDevice(0x0207), setup),
              (QStringList{u"1A:  Labor"_s, u"T785: "_s, u"T786: "_s}));
    // No user belongs to this device. The lines stay in place with empty values, so the layout of
    // the mail does not change.
    const zvdevice alone = messengertexts::unknownDevice(0x0208);
    EXPECT_EQ(messengertexts::deviceContactLines(alone, setup),
              (QStringList{TZV20Fkts::devstring(alone) + u":  "_s, u"T785: "_s, u"T786: "_s}));
}

TEST(ArrivalQueue, EqualDestinationsGiveOneMail) {
    ArrivalQueue queue;
    transport record{};
    // Three equal destinations lead to a single send at stage 0; the later stages are passed over.
    record.dest[1] = record.dest[2] = record.dest[3] = 0x20;
    ASSERT_TRUE(queue.offer(record));
    std::vector<int> stages;
    const auto send = [&](const transport&, int stage) {
        stages.push_back(stage);
        return true;
    };
    // A step does a part of the work, so the queue is stepped until it reports `Idle`. By then the
    // finished record has left its slot.
    while (queue.step(send) != ArrivalQueue::Step::Idle) {
    }
    EXPECT_EQ(stages, std::vector<int>{0});
    EXPECT_EQ(queue.count(), 0);
}

TEST(ArrivalQueue, AFailedStageIsRetriedTenTimesThenGivenUpAndTheNextGoesOn) {
    ArrivalQueue queue;
    transport first{};
    first.tan = 1;
    first.dest[1] = 0x20;
    first.dest[2] = 0x30;
    // Equal to `dest[2]`, so each record has two stages to send and not three.
    first.dest[3] = 0x30;
    transport second = first;
    second.tan = 2;
    ASSERT_TRUE(queue.offer(first));
    ASSERT_TRUE(queue.offer(second));
    std::vector<std::pair<uint32_t, int>> attempts;
    int givenUp = 0;
    const auto send = [&](const transport& record, int stage) {
        attempts.emplace_back(record.tan, stage);
        // Fails for the first record's stage 0 alone; everything else succeeds at once.
        return !(record.tan == 1 && stage == 0);
    };
    for (ArrivalQueue::Step step; (step = queue.step(send)) != ArrivalQueue::Step::Idle;)
        givenUp += step == ArrivalQueue::Step::GivenUp;
    // Thirteen calls in all: ten tries of the failing stage, the first record's other stage, then
    // both stages of the second record. Giving up drops the stage and not the record, and the
    // second record waits until the first is through.
    std::vector<std::pair<uint32_t, int>> expected(10, {1u, 0});
    expected.insert(expected.end(), {{1u, 1}, {2u, 0}, {2u, 1}});
    EXPECT_EQ(attempts, expected);
    EXPECT_EQ(givenUp, 1);
}

TEST(ArrivalQueue, HoldsTwoHundredFiftySixTransports) {
    ArrivalQueue queue;
    for (int i = 0; i < ArrivalQueue::slotCount; ++i)
        ASSERT_TRUE(queue.offer(transport{}));
    // A full queue turns the new record away, and the count shows that none of the waiting ones
    // was lost.
    EXPECT_FALSE(queue.offer(transport{}));
    EXPECT_EQ(queue.count(), ArrivalQueue::slotCount);
}

class ErrorCheckFiles : public MessengerTexts {
  protected:
    // Starts from status files in which no zone has reported yet.
    void SetUp() override { ASSERT_EQ(files.resetstatusfiles(), ZvResult::Done); }
    void setZone(int zone, uint8_t state, uint8_t code = 13) {
        zvstatus status{};
        status.id = uint16_t(zone * 256 + 254);
        status.written = 1;
        status.zonestate = state;
        zvstatus2 status2{};
        status2.id = status.id;
        status2.zonestate2 = code;
        ASSERT_EQ(files.writestatus(status), ZvResult::Done);
        ASSERT_EQ(files.writestatus2(status2), ZvResult::Done);
    }
    TestDataDir dir;
    StatusFiles files{dir.dataDir()};
    // Remembers across calls which zones have been reported. Each test gets a new fixture and so
    // begins without flags.
    ErrorChecks checks;
};

TEST_F(ErrorCheckFiles, AZoneThatStaysInErrorIsMailedOnceUntilSeenOutOfError) {
    setZone(3, 3);
    setZone(7, 3, 22);
    // Both zones are new and share one mail, in the order of their numbers, while `newlyReported`
    // can name just one of them.
    ErrorCheckResult first = checks.zoneCheck(files, u"Süd"_s);
    EXPECT_EQ(first.newlyReported, uint16_t(7)); // the last new one of the scan
    EXPECT_EQ(first.lines, (QStringList{u"Süd  -  T831"_s, QString(), QString(),
                                        u"T21 3:    T840  -  Error# 13:   T849"_s,
                                        u"T21 7:    T840  -  Error# 22:   T858"_s}));
    EXPECT_FALSE(checks.zoneCheck(files, {}).newlyReported);
    // State 1 is no error, so the next check clears the flag of zone 3 without reporting anything.
    setZone(3, 1);
    EXPECT_FALSE(checks.zoneCheck(files, {}).newlyReported);
    setZone(3, 3);
    // Zone 7 has been in error all the time and is still flagged, so zone 3 is the only new one.
    EXPECT_EQ(checks.zoneCheck(files, {}).newlyReported, uint16_t(3));
}

TEST_F(ErrorCheckFiles, AZoneWithoutReportKeepsItsFlag) {
    setZone(4, 3);
    EXPECT_EQ(checks.zoneCheck(files, {}).newlyReported, uint16_t(4));
    // Having no report is not the same as being out of error: the check leaves the flag alone, so
    // the same error afterwards brings no second mail.
    ASSERT_EQ(files.resetstatusfiles(), ZvResult::Done); // written is 0 again
    EXPECT_FALSE(checks.zoneCheck(files, {}).newlyReported);
    setZone(4, 3);
    EXPECT_FALSE(checks.zoneCheck(files, {}).newlyReported);
}
