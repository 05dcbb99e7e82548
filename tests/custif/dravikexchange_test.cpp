/*
 * Tests the exchange between the plant's files and the customer database, tick by tick. Batches go
 * from the customer's out table into the out file; sample requests go from the in file, completed
 * from the bottle list, into the in table. A test writes settings, rows and requests through the
 * fixture, gets a booted interface from started() and calls exchangeTick() with a time of its
 * choice, so waiting times pass without real delay. The results are read from the files, from the
 * interface and over a second database connection. Configuration must be written before started().
 */
#include "apps/custif/dravikinterface.h"
#include "platform/presencelock.h"
#include "shared/link/presencenames.h"
#include "shared/plant/exchangefiles.h"
#include "shared/services/inidocument.h"
#include "tests/custif/customerbackend.h"
#include "tests/custif/pgserver.h"
#include "tests/support/testdatadir.h"
#include "tests/support/testfiles.h"
#include "tests/support/zonesetting.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>

using Kind = CustomerBackend::Kind;
using BootStep = DravikInterface::BootStep;
namespace xf = exchangefiles;

namespace {

// QCoreApplication keeps references to argc and argv, so they are static and live as long as it
// does. The object is made at the first call, shared by all tests and not deleted.
QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "custif_tests";
    static char* argv[] = {name, nullptr};
    static auto* app = new QCoreApplication(argc, argv);
    return *app;
}

// A fixed local time as the start of the tests' clock; ticks and requests are placed at offsets of
// seconds from it.
const QDateTime t0(QDate(2024, 3, 7), QTime(10, 0, 0));
// Used as a mixer name. Pasted between quotes into the statement, it would read MISCHER_ID = 'X'
// OR '1'='1', a condition that is true for all rows; as a bound value it is just an unusual name.
const QString injection = QStringLiteral("X' OR '1'='1");

class ExchangeFixture : public ::testing::Test {
  protected:
    // The application comes first because Qt's database drivers expect one. The lock is held
    // before any interface starts, so its ticks find a main program until a test releases it.
    void setUpWith(Kind backendKind) {
        kind = backendKind;
        application();
        backend = std::make_unique<CustomerBackend>(kind);
        writeConnectionIni(dir.localDir(), backend->settings());
        ASSERT_TRUE(frontEnd.hold(dir.localDir(), presence::title(presence::mainProgram)));
    }

    void configure(const QStringList& mixers) {
        const QString outTable = backend->outTable();
        const QString inTable = backend->inTable();
        ASSERT_TRUE(IniDocument::update(dir.localDir() + "ZV2X.ini", [&](IniDocument& ini) {
            // The count follows from the list. An empty list writes 0, which the configuration
            // refuses, so a test without mixers has to set a negative count afterwards.
            ini.writeInteger("modul0", "mischeranz", int(mixers.size()));
            for (int i = 0; i < mixers.size(); ++i)
                ini.writeString("modul0", QStringLiteral("mischer%1").arg(i), mixers[i]);
            ini.writeString("modul0", "outdatenbank", outTable);
            ini.writeString("modul0", "indatenbank", inTable);
            ini.writeString("Directorys", "Datafolder", dir.dataDir());
        }));
    }

    // Brings an interface to the point where exchangeTick() may be called: the first boot tick
    // must ask for another and the second must report the start. The checks are EXPECT because
    // ASSERT cannot be used in a function that returns a value.
    std::unique_ptr<DravikInterface> started() {
        auto logic = std::make_unique<DravikInterface>(dir.localDir());
        const auto first = logic->bootTick();
        EXPECT_EQ(first.step, BootStep::Again) << first.messages.join(' ').toStdString();
        EXPECT_EQ(logic->bootTick().step, BootStep::Started);
        return logic;
    }

    // A date-time column as the backend stores it.
    QVariant stamp(const QDateTime& time) const {
        // The SQLite column is text and gets the format of the exchange files, so the same
        // expected text, such as "06.03.2024 08:30:15", holds for both databases.
        return kind == Kind::PostgreSql ? QVariant(time) : QVariant(xf::formatTime(time));
    }

    // `values` holds the eight columns after MISCHER_ID, in table order from CHAR_ID to
    // DATUM_AENDERUNG.
    void addBatch(const QString& mixer, const QVariantList& values) {
        QVariantList all{mixer};
        all += values;
        backend->exec(QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
                          .arg(backend->outTable()),
                      all);
    }

    // Puts a bottle into the list in the data folder, while requests go to the in file in the
    // local folder. A request carries just bottle and time; mixer, sampling time and CHAR_ID for
    // the booking come from this entry.
    void addBottle(uint16_t bottle, const QString& charId, const QString& sampledAt) {
        QString error;
        ASSERT_TRUE(xf::writeBottle(
            xf::bottleListPath(dir.dataDir()), bottle,
            {"M1",
             sampledAt,
             {charId, "DV-1", "A-7", "P1", "3", "0", "Zement", "06.03.2024 08:30:00"}},
            &error));
    }

    void request(uint16_t bottle, const QDateTime& time) {
        QString error;
        ASSERT_TRUE(xf::writeSampleRequest(inPath(), bottle, time, &error));
    }

    QString inPath() const { return xf::inFilePath(dir.localDir()); }
    QString outPath() const { return xf::outFilePath(dir.localDir()); }
    // Tells whether the in file still asks for a booking. The interface clears this flag when it
    // is done with a request, whether it was booked or refused.
    bool pending() const {
        QString error;
        return xf::readSampleRequest(inPath(), &error)->send;
    }
    // Counts over the test's own connection, so only committed rows are seen.
    int sampleRows() {
        return backend->scalar(QStringLiteral("SELECT COUNT(*) FROM ") + backend->inTable())
            .toInt();
    }

    TestDataDir dir;
    Kind kind = Kind::PostgreSql;
    std::unique_ptr<CustomerBackend> backend;
    PresenceLock frontEnd;
};

// Runs its tests once for each database; the fixtures below are tied to PostgreSQL.
class DravikExchangeTest : public ExchangeFixture, public ::testing::WithParamInterface<Kind> {
  protected:
    void SetUp() override { setUpWith(GetParam()); }
};

// These tests stop and restart the server, which an SQLite file does not have.
class ServerRestartTest : public ExchangeFixture {
  protected:
    void SetUp() override { setUpWith(Kind::PostgreSql); }
};

// Checking the stored time needs a real TIMESTAMP column and the server's to_char.
class ServerZoneTest : public ExchangeFixture {
  protected:
    void SetUp() override { setUpWith(Kind::PostgreSql); }
};

// Needs a constraint that is added to an existing table and checked at COMMIT.
class CommitTest : public ExchangeFixture {
  protected:
    void SetUp() override { setUpWith(Kind::PostgreSql); }
};

} // namespace

// The four mixers cover a full batch, a batch with NULL columns, a mixer without a row and a name
// with quotes in it.
TEST_P(DravikExchangeTest, ExportsEachMixersBatchWithExactValues) {
    configure({"M1", "M2", "M9", injection});
    addBatch("M1", {4711, "DV-0815", "A-7", "P1", 3, 0, "Zement grau",
                    stamp(QDateTime(QDate(2024, 3, 6), QTime(8, 30, 15)))});
    addBatch("M2", {12, QVariant(), "A-8", QVariant(), QVariant(), QVariant(), "Kalk", QVariant()});
    auto logic = started();

    ASSERT_EQ(logic->exchangeTick(t0), DravikInterface::TickResult::Running);
    EXPECT_TRUE(logic->connected());
    EXPECT_EQ(logic->clockText(), "07.03.2024 10:00:00");

    const xf::BatchValues m1{"4711", "DV-0815", "A-7",         "P1",
                             "3",    "0",       "Zement grau", "06.03.2024 08:30:15"};
    // A NULL column is exported as "- - -", the same text that fills all eight values of a mixer
    // without a batch.
    const xf::BatchValues m2{"12", "- - -", "A-8", "- - -", "- - -", "- - -", "Kalk", "- - -"};
    xf::BatchValues none;
    none.fill("- - -");
    EXPECT_EQ(xf::readBatchData(outPath(), "M1"), m1);
    EXPECT_EQ(xf::readBatchData(outPath(), "M2"), m2);
    EXPECT_EQ(xf::readBatchData(outPath(), "M9"), none);
    // The id is a bound value: the quote trick finds no row instead of every row.
    EXPECT_EQ(xf::readBatchData(outPath(), injection), none);
    // Rows stand in the order of the configuration, so index 1 is M2. The values start with
    // CHAR_ID, and a NULL stays empty here although the file shows "- - -".
    EXPECT_EQ(logic->rows().at(1).values[0], "12");
    EXPECT_TRUE(logic->rows().at(1).values[1].isEmpty());
}

TEST_P(DravikExchangeTest, BooksASampleOnceWithExactColumns) {
    configure({"M1"});
    addBottle(0x12AB, "4711", "07.03.2024 09:00:00");
    request(0x12AB, t0.addSecs(5));
    auto logic = started();

    logic->exchangeTick(t0.addSecs(6));
    ASSERT_EQ(sampleRows(), 1);
    EXPECT_FALSE(pending());
    QSqlQuery row(backend->db());
    ASSERT_TRUE(row.exec(QStringLiteral("SELECT PROBE_ID, MISCHER_ID, CHAR_ID, STATUS, PROBE_AM, "
                                        "EMPFAERNGER_AM, QUITT_PLS, RFID_ID FROM ") +
                         backend->inTable()));
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(0).toInt(), 1);
    EXPECT_EQ(row.value(1).toString(), "M1");
    EXPECT_EQ(row.value(2).toInt(), 4711);
    EXPECT_EQ(row.value(3).toInt(), 20);
    EXPECT_EQ(row.value(4).toString(), "07.03.2024 09:00:00");
    // The arrival is the time written in the request, t0 plus 5 seconds, and not the time of the
    // tick one second later.
    EXPECT_EQ(row.value(5).toDateTime(), t0.addSecs(5));
    EXPECT_EQ(row.value(6).toInt(), 0);
    // The bottle number is written as four hexadecimal digits after the prefix.
    EXPECT_EQ(row.value(7).toString(), "RFID-12AB");
    // Ends the open SELECT. On SQLite an unfinished read keeps a lock on the file that can block
    // the interface's next write from its own connection.
    row.finish();

    // The request was cleared by the tick before, so another tick has nothing to book.
    logic->exchangeTick(t0.addSecs(7));
    EXPECT_EQ(sampleRows(), 1);

    // The same request again (its clearing was lost): cleared, not booked twice.
    request(0x12AB, t0.addSecs(5));
    logic->exchangeTick(t0.addSecs(8));
    EXPECT_EQ(sampleRows(), 1);
    EXPECT_FALSE(pending());

    // After a restart (a crash between the commit and the clearing) it is not booked again.
    logic = started();
    // The new interface was built with no memory of the first one's work, so what prevents a
    // second booking has to be found outside the old object.
    request(0x12AB, t0.addSecs(5));
    logic->exchangeTick(t0.addSecs(9));
    EXPECT_EQ(sampleRows(), 1);
    EXPECT_FALSE(pending());

    addBottle(0x12AC, "4712", "07.03.2024 09:01:00");
    request(0x12AC, t0.addSecs(9));
    logic->exchangeTick(t0.addSecs(10));
    EXPECT_EQ(sampleRows(), 2);
    // The count belongs to the restarted interface, which has booked one sample, while the table
    // holds two.
    EXPECT_EQ(logic->samplesBooked(), 1);
    // The repeated requests used up no number: PROBE_ID goes from 1 straight to 2.
    EXPECT_EQ(backend->scalar("SELECT MAX(PROBE_ID) FROM " + backend->inTable()).toInt(), 2);
}

// A time that cannot be parsed does not make the request fail; the booking goes through with the
// time passed to the tick.
TEST_P(DravikExchangeTest, UnreadableRequestTimeTakesTheTickTime) {
    configure({"M1"});
    addBottle(0x0001, "1", "07.03.2024 09:00:00");
    ASSERT_TRUE(IniDocument::update(inPath(), [](IniDocument& ini) {
        ini.writeString("probe", "bottle", "0001");
        ini.writeString("probe", "time", "gestern");
        ini.writeString("probe", "send", "1");
    }));
    auto logic = started();
    logic->exchangeTick(t0);
    EXPECT_EQ(backend->scalar("SELECT EMPFAERNGER_AM FROM " + backend->inTable()).toDateTime(), t0);
}

TEST_P(DravikExchangeTest, RequestsThatCannotBeBookedAreConsumedShownAndLogged) {
    struct Case {
        const char* name;
        QString charId;
        QString sampledAt;
        const char* reason;
    };
    const Case cases[] = {
        {"bottle section lacks PROBE_AM", "4711", "", "PROBE_AM"},
        {"CHAR_ID is no number", "abc", "07.03.2024 09:00:00", "CHAR_ID"},
        {"value the database refuses", "99999999999999", "07.03.2024 09:00:00", ""},
    };
    configure({"M1"});
    auto logic = started();
    uint16_t bottle = 0x0100;
    int failures = 0;
    for (const Case& c : cases) {
        // `failures` counts the cases that really ran, so the expected number of log lines stays
        // right when one is skipped.
        if (GetParam() == Kind::Sqlite && QString(c.reason).isEmpty())
            continue; // SQLite stores a number of any size
        // A fresh number per case makes sure that the error line belongs to this request and was
        // not left by the one before. The tick time moves with it: bottle 0101 is handled 257
        // seconds after t0.
        ++bottle;
        addBottle(bottle, c.charId, c.sampledAt);
        request(bottle, t0);
        logic->exchangeTick(t0.addSecs(bottle));
        EXPECT_FALSE(pending()) << c.name;
        EXPECT_EQ(sampleRows(), 0) << c.name;
        EXPECT_TRUE(logic->errorLine().contains(xf::bottleText(bottle))) << c.name;
        EXPECT_TRUE(logic->errorLine().contains(c.reason)) << c.name;
        // A refused value must not be mistaken for a lost connection, which would keep the request
        // pending and try it again.
        EXPECT_TRUE(logic->connected()) << c.name;
        ++failures;
        const QStringList lines = QString::fromUtf8(fileContent(logic->failureLog().path()))
                                      .split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), failures) << c.name;
        EXPECT_TRUE(lines.last().contains("bottle=" + xf::bottleText(bottle))) << c.name;
        // The log gives the time of the request, t0, and not that of the tick.
        EXPECT_TRUE(lines.last().contains("time=07.03.2024 10:00:00")) << c.name;
    }
}

TEST_P(DravikExchangeTest, SequenceIsCreatedOnceAndAnExistingOneAccepted) {
    configure({"M1"});
    addBottle(0x0001, "1", "07.03.2024 09:00:00");
    addBottle(0x0002, "2", "07.03.2024 09:00:00");
    {
        auto first = started();
        // The first interface books with number 1 and is destroyed at the end of the block, before
        // the second one starts.
        request(0x0001, t0);
        first->exchangeTick(t0);
    }
    auto second = started(); // the sequence exists now
    request(0x0002, t0.addSecs(1));
    second->exchangeTick(t0.addSecs(1));
    ASSERT_EQ(sampleRows(), 2);
    // The second start neither fails on the existing sequence nor sets it back: the next number is
    // 2. Starting again at 1 would break the primary key.
    EXPECT_EQ(backend->scalar("SELECT MAX(PROBE_ID) FROM " + backend->inTable()).toInt(), 2);
}

// Four ticks in a row without the main program go on exchanging; the fifth ends the interface.
TEST_P(DravikExchangeTest, EndsAtTheFifthTickWithoutTheMainProgram) {
    configure({"M1"});
    auto logic = started();
    EXPECT_EQ(logic->exchangeTick(t0), DravikInterface::TickResult::Running);
    frontEnd.release();
    for (int tick = 1; tick <= 4; ++tick) {
        EXPECT_EQ(logic->exchangeTick(t0.addSecs(tick)), DravikInterface::TickResult::Running)
            << "tick " << tick;
        // During these four ticks the database connection stays open; the tick that reports the
        // missing main program closes it.
        EXPECT_TRUE(logic->connected());
    }
    EXPECT_EQ(logic->exchangeTick(t0.addSecs(5)), DravikInterface::TickResult::MainProgramGone);
    EXPECT_FALSE(logic->connected());
}

// The function gives the test names a readable ending, PostgreSql or Sqlite, in place of an index.
INSTANTIATE_TEST_SUITE_P(Databases, DravikExchangeTest,
                         ::testing::Values(Kind::PostgreSql, Kind::Sqlite), [](const auto& info) {
                             return info.param == Kind::PostgreSql ? "PostgreSql" : "Sqlite";
                         });

// The server goes away mid-run and comes back: the interface shows it, exports "---", keeps the
// request pending and books it once after reconnecting.
TEST_F(ServerRestartTest, ServerStoppedMidRunLosesNoSample) {
    configure({"M1"});
    addBatch("M1", {4711, "DV-0815", "A-7", "P1", 3, 0, "Zement", QVariant()});
    addBottle(0x0042, "4711", "07.03.2024 09:00:00");
    auto logic = started();
    logic->exchangeTick(t0);
    ASSERT_EQ(xf::readBatchData(outPath(), "M1")[0], "4711");

    // The test's own connection would not survive the stop either; it is closed here and opened
    // again before rows are counted.
    backend->db().close();
    pgServer().stop();
    request(0x0042, t0.addSecs(1));
    logic->exchangeTick(t0.addSecs(1));
    EXPECT_FALSE(logic->connected());
    // "---" marks values that could not be read, as opposed to "- - -" for a mixer without a
    // batch.
    xf::BatchValues failed;
    failed.fill("---");
    EXPECT_EQ(xf::readBatchData(outPath(), "M1"), failed);
    EXPECT_TRUE(pending());
    logic->exchangeTick(t0.addSecs(2)); // the next attempt waits a few seconds
    EXPECT_FALSE(logic->connected());
    EXPECT_TRUE(pending());

    pgServer().start();
    // The server is back, but the wait counts from the failed tick at t0 plus 1 second, so this
    // tick does not try to connect yet.
    logic->exchangeTick(t0.addSecs(3));
    EXPECT_FALSE(logic->connected());
    EXPECT_TRUE(pending());
    // The first tick after the wait does everything at once: it reconnects, exports the batch
    // again and books the pending request.
    logic->exchangeTick(t0.addSecs(1 + DravikInterface::reconnectSeconds));
    EXPECT_TRUE(logic->connected());
    EXPECT_EQ(xf::readBatchData(outPath(), "M1")[0], "4711");
    EXPECT_FALSE(pending());
    ASSERT_TRUE(backend->db().open());
    EXPECT_EQ(sampleRows(), 1);
    // The request was cleared after its late booking, so a further tick adds no second row.
    logic->exchangeTick(t0.addSecs(10));
    EXPECT_EQ(sampleRows(), 1);
}

// With no mixer to read, the insert is the first statement to meet the dead connection: the
// request must stay pending and be booked once the server is back.
TEST_F(ServerRestartTest, InsertOnALostConnectionKeepsTheRequest) {
    // This call supplies the table names and the data folder; its count of 0 would be refused and
    // is replaced by -1, which is accepted and gives an empty list.
    configure({});
    ASSERT_TRUE(IniDocument::update(dir.localDir() + "ZV2X.ini", [](IniDocument& ini) {
        ini.writeInteger("modul0", "mischeranz", -1);
    }));
    addBottle(0x0043, "4711", "07.03.2024 09:00:00");
    auto logic = started();
    logic->exchangeTick(t0);
    ASSERT_TRUE(logic->connected());

    backend->db().close();
    pgServer().stop();
    request(0x0043, t0.addSecs(1));
    // No batch query runs before the booking, so the interface has to recognise the lost
    // connection from the failed insert itself.
    logic->exchangeTick(t0.addSecs(1));
    EXPECT_FALSE(logic->connected());
    EXPECT_TRUE(pending());
    EXPECT_TRUE(logic->errorLine().contains("0043"));
    // The failure log is for requests that are given up. This one stays pending, so the error line
    // names the bottle but no log file is created.
    EXPECT_FALSE(QFile::exists(logic->failureLog().path()));

    pgServer().start();
    logic->exchangeTick(t0.addSecs(1 + DravikInterface::reconnectSeconds));
    EXPECT_TRUE(logic->connected());
    EXPECT_FALSE(pending());
    ASSERT_TRUE(backend->db().open());
    EXPECT_EQ(sampleRows(), 1);
}

// The test server and its sessions run in UTC; the plant PC runs in another zone. An arrival is
// stored as the PC's wall-clock time, whatever the server does with zones, and reads back so.
TEST_F(ServerZoneTest, ArrivalIsStoredAsThePlantPcsWallClockTime) {
    struct Case {
        const char* zone;
        QDate day;
    };
    // The wall-clock time 06:50 is 05:50 UTC in Berlin in March, 04:50 UTC there in July and 11:50
    // UTC in New York in March. A conversion to the server's zone would therefore show up as a
    // different wrong hour in each case.
    const Case cases[] = {
        {"Europe/Berlin", QDate(2024, 3, 7)},    // one hour east of the server
        {"Europe/Berlin", QDate(2024, 7, 4)},    // two hours in summer
        {"America/New_York", QDate(2024, 3, 7)}, // west of it
    };
    configure({"M1"});
    auto logic = started();
    uint16_t bottle = 0x0200;
    for (const Case& c : cases) {
        // The zone has to be set before `arrived` is built, because that time is meant as local
        // time in it.
        const ZoneSetting zone(c.zone);
        const QDateTime arrived(c.day, QTime(6, 50, 0));
        ++bottle;
        addBottle(bottle, "4711", "07.03.2024 06:45:00");
        request(bottle, arrived);
        logic->exchangeTick(arrived.addSecs(1));
        ASSERT_FALSE(pending()) << c.zone;
        const QString row = QStringLiteral(" FROM %1 WHERE RFID_ID = 'RFID-%2'")
                                .arg(backend->inTable(), xf::bottleText(bottle));
        // The server turns the stored value into text itself, so no conversion by the driver can
        // hide a shifted hour. The check after it reads the same column as a date-time and so
        // covers the way back.
        const QString stored =
            backend->scalar("SELECT to_char(EMPFAERNGER_AM, 'YYYY-MM-DD HH24:MI:SS')" + row)
                .toString();
        EXPECT_EQ(stored.toStdString(), c.day.toString("yyyy-MM-dd").toStdString() + " 06:50:00")
            << c.zone;
        EXPECT_EQ(backend->scalar("SELECT EMPFAERNGER_AM" + row).toDateTime(), arrived) << c.zone;
    }
}

// The customer's database may check a constraint only at COMMIT: the insert goes through, the
// COMMIT fails. The sample is then not booked, and the request is reported as failed.
TEST_F(CommitTest, SampleWhoseCommitFailsIsNeverBooked) {
    configure({"M1"});
    // Takes the schema from in front of the dot, so "s4711_1.DVK_IN" leads to "s4711_1.MIXERS",
    // next to the tables of this test.
    const QString mixers = backend->inTable().section(u'.', 0, 0) + QStringLiteral(".MIXERS");
    backend->exec(QStringLiteral("CREATE TABLE %1 (ID VARCHAR(80) PRIMARY KEY)").arg(mixers));
    // INITIALLY DEFERRED moves the check from the INSERT to the COMMIT. MIXERS is still empty, so
    // a sample for M1 passes the first and fails at the second.
    backend->exec(QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT KNOWN_MIXER FOREIGN KEY "
                                 "(MISCHER_ID) REFERENCES %2 (ID) DEFERRABLE INITIALLY DEFERRED")
                      .arg(backend->inTable(), mixers));
    addBottle(0x0044, "4711", "07.03.2024 09:00:00");
    request(0x0044, t0);
    auto logic = started();
    logic->exchangeTick(t0.addSecs(1));
    // The counter must follow the COMMIT and not the INSERT, otherwise it would show 1 for a
    // sample that is not in the table.
    EXPECT_EQ(logic->samplesBooked(), 0);
    EXPECT_EQ(sampleRows(), 0);
    EXPECT_TRUE(logic->errorLine().contains("0044"));
    EXPECT_TRUE(logic->connected());
    const QString failures = QString::fromUtf8(fileContent(logic->failureLog().path()));
    EXPECT_TRUE(failures.contains("bottle=0044")) << failures.toStdString();

    // Once the mixer is known, the same bottle posted again is booked.
    backend->exec(QStringLiteral("INSERT INTO %1 VALUES ('M1')").arg(mixers));
    // The new request carries a later time than the failed one at t0, so it is a new posting of
    // the bottle and not a repetition.
    request(0x0044, t0.addSecs(2));
    logic->exchangeTick(t0.addSecs(3));
    EXPECT_EQ(logic->samplesBooked(), 1);
    EXPECT_EQ(sampleRows(), 1);
    EXPECT_FALSE(pending());
}
