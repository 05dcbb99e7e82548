/*
 * Runs a whole `TMessenger` against an SMTP server on the loopback address and compares the mails
 * that arrive. The input is the status files and the user setup in a test folder: a test writes an
 * error there, starts the messenger and triggers a check, or queues an arrival record. The
 * messenger fetches its settings through a callback that shares a mutex with the test, so they can
 * be changed while it runs. Sending happens in the background, so results are awaited with
 * `runUntil`, and the absence of a mail is shown by waiting a while.
 */
#include "apps/main/messenger.h"
#include "apps/main/messengertexts.h"
#include "shared/link/setupuserrecord.h"
#include "shared/link/smtppassword.h"
#include "shared/link/systemsetupfile.h"
#include "shared/model/statusfile.h"
#include "tests/main/coreapplication.h"
#include "tests/main/messengersmtpserver.h"
#include "tests/services/testlanguage.h"
#include "tests/support/capturedwarnings.h"
#include "tests/support/testdatadir.h"

#include <gtest/gtest.h>

#include <mutex>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Spells out the expected bytes by hand instead of calling the composing code: a byte order mark
// on a line of its own, then the lines, each closed by CR LF. An empty string gives an empty line.
QByteArray bodyOf(const QStringList& lines) {
    QByteArray body("\xEF\xBB\xBF\r\n");
    for (const QString& line : lines)
        body += line.toUtf8() + "\r\n";
    return body;
}

// The decoded subject also begins with a byte order mark, which `toUtf8` turns into the bytes EF
// BB BF.
QByteArray subjectOf(const QString& text) { return (QChar(0xFEFF) + text).toUtf8(); }

// Phone and comment are the same for all users, as the device mail prints them. `sendemail`
// decides who receives arrival mails.
user makeUser(uint16_t n, int32_t dest, uint16_t dev, const char16_t* name, const char16_t* email,
              uint8_t sendemail) {
    user u = setupfile::defaultuser(n);
    u.dest = dest;
    u.dev = dev;
    u.name = name;
    u.email = email;
    u.phone = u"0815";
    u.comment = u"Keller Süd";
    u.sendemail = sendemail;
    u.valid = true;
    return u;
}

// A plant PC with error mails on, a loopback server and the messenger's settings in memory.
class MessengerMail : public ::testing::Test {
  protected:
    // The test language gives texts as "T" and their number, so the expected strings below do not
    // depend on any translation.
    static void SetUpTestSuite() {
        coreApplication();
        loadNumberedTestLanguage();
    }

    void SetUp() override {
        settings.dirs.dbdir = dir.dataDir();
        settings.errormail = 1;
        settings.smtpserver = u"127.0.0.1"_s;
        // The port is known before the server is started. The retry test relies on this: its
        // messenger tries a port where nothing answers yet.
        settings.smtpport = server.port();
        settings.smtpsendemail = u"zelva@example.org"_s;
        settings.smtpsendname = u"Zelva Süd"_s;
        settings.errormailadr = u"ops@example.org"_s;
        settings.errormailtxt = u"Anlage Süd"_s;
        ASSERT_EQ(status.resetstatusfiles(), ZvResult::Done);
        ASSERT_TRUE(SystemSetupFile::edit(dir.dataDir(), [](IniDocument& setup) {
            // Users 0 and 1 want no arrival mail, users 2 and 3 do. User 0 is also the contact of
            // device 0x0105, which the device error test uses.
            setupfile::writeuser(setup, makeUser(0, 0x10, 0x0105, u"Labor", u"lab@example.org", 0));
            setupfile::writeuser(setup,
                                 makeUser(1, 0x20, 0x0106, u"Station 20", u"s20@example.org", 0));
            setupfile::writeuser(setup,
                                 makeUser(2, 0x30, 0x0107, u"Station 30", u"s30@example.org", 1));
            setupfile::writeuser(setup,
                                 makeUser(3, 0x40, 0x0108, u"Station 40", u"s40@example.org", 1));
        }));
    }

    MessengerOptions options() {
        MessengerOptions o;
        // Returns a copy made under the lock, so the messenger never works on settings that a test
        // is just changing. The callback captures `this`; the messengers are locals of the tests
        // and end before the fixture does.
        o.settings = [this] {
            std::lock_guard lock(mutex);
            return settings;
        };
        o.sendTimeout = 5s;
        // Short intervals keep the tests quick. The waits in the tests are chosen against them, so
        // raising a value here can turn a check for "no further mail" into one that proves
        // nothing.
        o.timing.firstCheck = 20ms;
        o.timing.recheck = 20ms;
        o.timing.retry = 100ms;
        o.timing.arrivalStep = 20ms;
        return o;
    }

    void setZoneError(int zone, uint8_t code) {
        zvstatus head{};
        // A zone's own status record has the address 254 within the zone: zone 2 gives 2 * 256 +
        // 254 = 766, or 0x02FE. State 3 marks the error, and its code goes into the second status
        // file under the same id.
        head.id = uint16_t(zone * 256 + 254);
        head.written = 1;
        head.zonestate = 3;
        zvstatus2 head2{};
        head2.id = head.id;
        head2.zonestate2 = code;
        ASSERT_EQ(status.writestatus(head), ZvResult::Done);
        ASSERT_EQ(status.writestatus2(head2), ZvResult::Done);
    }

    // Waits for at least `n` mails. Tests that allow no more than that check the exact number
    // afterwards.
    bool waitForMails(qsizetype n, std::chrono::milliseconds limit = 8s) {
        return runUntil([&] { return server.mails().size() >= n; }, limit);
    }

    // Must stay the first member: the status files and the server are built from its paths and are
    // destroyed before it.
    TestDataDir dir;
    StatusFiles status{dir.dataDir()};
    SmtpServer server{dir.root() + u"mailbox"_s};
    // Guards `settings` once a messenger runs. Tests that change them before `StartMessenger` do
    // so without the lock.
    std::mutex mutex;
    properties settings;
};

} // namespace

TEST_F(MessengerMail, ZoneAndDeviceErrorMailsReachTheErrorAddress) {
    ASSERT_TRUE(server.start());
    setZoneError(2, 13);
    zvstatus device{};
    device.id = 0x0105;
    device.written = 1;
    device.status = 0x80;
    ASSERT_EQ(status.writestatus(device), ZvResult::Done);

    TMessenger messenger(options());
    messenger.StartMessenger();
    // Kind 1 checks the zones and kind 2, further down, the devices. The second trigger finds the
    // same error still standing and must not produce another mail.
    messenger.TriggerErrorMail(1);
    messenger.TriggerErrorMail(1);
    // Waiting here fixes the order, so that `mails[0]` is the zone mail and `mails[1]` the device
    // mail.
    ASSERT_TRUE(waitForMails(1));
    messenger.TriggerErrorMail(2);
    ASSERT_TRUE(waitForMails(2));

    const QList<ReceivedMail> mails = server.mails();
    ASSERT_EQ(mails.size(), 2);
    EXPECT_EQ(mails[0].rcptTo, u"ops@example.org"_s);
    EXPECT_EQ(mails[0].mailFrom, u"zelva@example.org"_s);
    EXPECT_EQ(mails[0].subject, subjectOf(u"Anlage Süd  -  T831"_s));
    EXPECT_EQ(mails[0].body, bodyOf({u"Anlage Süd  -  T831"_s, QString(), QString(),
                                     u"T21 2:    T840  -  Error# 13:   T849"_s}));

    EXPECT_EQ(mails[1].rcptTo, u"ops@example.org"_s);
    EXPECT_EQ(mails[1].subject, subjectOf(u"Anlage Süd  -  T832"_s));
    // The contact block belongs to user 0, whose destination 0x10 is shown in hex. The error line
    // is taken from the messenger's own text function, so this test fixes its place in the mail
    // and not its wording.
    EXPECT_EQ(
        mails[1].body,
        bodyOf({u"Anlage Süd  -  T832"_s, QString(), QString(), u"10:  Labor"_s, u"T785: 0815"_s,
                u"T786: lab@example.org"_s, u"Keller Süd"_s,
                messengertexts::deviceErrorLine(messengertexts::unknownDevice(0x0105), device),
                QString()}));
    // The server stores a mail before the client has read its last reply.
    EXPECT_TRUE(runUntil([&] { return messenger.counts().sent == 2; }));
}

TEST_F(MessengerMail, ArrivalMailsGoToTheUsersWhoWantThemWithErrorMailsOff) {
    ASSERT_TRUE(server.start());
    // Switches off error mails alone. The trigger below must then stay without effect although
    // zone 2 is in error, while arrival mails still go out.
    settings.errormail = 0;
    setZoneError(2, 13);
    TMessenger messenger(options());
    messenger.StartMessenger();
    messenger.TriggerErrorMail(1);

    transport record{};
    record.tan = 77;
    record.flags = 4;
    record.dest[0] = 0x10;
    record.dest[1] = 0x20; // no mail wanted
    record.dest[2] = 0x30;
    record.dest[3] = 0x40;
    messenger.QueueArrivalMail(record);
    ASSERT_TRUE(waitForMails(2));
    runUntil([] { return false; }, 200ms); // room for an error mail that must not come

    const QList<ReceivedMail> mails = server.mails();
    ASSERT_EQ(mails.size(), 2);
    // The body names all four destinations, also those whose users get no mail, and is the same
    // for both recipients.
    const QByteArray body = bodyOf(
        {u"T834"_s, QString(), u"T114:  10  -  Labor"_s, QString(), u"T132:  20  -  Station 20"_s,
         QString(), u"T115:  30  -  Station 30"_s, QString(), u"T133:  40  -  Station 40"_s});
    EXPECT_EQ(mails[0].rcptTo, u"s30@example.org"_s);
    EXPECT_EQ(mails[1].rcptTo, u"s40@example.org"_s);
    for (const ReceivedMail& mail : mails) {
        EXPECT_EQ(mail.subject, subjectOf(u"T834"_s));
        EXPECT_EQ(mail.body, body);
    }
}

TEST_F(MessengerMail, AnErrorMailIsRetriedUntilTheServerComesUp) {
    // Created before the messenger, so that the first failure is caught, and destroyed after it.
    CapturedWarnings warnings("zelva.messenger");
    setZoneError(5, 7);
    TMessenger messenger(options());
    messenger.StartMessenger();
    messenger.TriggerErrorMail(1);
    // The server is not running yet. Two failures show that the messenger tries again by itself,
    // without a new trigger.
    ASSERT_TRUE(runUntil([&] { return messenger.counts().failedAttempts >= 2; }));
    EXPECT_EQ(messenger.counts().sent, 0u);
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(waitForMails(1));
    EXPECT_EQ(server.mails().first().body, bodyOf({u"Anlage Süd  -  T831"_s, QString(), QString(),
                                                   u"T21 5:    T840  -  Error# 7:   T843"_s}));
    ASSERT_TRUE(runUntil([&] { return messenger.counts().sent == 1; }));
    // The first failure and the late success are reported, not every attempt between them.
    ASSERT_EQ(warnings.messages().size(), 2) << warnings.messages().join(u"\n"_s).toStdString();
    EXPECT_TRUE(warnings.messages().last().contains(u"sent after"));
    EXPECT_TRUE(warnings.messages().first().contains(u"not connected"));
}

TEST_F(MessengerMail, AnAddressWithALineBreakIsRefusedAndNotRetried) {
    ASSERT_TRUE(server.start());
    // CR LF ends a command in SMTP, so the text behind it would reach the server as a command of
    // its own. The address has to be refused as a whole and not cut at the break.
    settings.errormailadr = u"ops@example.org\r\nRCPT TO:<evil@example.org>"_s;
    setZoneError(3, 9);
    CapturedWarnings warnings("zelva.messenger");
    TMessenger messenger(options());
    messenger.StartMessenger();
    messenger.TriggerErrorMail(1);
    ASSERT_TRUE(runUntil([&] { return messenger.counts().refused >= 1; }));
    // Three retry intervals of 100 ms, long enough for a wrongly repeated attempt to show in the
    // counts.
    runUntil([] { return false; }, 300ms);
    EXPECT_EQ(messenger.counts().refused, 1u);
    EXPECT_EQ(messenger.counts().failedAttempts, 0u);
    EXPECT_TRUE(server.mails().isEmpty());
    ASSERT_EQ(warnings.messages().size(), 1);
}

TEST_F(MessengerMail, AnEmptyServerCountsAsDoneAndTheNextMailReadsTheNewOne) {
    ASSERT_TRUE(server.start());
    settings.smtpserver.clear();
    setZoneError(4, 8);
    TMessenger messenger(options());
    messenger.StartMessenger();
    messenger.TriggerErrorMail(1);
    // Gives the check time to run while no server is set. It must end without counting as a failed
    // attempt.
    runUntil([] { return false; }, 200ms);
    {
        // The messenger is running and may be reading the settings at this moment.
        std::lock_guard lock(mutex);
        settings.smtpserver = u"127.0.0.1"_s;
    }
    // The check without a server went idle: zone 4 is not mailed on its own.
    runUntil([] { return false; }, 300ms);
    EXPECT_TRUE(server.mails().isEmpty());
    // A new error in zone 6 brings the next mail, which lists zone 4 as well: the check without a
    // server did not mark that zone as reported.
    setZoneError(6, 8);
    messenger.TriggerErrorMail(1);
    ASSERT_TRUE(waitForMails(1));
    ASSERT_EQ(server.mails().size(), 1);
    EXPECT_EQ(server.mails().first().body, bodyOf({u"Anlage Süd  -  T831"_s, QString(), QString(),
                                                   u"T21 4:    T840  -  Error# 8:   T844"_s,
                                                   u"T21 6:    T840  -  Error# 8:   T844"_s}));
    EXPECT_EQ(messenger.counts().failedAttempts, 0u);
}

// A server that offers STARTTLS and accepts no mail without it, with a certificate that no
// authority signed: checked, the mail fails and the log names the certificate; with the check
// off in the settings, it goes out over TLS.
TEST_F(MessengerMail, StartTlsIsUsedWhenOfferedAndTheCertificateCheckIsASetting) {
    const QString cert = dir.root() + u"cert.pem"_s;
    const QString key = dir.root() + u"key.pem"_s;
    QProcess openssl;
    // Needs the `openssl` program on the test machine. It writes a self-signed certificate, valid
    // for one day, and a key without a passphrase.
    openssl.start(u"openssl"_s,
                  {u"req"_s, u"-x509"_s, u"-newkey"_s, u"rsa:2048"_s, u"-nodes"_s, u"-subj"_s,
                   u"/CN=127.0.0.1"_s, u"-days"_s, u"1"_s, u"-keyout"_s, key, u"-out"_s, cert});
    ASSERT_TRUE(openssl.waitForFinished(20000));
    ASSERT_EQ(openssl.exitCode(), 0);
    // The certificate files must exist by now, as the server gets their paths on its command line.
    ASSERT_TRUE(server.start({u"--tlscert"_s, cert, u"--tlskey"_s, key}));
    setZoneError(8, 10);
    {
        CapturedWarnings warnings("zelva.messenger");
        // Lives only in this block, so it is gone before the second messenger starts and cannot
        // deliver the mail in its place. The second one knows nothing of zone 8 yet and reports it
        // afresh.
        TMessenger messenger(options());
        messenger.StartMessenger();
        messenger.TriggerErrorMail(1);
        // Waits for the warning, because no mail will come that could be waited for.
        ASSERT_TRUE(runUntil([&] { return !warnings.messages().isEmpty(); }));
        EXPECT_TRUE(warnings.messages().first().contains(u"TLS certificate check failed"))
            << warnings.messages().first().toStdString();
    }
    EXPECT_TRUE(server.mails().isEmpty());

    MessengerOptions unchecked = options();
    unchecked.verifyCertificate = false;
    TMessenger messenger(unchecked);
    messenger.StartMessenger();
    messenger.TriggerErrorMail(1);
    ASSERT_TRUE(waitForMails(1));
    EXPECT_EQ(server.mails().first().rcptTo, u"ops@example.org"_s);
}

// Without a settings source of its own the messenger reads "ZV2X.ini" as the settings dialog
// wrote it, the SMTP password coded, before every mail.
TEST_F(MessengerMail, ReadsItsSettingsFromTheSettingsFile) {
    ASSERT_TRUE(server.start());
    IniDocument ini;
    ini.open(dir.localDir() + u"ZV2X.ini"_s);
    ini.writeInteger(u"Zone1"_s, u"Com"_s, 1);
    ini.writeString(u"Directorys"_s, u"Datafolder"_s, dir.dataDir());
    ini.writeInteger(u"Communication"_s, u"errormail"_s, 1);
    ini.writeString(u"Communication"_s, u"smtpserver"_s, u"127.0.0.1"_s);
    // The file must name the loopback server's port, since the settings held in memory are not
    // used here.
    ini.writeInteger(u"Communication"_s, u"smtpport"_s, server.port());
    ini.writeString(u"Communication"_s, u"smtppwd"_s, codepwd(u"geheim"_s, true));
    ini.writeString(u"Communication"_s, u"smtpsendemail"_s, u"plant@example.org"_s);
    ini.writeString(u"Communication"_s, u"errormailadr"_s, u"night@example.org"_s);
    ASSERT_TRUE(ini.save());
    setZoneError(9, 11);

    MessengerOptions o = options();
    // Without the callback the messenger turns to the file. Sender and recipient there differ from
    // those in `SetUp`, so the addresses checked below show which source was used.
    o.settings = nullptr;
    TMessenger messenger(o);
    messenger.StartMessenger();
    messenger.TriggerErrorMail(1);
    ASSERT_TRUE(waitForMails(1));
    const ReceivedMail mail = server.mails().first();
    EXPECT_EQ(mail.rcptTo, u"night@example.org"_s);
    EXPECT_EQ(mail.mailFrom, u"plant@example.org"_s);
    // The file has no text for the plant, so the default text T830 takes its place in the subject.
    EXPECT_EQ(mail.subject, subjectOf(u"T830  -  T831"_s));
}
